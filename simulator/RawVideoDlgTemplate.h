// The template of the Raw Video File dialog (132) and the numbers of its controls.
#pragma once

#include "platform/framework/DialogTemplate.h"

inline constexpr int IDD_RAWVIDEO = 132;
inline constexpr int IDC_FOURCC = 1002;
inline constexpr int IDC_HEAD = 1003;
inline constexpr int IDC_WIDTH = 1004;
inline constexpr int IDC_HEIGHT = 1005;
inline constexpr int IDC_FPS = 1006;
inline constexpr int IDC_FILENAME = 1007;
inline constexpr int IDC_FILESIZE = 1008;
inline constexpr int IDC_BROWSE = 1009;
inline constexpr int IDC_RESOLUTION = 1010;

// The dialog in language 1033 (English) or 2052 (Chinese, PRC): both hold the same texts.
DialogTemplate RawVideoDlgTemplate(int language);
