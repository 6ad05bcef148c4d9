// The string tables in English and Chinese (PRC); command strings read "status-bar prompt\ntool tip".
#include "app/resources/StringTable.h"

#include "app/resources/ids/Resource.h"

namespace {

// Keeps the program's texts in one table, with English and Chinese side by side in each row, and
// turns it into a lookup from id to text for one language. StringTable walks the rows, taking the
// Chinese text where there is one and the English text otherwise, then generates the recent-file
// entries in a loop instead of from rows. The rows are constant, and each call builds its own map
// from them.
struct StringEntry {
    // Each id should stand in one row only: the map is filled with emplace, which keeps the first
    // text and silently drops a later one with the same id.
    UINT nID;
    // Must not be null, since it is also the text used when a row has no Chinese one. Both texts
    // are decoded as UTF-8.
    const char* english;
    // A translation has to keep the structure of the English text: the same numbered markers, the
    // same line breaks between prompt and tool tip, and the same file patterns between the bars of
    // a filter. IDS_RECORD_STOPPED, for example, has %1 and %2 in both languages, and the sentence
    // may place them where its grammar needs them.
    const char* chinese; // null: the same as the English text
};

// Every string but the recent-file entries, which follow one pattern.
constexpr StringEntry kStrings[] = {
    {IDP_OLE_INIT_FAILED, "OLE initialization failed.  Make sure that the OLE libraries are the correct version.",
     "OLE 初始化失败。请确保 OLE 库是正确的版本。"},
    {IDP_SOCKETS_INIT_FAILED, "Windows sockets initialization failed.", nullptr},
    {IDR_MAINFRAME,
     "Quarnel Camera Manager\n\nVidmo\nCamera Manager Files (*.cam)\n.cam\nVidmo.Document\nVidmo.Document", nullptr},
    {ID_VIEW_CAMERA, "View current selected camera\nView Camera", nullptr},
    {ID_PROPERTY, "Property\nProperty", nullptr},
    {ID_VIEW_EVR, "Use enhanced video renderer\nEVR", nullptr},
    {ID_VIEW_VMR9, "Use video mixing renderer 9(Direct 3D)\nVMR-9", nullptr},
    {ID_VIEW_VMR7, "Use video mixing renderer 7(DirectDraw)\nVMR-7", nullptr},
    {ID_VIEW_STATISTICS, "Show or hide the statistics over the picture\nStatistics",
     "显示或隐藏画面上的统计信息\n统计信息"},
    {ID_SAVE_PICTURE, "Save the picture being shown to a file\nSave Picture", "将正在显示的画面保存为文件\n保存图片"},
    {ID_RECORD, "Record the video to a file, or stop recording\nRecord", "将视频录制到文件，或停止录制\n录制"},
    {ID_SEND_VIDEO, "Send the video over the network, or stop sending\nSend Video",
     "通过网络发送视频，或停止发送\n发送视频"},
    {IDS_MENU_RECORD, "&Record...", "录制(&R)..."},
    {IDS_MENU_STOP_RECORDING, "Stop &Recording", "停止录制(&R)"},
    {IDS_MENU_SEND_VIDEO, "Se&nd Video...", "发送视频(&N)..."},
    {IDS_MENU_STOP_SENDING, "Stop Se&nding", "停止发送(&N)"},
    {IDS_RECORD_STOPPED, "Recording to %1 stopped: %2", "录制到 %1 已停止：%2"},
    {IDS_RECORD_OPEN_FAILED, "Cannot record to %1: %2", "无法录制到 %1：%2"},
    {IDS_PICTURE_FAILED, "Cannot save the picture to %1: %2", "无法将图片保存到 %1：%2"},
    {IDS_NO_PICTURE, "No picture has been shown yet.", "尚未显示任何画面。"},
    {IDS_SEND_FAILED, "Cannot send to %1: %2", "无法发送到 %1：%2"},
    {IDS_SEND_ODD_WIDTH, "Video is sent in pixel pairs: this camera's width of %1 pixels cannot be sent.",
     "视频按像素对发送：此摄像头的宽度 %1 像素无法发送。"},
    {IDS_SDP_SAVE_FAILED, "Cannot save the session description to %1: %2", "无法将会话描述保存到 %1：%2"},
    {IDS_PICTURE_FILTER, "PNG images (*.png)|*.png|JPEG images (*.jpg *.jpeg)|*.jpg *.jpeg|BMP images (*.bmp)|*.bmp|",
     "PNG 图像 (*.png)|*.png|JPEG 图像 (*.jpg *.jpeg)|*.jpg *.jpeg|BMP 图像 (*.bmp)|*.bmp|"},
    {IDS_RECORD_FILTER, "YUV4MPEG2 video (*.y4m)|*.y4m|", "YUV4MPEG2 视频 (*.y4m)|*.y4m|"},
    {IDS_SDP_FILTER, "Session descriptions (*.sdp)|*.sdp|", "会话描述 (*.sdp)|*.sdp|"},
    {IDS_SEND_TITLE, "Send Video", "发送视频"},
    {IDS_SEND_HOST, "&Host:", "主机(&H)："},
    {IDS_SEND_PORT, "&Port:", "端口(&P)："},
    {IDS_SEND_START, "&Start Sending", "开始发送(&S)"},
    {IDS_SEND_SAVE_SDP, "Save S&DP...", "保存 SDP(&D)..."},
    {IDS_SEND_RESOLVING, "Looking up %1...", "正在查找 %1..."},
    {IDS_SEND_SENDING, "Sending to %1 port %2.\nA receiver needs this session description:",
     "正在发送到 %1 端口 %2。\n接收方需要以下会话描述："},
    {IDS_SEND_CLOSE, "Close", "关闭"},
    {IDS_SEND_NO_HOST, "Type a host name or address.", "请输入主机名或地址。"},
    {IDS_STATS_STREAM, "%1  %2x%3 %4  %5 fps", "%1  %2x%3 %4  %5 帧/秒"},
    {IDS_STATS_RATES, "received %1 fps, shown %2 fps", "接收 %1 帧/秒，显示 %2 帧/秒"},
    {IDS_STATS_RENDERER, "renderer: %1 dropped, %2 late", "渲染器：丢弃 %1，迟到 %2"},
    {IDS_STATS_CAMERA, "camera: %1 delivered, %2 dropped by the driver", "摄像头：送出 %1，驱动丢弃 %2"},
    {IDS_STATS_FILE, "file: %1 frames read, loops: %2", "文件：读取 %1 帧，循环 %2 次"},
    {IDS_STATS_DATAGRAM, "udp: %1 datagrams, %2 bytes, %3 of the wrong size", "udp：数据报 %1，字节 %2，大小不符 %3"},
    {IDS_STATS_RTP, "rtp: %1 packets, %2 bytes, %3 lost, %4 malformed, %5 incomplete, jitter %6 ms",
     "rtp：数据包 %1，字节 %2，丢失 %3，格式错误 %4，不完整 %5，抖动 %6 毫秒"},
    {IDS_STATS_RECORDING, "recording: %1 frames written, %2 dropped", "录制：写入 %1 帧，丢弃 %2"},
    {IDS_STATS_SENDING, "sending: %1 frames, %2 packets, %3 dropped", "发送：%1 帧，%2 个数据包，丢弃 %3"},
    {IDS_STATS_NO_SOURCE_TOTALS, "source: keeps no totals", "视频源：无统计"},
    {AFX_IDS_APP_TITLE, "Vidmo", nullptr},
    {AFX_IDS_IDLEMESSAGE, "Ready", "就绪"},
    {IDS_LOCAL_CAMERAS, "Local Cameras", nullptr},
    {IDS_CAMERA_GROUPS, "Camera Groups", nullptr},
    {IDS_CONTACT_GROUPS, "Contact Groups", nullptr},
    {IDS_SUPPORT_CONTACTS, "Quarnel Support Contacts", nullptr},
    {IDS_DEMO_CAMERAS, "Quarnel Demo Cameras", nullptr},
    {IDS_BLACK_LIST, "Black List", nullptr},
    {IDS_CAMERA_DESCRIPTION, "Node %1, camera %2", "节点 %1，摄像头 %2"},
    {IDS_CAMERA_NO_BANDWIDTH,
     "\"%1\" cannot start its video: there is not enough USB bandwidth left for the size and format it was asked "
     "for (another camera on the same USB bus may be using it). Choose a smaller frame size or a compressed format "
     "on its Capture Format page (Property ...), or plug it into another USB port, then choose View Camera again.",
     "“%1”无法开始视频：USB 带宽不足以传输所请求的尺寸和格式（同一 USB 总线上的另一台摄像头可能正在占用）。"
     "请在其“Capture Format”页（Property ...）上选择较小的帧尺寸或压缩格式，或将其插入另一个 USB 接口，然后再次选择 "
     "View Camera。"},
    {IDS_CAMERA_BUSY,
     "\"%1\" is being used by another program. Close that program, or stop its video, then choose View Camera "
     "again.",
     "“%1”正被另一个程序使用。请关闭该程序或停止其视频，然后再次选择 View Camera。"},
    {IDS_NAME_MENU_BAR, "Menu Bar", "菜单栏"},
    {IDS_NAME_TOOLBAR, "Toolbar", "工具栏"},
    {IDS_NAME_STATUS_BAR, "Status Bar", "状态栏"},
    {IDS_NAME_MESSAGE, "Message", "消息"},
    {IDS_NAME_PANES, "Panes", "窗格"},
    {IDS_NAME_REBAR, "Rebar", "工具栏区"},
    {IDS_NAME_CAMERAS, "Cameras", "摄像头"},
    {IDS_NAME_CAMERA_VIEW, "Camera view", "摄像头视图"},
    {IDS_NAME_CAMERA_PLAYING, "Camera view: %1, playing", "摄像头视图：%1，正在播放"},

    {ID_FILE_NEW, "Make a new document\nNew", "创建一个新文档\n新建"},
    {ID_FILE_OPEN, "Open a document that already exists\nOpen", "打开一个已有的文档\n打开"},
    {ID_FILE_CLOSE, "Close the current document\nClose", "关闭当前文档\n关闭"},
    {ID_FILE_SAVE, "Save the current document\nSave", "保存当前文档\n保存"},
    {ID_FILE_SAVE_AS, "Save the current document under another name\nSave As", "以新名称保存当前文档\n另存为"},

    {ID_EDIT_CLEAR, "Delete the selection\nDelete", "删除所选内容\n删除"},
    {ID_EDIT_CLEAR_ALL, "Delete everything\nDelete All", "删除全部内容\n全部删除"},
    {ID_EDIT_COPY, "Copy the selection to the clipboard\nCopy", "将所选内容复制到剪贴板\n复制"},
    {ID_EDIT_CUT, "Move the selection to the clipboard\nCut", "将所选内容剪切到剪贴板\n剪切"},
    {ID_EDIT_FIND, "Search for a text\nFind", "查找文本\n查找"},
    {ID_EDIT_PASTE, "Insert what the clipboard holds\nPaste", "插入剪贴板中的内容\n粘贴"},
    {ID_EDIT_REPEAT, "Do the last action again\nRepeat", "重复上一次操作\n重复"},
    {ID_EDIT_REPLACE, "Replace a text with another\nReplace", "用其他文本替换指定文本\n替换"},
    {ID_EDIT_SELECT_ALL, "Select the whole document\nSelect All", "选择整个文档\n全选"},
    {ID_EDIT_UNDO, "Take back the last action\nUndo", "撤消上一次操作\n撤消"},
    {ID_EDIT_REDO, "Do again what was taken back\nRedo", "重做已撤消的操作\n重做"},

    {ID_WINDOW_SPLIT, "Divide the window into panes\nSplit", "将窗口拆分为多个窗格\n拆分"},
    {ID_APP_ABOUT, "Show the program's version and notice\nAbout", "显示程序的版本和说明\n关于"},
    {ID_APP_EXIT, "Close the program\nExit", "退出程序\n退出"},
    {ID_NEXT_PANE, "Move to the next pane\nNext Pane", "切换到下一个窗格\n下一窗格"},
    {ID_PREV_PANE, "Move to the previous pane\nPrevious Pane", "切换到上一个窗格\n上一窗格"},

    // The indicators' texts stay the same in every language.
    {ID_INDICATOR_EXT, "EXT", nullptr},
    {ID_INDICATOR_CAPS, "CAP", nullptr},
    {ID_INDICATOR_NUM, "NUM", nullptr},
    {ID_INDICATOR_SCRL, "SCRL", nullptr},
    {ID_INDICATOR_OVR, "OVR", nullptr},
    {ID_INDICATOR_REC, "REC", nullptr},

    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToolbar", "显示或隐藏工具栏\n工具栏"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nStatus Bar", "显示或隐藏状态栏\n状态栏"},

