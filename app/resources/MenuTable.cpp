// The menu bar in English and Chinese (PRC), and the pop-up menus that are the same in both.
#include "app/resources/MenuTable.h"

#include "app/resources/ids/Resource.h"

namespace {

// Builds the menus as plain data: small helpers make a command, a separator or a pop-up, and the
// menu functions nest them into whole menus. The menu bar has one layout that is filled from a
// table of texts for the chosen language, so command ids and order are the same in both. MenuTable
// picks the language and files each menu under its resource id.
MenuItemResource Item(const char* text, UINT nID, bool grayed = false)
{
    MenuItemResource item;
    item.text = QString::fromUtf8(text);
    item.nID = nID;
    item.grayed = grayed;
    return item;
}

MenuItemResource Separator()
{
    // Text and command id keep their defaults; the flag alone marks the line.
    MenuItemResource item;
    item.separator = true;
    return item;
}

// The items come in by value and are moved into the pop-up, so the caller's temporary list is not
// copied again here.
MenuItemResource Popup(const char* text, std::vector<MenuItemResource> items)
{
    MenuItemResource popup;
    popup.text = QString::fromUtf8(text);
    popup.popup = true;
    popup.items = std::move(items);
    return popup;
}

// The texts of the menu bar in one language, in menu order.
struct MainMenuTexts {
    // The two tables below fill these fields by position and all have the same type, so a text in
    // the wrong place still compiles and lands on the wrong command. A new field needs an entry at
    // the same position in both tables.
    const char* file;
    const char* fileNew;
    const char* fileOpen;
    const char* fileSave;
    const char* fileSaveAs;
    const char* recentFile;
    const char* exit;
    const char* edit;
    const char* undo;
    const char* cut;
    const char* copy;
    const char* paste;
    const char* view;
    const char* toolbar;
    const char* statusBar;
    const char* help;
    const char* about;
};

// An ampersand marks the letter that picks the item, and a tab sets off the key name. That name is
// only text: the key itself is bound in AcceleratorTable.
constexpr MainMenuTexts kEnglish = {
    "&File", "&New\tCtrl+N", "&Open...\tCtrl+O", "&Save\tCtrl+S", "Save &As...",     "Recent File",
    "E&xit", "&Edit",        "&Undo\tCtrl+Z",    "Cu&t\tCtrl+X",  "&Copy\tCtrl+C",   "&Paste\tCtrl+V",
    "&View", "&Toolbar",     "&Status Bar",      "&Help",         "&About Vidmo...",
};

// The picking letter follows in brackets because the Chinese words contain no Latin letter to
// underline; the letters match the English ones, such as F for File.
constexpr MainMenuTexts kChinese = {
    "文件(&F)", "新建(&N)\tCtrl+N", "打开(&O)...\tCtrl+O", "保存(&S)\tCtrl+S", "另存为(&A)...",    "最近的文件",
    "退出(&X)", "编辑(&E)",         "撤消(&U)\tCtrl+Z",    "剪切(&T)\tCtrl+X", "复制(&C)\tCtrl+C", "粘贴(&P)\tCtrl+V",
    "视图(&V)", "工具栏(&T)",       "状态栏(&S)",          "帮助(&H)",         "关于Vidmo(&A)...",
};

MenuResource MainMenu(const MainMenuTexts& t)
{
    MenuResource menu;
    menu.popups = {
        Popup(t.file, {Item(t.fileNew, ID_FILE_NEW), Item(t.fileOpen, ID_FILE_OPEN), Item(t.fileSave, ID_FILE_SAVE),
                       Item(t.fileSaveAs, ID_FILE_SAVE_AS), Separator(),
                       // The framework puts the recent-file list in this item's place.
                       Item(t.recentFile, ID_FILE_MRU_FILE1, true), Separator(), Item(t.exit, ID_APP_EXIT)}),
        Popup(t.edit, {Item(t.undo, ID_EDIT_UNDO), Separator(), Item(t.cut, ID_EDIT_CUT), Item(t.copy, ID_EDIT_COPY),
                       Item(t.paste, ID_EDIT_PASTE)}),
        Popup(t.view, {Item(t.toolbar, ID_VIEW_TOOLBAR), Item(t.statusBar, ID_VIEW_STATUS_BAR)}),
        Popup(t.help, {Item(t.about, ID_APP_ABOUT)}),
    };
    return menu;
}

MenuResource ManagerMenu()
{
    MenuResource menu;
    menu.popups = {Popup("Manager", {Item("&View Camera", ID_VIEW_CAMERA), Item("&Property ...", ID_PROPERTY)})};
    return menu;
}

// The renderer items are the same in both languages; the pane's other items follow them.
MenuResource ViewMenu(bool chinese)
{
    MenuResource menu;
    // StringTable holds the Record and Send Video captions again, as IDS_MENU_RECORD and
    // IDS_MENU_SEND_VIDEO beside their "stop" forms, so keep the wording the same in both places.
    menu.popups = {Popup("View", {Item("&EVR", ID_VIEW_EVR), Item("VMR-&9", ID_VIEW_VMR9), Item("VMR-&7", ID_VIEW_VMR7),
                                  Separator(), Item(chinese ? "统计信息(&S)" : "&Statistics", ID_VIEW_STATISTICS),
                                  Item(chinese ? "保存图片(&P)..." : "Save &Picture...", ID_SAVE_PICTURE),
                                  Item(chinese ? "录制(&R)..." : "&Record...", ID_RECORD),
                                  Item(chinese ? "发送视频(&N)..." : "Se&nd Video...", ID_SEND_VIDEO)})};
    return menu;
}

} // namespace

// Only LANG_CHINESE_PRC selects the Chinese texts; every other language id falls through to
// English. The manager menu takes no language at all.
std::map<UINT, MenuResource> MenuTable(LANGID language)
{
    std::map<UINT, MenuResource> menus;
    menus.emplace(IDR_MAINFRAME, MainMenu(language == LANG_CHINESE_PRC ? kChinese : kEnglish));
    menus.emplace(IDR_MANAGER_MENU, ManagerMenu());
    menus.emplace(IDR_VIEW_MENU, ViewMenu(language == LANG_CHINESE_PRC));
    return menus;
}
