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
// The camera pane's statistics band, snapshot, recording and sending.
inline constexpr UINT ID_VIEW_STATISTICS = 32780;
inline constexpr UINT ID_SAVE_PICTURE = 32781;
inline constexpr UINT ID_RECORD = 32782;
inline constexpr UINT ID_SEND_VIDEO = 32783;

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

// A capture device's entry: its node and identity (tool tip and accessible description), and why
// it would not stream.
inline constexpr UINT IDS_CAMERA_DESCRIPTION = 64200;
inline constexpr UINT IDS_CAMERA_NO_BANDWIDTH = 64201;
inline constexpr UINT IDS_CAMERA_BUSY = 64202;

// The camera pane's own texts: the items that change while recording or sending, its messages,
// its file dialogs' filters, the sending dialog and the statistics band's lines.
inline constexpr UINT IDS_MENU_RECORD = 64300;
inline constexpr UINT IDS_MENU_STOP_RECORDING = 64301;
inline constexpr UINT IDS_MENU_SEND_VIDEO = 64302;
inline constexpr UINT IDS_MENU_STOP_SENDING = 64303;
inline constexpr UINT IDS_RECORD_STOPPED = 64310;
inline constexpr UINT IDS_RECORD_OPEN_FAILED = 64311;
inline constexpr UINT IDS_PICTURE_FAILED = 64312;
inline constexpr UINT IDS_NO_PICTURE = 64313;
inline constexpr UINT IDS_SEND_FAILED = 64314;
inline constexpr UINT IDS_SEND_ODD_WIDTH = 64315;
inline constexpr UINT IDS_SDP_SAVE_FAILED = 64316;
inline constexpr UINT IDS_PICTURE_FILTER = 64320;
inline constexpr UINT IDS_RECORD_FILTER = 64321;
inline constexpr UINT IDS_SDP_FILTER = 64322;
inline constexpr UINT IDS_SEND_TITLE = 64325;
inline constexpr UINT IDS_SEND_HOST = 64326;
inline constexpr UINT IDS_SEND_PORT = 64327;
inline constexpr UINT IDS_SEND_START = 64328;
inline constexpr UINT IDS_SEND_SAVE_SDP = 64329;
inline constexpr UINT IDS_SEND_RESOLVING = 64330;
inline constexpr UINT IDS_SEND_SENDING = 64331;
inline constexpr UINT IDS_SEND_CLOSE = 64332;
inline constexpr UINT IDS_SEND_NO_HOST = 64333;
inline constexpr UINT IDS_STATS_STREAM = 64335;
inline constexpr UINT IDS_STATS_RATES = 64336;
inline constexpr UINT IDS_STATS_RENDERER = 64337;
inline constexpr UINT IDS_STATS_CAMERA = 64338;
inline constexpr UINT IDS_STATS_FILE = 64339;
inline constexpr UINT IDS_STATS_DATAGRAM = 64340;
inline constexpr UINT IDS_STATS_RTP = 64341;
inline constexpr UINT IDS_STATS_RECORDING = 64342;
inline constexpr UINT IDS_STATS_SENDING = 64343;
inline constexpr UINT IDS_STATS_NO_SOURCE_TOTALS = 64344;
