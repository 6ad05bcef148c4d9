// The string tables in English and Chinese (PRC); command strings read "status-bar prompt\ntool tip".
#include "app/resources/StringTable.h"

#include "app/resources/ids/Resource.h"

namespace {

struct StringEntry {
    UINT nID;
    const char* english;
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
    {AFX_IDS_APP_TITLE, "Vidmo", nullptr},
    {AFX_IDS_IDLEMESSAGE, "Ready", "就绪"},
    {IDS_LOCAL_CAMERAS, "Local Cameras", nullptr},
    {IDS_CAMERA_GROUPS, "Camera Groups", nullptr},
    {IDS_CONTACT_GROUPS, "Contact Groups", nullptr},
    {IDS_SUPPORT_CONTACTS, "Quarnel Support Contacts", nullptr},
    {IDS_DEMO_CAMERAS, "Quarnel Demo Cameras", nullptr},
    {IDS_BLACK_LIST, "Black List", nullptr},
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

std::map<UINT, QString> StringTable(LANGID language)
{
    const bool chinese = language == LANG_CHINESE_PRC;
    std::map<UINT, QString> table;
    for (const StringEntry& entry : kStrings)
        table.emplace(entry.nID, QString::fromUtf8(chinese && entry.chinese ? entry.chinese : entry.english));
    for (UINT n = 0; n <= ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST; ++n) {
        const QString number = QString::number(n + 1);
        table.emplace(ID_FILE_MRU_FIRST + n, chinese ? QStringLiteral("打开这个最近的文档\n最近的文件 ") + number
                                                     : QStringLiteral("Open this recent document\nRecent File ") + number);
    }
    return table;
}