    {AFX_IDS_SCSIZE, "Change the size of the window\nSize", "改变窗口大小\n大小"},
    {AFX_IDS_SCMOVE, "Move the window\nMove", "移动窗口\n移动"},
    {AFX_IDS_SCMINIMIZE, "Reduce the window to an icon\nMinimize", "将窗口最小化\n最小化"},
    {AFX_IDS_SCMAXIMIZE, "Enlarge the window to the whole screen\nMaximize", "将窗口最大化\n最大化"},
    {AFX_IDS_SCNEXTWINDOW, "Go to the next document window\nNext Window", "切换到下一个文档窗口\n下一窗口"},
    {AFX_IDS_SCPREVWINDOW, "Go to the previous document window\nPrevious Window", "切换到上一个文档窗口\n上一窗口"},
    {AFX_IDS_SCCLOSE, "Close the active window\nClose", "关闭当前窗口\n关闭"},
    {AFX_IDS_SCRESTORE, "Bring the window back to its normal size\nRestore", "将窗口恢复到正常大小\n还原"},
    {AFX_IDS_SCTASKLIST, "Show the list of tasks\nTask List", "显示任务列表\n任务列表"},
};

} // namespace

// Returns a complete table for one language, so a caller has no need to fall back to another
// language for a row that was left untranslated. Any id other than LANG_CHINESE_PRC gives the
// English table. The map is built anew on each call and belongs to the caller.
std::map<UINT, QString> StringTable(LANGID language)
{
    const bool chinese = language == LANG_CHINESE_PRC;
    // The map sorts by id, so rows in kStrings can be grouped by subject and moved about without
    // changing the result, as long as no id is repeated.
    std::map<UINT, QString> table;
    // The test reads as (chinese && entry.chinese), so the Chinese text is used only when it is
    // both wanted and present. With Chinese chosen, AFX_IDS_IDLEMESSAGE gives "就绪", while
    // IDP_SOCKETS_INIT_FAILED has a null there and gives its English text; with English chosen,
    // the third column is not used at all.
    for (const StringEntry& entry : kStrings)
        table.emplace(entry.nID, QString::fromUtf8(chinese && entry.chinese ? entry.chinese : entry.english));
    // The range includes both end ids, hence <=: if the last id were the first plus 3, the loop
    // would run four times, for n from 0 to 3. The arithmetic is unsigned, so the last id must not
    // be below the first, or the difference would wrap to a huge count.
    for (UINT n = 0; n <= ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST; ++n) {
        // Ids count from zero but people count from one, so the first recent file is shown as 1.
        const QString number = QString::number(n + 1);
        // The number is appended at the very end, so it falls in the tool tip, after the line
        // break, and the status-bar prompt is the same for every entry. For n = 0 the English text
        // is "Open this recent document", a line break, then "Recent File 1". These ids must stay
        // out of kStrings: a row there would be stored first and this text would be dropped.
        table.emplace(ID_FILE_MRU_FIRST + n, chinese
                                                 ? QStringLiteral("打开这个最近的文档\n最近的文件 ") + number
                                                 : QStringLiteral("Open this recent document\nRecent File ") + number);
    }
    return table;
}
