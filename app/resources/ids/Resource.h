// The application's own resource, command and string numbers.
#pragma once

#include "platform/framework/ResourceIds.h"

// The main window's menu bar, accelerators, toolbar, icon and document string; also the
// dialog bar's template ("Share a quick message").
inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr UINT IDD_DIALOGBAR = 128;
// The document type's icon.
inline constexpr UINT IDR_VIDMOTYPE = 129;
// The camera tree's pop-up menu "Manager" and the camera pane's pop-up menu "View".
inline constexpr UINT IDR_MANAGER_MENU = 131;
inline constexpr UINT IDR_VIEW_MENU = 134;

// The About box.
inline constexpr UINT IDD_ABOUTBOX = 100;

// Start-up failures.
inline constexpr UINT IDP_OLE_INIT_FAILED = 100;
inline constexpr UINT IDP_SOCKETS_INIT_FAILED = 104;

// Commands of the pop-up menus (their strings are prompt "\n" tool tip).
inline constexpr UINT ID_VIEW_CAMERA = 32771;
inline constexpr UINT ID_PROPERTY = 32772;
inline constexpr UINT ID_VIEW_EVR = 32773;
inline constexpr UINT ID_VIEW_VMR9 = 32774;
inline constexpr UINT ID_VIEW_VMR7 = 32775;

// Captions of the six tree roots; a root's kind is its string's offset from the first.
inline constexpr UINT IDS_LOCAL_CAMERAS = 64000;
inline constexpr UINT IDS_CAMERA_GROUPS = 64001;
inline constexpr UINT IDS_CONTACT_GROUPS = 64002;
inline constexpr UINT IDS_SUPPORT_CONTACTS = 64003;
inline constexpr UINT IDS_DEMO_CAMERAS = 64004;
inline constexpr UINT IDS_BLACK_LIST = 64005;

// Names assistive tools read for the camera tree and the camera pane (idle, and showing an
// entry: "%1" is the entry's caption).
inline constexpr UINT IDS_NAME_CAMERAS = 64106;
inline constexpr UINT IDS_NAME_CAMERA_VIEW = 64107;
inline constexpr UINT IDS_NAME_CAMERA_PLAYING = 64108;
