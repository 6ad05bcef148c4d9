// Tests of the resource loader and of the application's resources in both languages.
#include "platform/framework/Resources.h"
#include "app/resources/VidmoResources.h"
#include "app/resources/ids/Resource.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/MessageBox.h"
#include "simulator/RawVideoDlgTemplate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionButton>
#include <QXmlStreamReader>
#include <algorithm>
#include <set>
#include <tuple>

namespace {

// English comes first because the test that compares the pane's own strings stores the English ids
// on its first pass and compares the Chinese ones with them on the second.
constexpr LANGID kLanguages[] = {LANG_ENGLISH_US, LANG_CHINESE_PRC};

// Installs the application's sets before each test, so a test may replace or clear them without
// preparing the next one. The language is not chosen here: a test that depends on it opens a
// Resources::ScopedLanguage.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { InstallVidmoResources(); }
    // Leaves the application's sets installed for the other tests of this executable.
    void TearDown() override
    {
        // Clearing first drops whatever a test put in place, such as the one-string Chinese set of
        // the fallback test, before the full sets are installed again.
        Resources::Clear();
        InstallVidmoResources();
    }
};

// Every string number the table must hold, and nothing else.
std::set<UINT> ExpectedStringIds()
{
    // Fourteen single numbers; the ranges below add 5, 6, 5, 16, 6, 5, 6 and 7, which makes 70 in
    // all. The test that uses this set checks that total, so a mistyped or overlapping range shows
    // up there rather than as a puzzling difference later.
    std::set<UINT> ids = {100, 104, 128, 57344, 57345, 57653, 57664, 57665, 57680, 57681, 59392, 59393, 61202, 61203};
    // Both ends are included: range(32771, 32775) adds five numbers.
    const auto range = [&ids](UINT first, UINT last) {
        for (UINT id = first; id <= last; ++id)
            ids.insert(id);
    };
    range(32771, 32775);
    range(64000, 64005);
    range(57600, 57604);
    range(57616, 57631);
    range(57632, 57637);
    range(57640, 57644);
    range(59136, 59141);
    range(61184, 61190);
    return ids;
}

// The sixteen of the seventy numbers that the framework prompt test skips. They don't follow its
// two-part, translated pattern: 128 has seven fields, and 104 reads the same in both languages.
// Their exact texts are compared in TheProgramsOwnStringsReadExactly, so a number added here needs
// a row there too.
const std::set<UINT> kProgramStrings = {100,   104,   128,   32771, 32772, 32773, 32774, 32775,
                                        57344, 57345, 64000, 64001, 64002, 64003, 64004, 64005};

// A plain TEST without the fixture: the locale is handed in as an argument, so the outcome doesn't
// depend on the locale of the machine that runs it.
TEST(ResourcesLocaleTest, LanguageFollowsTheLocale)
{
    // The script decides, not the country alone. Singapore and a bare "zh" resolve to Simplified
    // Chinese in QLocale and get the Chinese set, while Taiwan and Hong Kong use Traditional
    // Chinese and get English, as does every other language listed and the C locale.
    const std::tuple<QLocale, LANGID> cases[] = {
        {QLocale(QLocale::Chinese, QLocale::China), LANG_CHINESE_PRC},
        {QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::AnyTerritory), LANG_CHINESE_PRC},
        {QLocale(QLocale::Chinese, QLocale::Singapore), LANG_CHINESE_PRC},
        {QLocale(QStringLiteral("zh")), LANG_CHINESE_PRC},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), LANG_ENGLISH_US},
        {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::HongKong), LANG_ENGLISH_US},
        {QLocale(QLocale::English, QLocale::UnitedStates), LANG_ENGLISH_US},
        {QLocale(QLocale::German, QLocale::Germany), LANG_ENGLISH_US},
        {QLocale::c(), LANG_ENGLISH_US},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(Resources::LanguageForLocale(locale), language) << locale.name().toStdString();
}

// Nests two overrides to show that each one, on leaving its scope, brings back the language in
// force when it was made: the inner one returns to Chinese, not to the starting language.
TEST_F(ResourcesTest, OverrideChoosesTheSetAndIsUndone)
{
    // The starting language is recorded rather than assumed, so the last check holds whichever
    // language the run began with.
    const LANGID before = Resources::Language();
    {
        Resources::ScopedLanguage chinese(LANG_CHINESE_PRC);
        EXPECT_EQ(Resources::Language(), LANG_CHINESE_PRC);
        EXPECT_EQ(Resources::LoadString(AFX_IDS_IDLEMESSAGE), QString::fromUtf8("就绪"));
        {
            Resources::ScopedLanguage english(LANG_ENGLISH_US);
            EXPECT_EQ(Resources::LoadString(AFX_IDS_IDLEMESSAGE), QStringLiteral("Ready"));
        }
        EXPECT_EQ(Resources::Language(), LANG_CHINESE_PRC);
    }
    EXPECT_EQ(Resources::Language(), before);
}

TEST_F(ResourcesTest, MissingResourceFallsBackToEnglishThenToNothing)
{
    // A Chinese set with a single string and no menus, dialogs or icons, so that every other
    // Chinese lookup has to go elsewhere.
    ResourceSet partial;
    partial.language = LANG_CHINESE_PRC;
    partial.strings.emplace(AFX_IDS_IDLEMESSAGE, QString::fromUtf8("就绪"));
    // This takes the place of the full Chinese set the fixture installed. The checks below depend
    // on that: with the full set still there, the File popup would read in Chinese.
    Resources::Install(std::move(partial));
    Resources::ScopedLanguage chinese(LANG_CHINESE_PRC);

    // The one string the partial set holds comes back in Chinese; the next string and the menu are
    // absent from it and come back in English.
    EXPECT_EQ(Resources::LoadString(AFX_IDS_IDLEMESSAGE), QString::fromUtf8("就绪"));
    EXPECT_EQ(Resources::LoadString(ID_FILE_NEW), QStringLiteral("Make a new document\nNew"));
    ASSERT_NE(Resources::FindMenu(IDR_MAINFRAME), nullptr);
    EXPECT_EQ(Resources::FindMenu(IDR_MAINFRAME)->popups.at(0).text, QStringLiteral("&File"));

    // Numbers that neither language holds. Text lookups give an empty string, the Find functions a
    // null pointer and LoadIcon a null icon, so a caller of a Find function has to test the
    // pointer before using it.
    EXPECT_FALSE(Resources::HasString(12345));
    EXPECT_TRUE(Resources::LoadString(12345).isEmpty());
    EXPECT_EQ(Resources::FindMenu(999), nullptr);
    EXPECT_EQ(Resources::FindDialog(999), nullptr);
    EXPECT_TRUE(Resources::LoadIcon(999).isNull());

    // Clearing takes away the English set as well, and with it the fallback. A string that was
    // found a moment ago is now empty, even though the Chinese override is still in force.
    Resources::Clear();
    EXPECT_FALSE(Resources::IsInstalled(LANG_ENGLISH_US));
    EXPECT_TRUE(Resources::LoadString(AFX_IDS_IDLEMESSAGE).isEmpty());
    EXPECT_EQ(Resources::FindToolBar(IDR_MAINFRAME), nullptr);
}

TEST_F(ResourcesTest, PromptAndToolTipAreTheTwoHalvesOfACommandString)
{
    // The language is pinned because the expected halves are the English texts.
    Resources::ScopedLanguage english(LANG_ENGLISH_US);
    EXPECT_EQ(Resources::Prompt(ID_VIEW_CAMERA), QStringLiteral("View current selected camera"));
    EXPECT_EQ(Resources::ToolTip(ID_VIEW_CAMERA), QStringLiteral("View Camera"));
    // A string without a line break is all prompt: "Ready" comes back whole and its tool tip is
    // empty.
    EXPECT_EQ(Resources::Prompt(AFX_IDS_IDLEMESSAGE), QStringLiteral("Ready"));
    EXPECT_TRUE(Resources::ToolTip(AFX_IDS_IDLEMESSAGE).isEmpty());
    // The document string has seven fields: the tool tip is everything after the first.
    EXPECT_EQ(Resources::Prompt(IDR_MAINFRAME), QStringLiteral("Quarnel Camera Manager"));
    // Seven fields are joined by six line breaks. The split uses up the first, so five remain in
    // the tool tip.
    EXPECT_EQ(Resources::ToolTip(IDR_MAINFRAME).count(QLatin1Char('\n')), 5);
}

// The seventy strings of the shell, the tree and the renderer menu, the names of the window's parts,
// and the camera pane's own: its four new commands' prompts and its texts from 64300 on, each
// translated.
TEST_F(ResourcesTest, EachLanguageHoldsTheSeventyStringsTheNamesOfTheWindowsPartsAndThePanesOwn)
{
    // The ids are checked in two ways. Those in this set must match exactly, so an extra or a
    // missing string fails; the pane's own are only compared between the languages.
    std::set<UINT> expected = ExpectedStringIds();
    ASSERT_EQ(expected.size(), 70u);
    // The names assistive tools read, in each language.
    for (UINT id = IDS_NAME_MENU_BAR; id <= IDS_NAME_CAMERA_PLAYING; ++id)
        expected.insert(id);
    // Nine names on top of the seventy. If one of their numbers were already in the set, the
    // insert would change nothing and the total would fall short of 79.
    ASSERT_EQ(expected.size(), 79u);
    // Beside them: a camera entry's description, and why a camera would not stream.
    expected.insert({64200, 64201, 64202});
    // Tells which ids are left out of the exact list. A new text numbered from 64300 to 64349
    // needs no change here, as long as both languages have it and the two texts differ.
    const auto panesOwn = [](UINT id) { return (id >= 32780 && id <= 32783) || (id >= 64300 && id <= 64349); };
    std::set<UINT> english;
    for (LANGID language : kLanguages) {
        // The set is built directly instead of being read through Resources, whose fallback to
        // English would hide a string missing from the Chinese set.
        const ResourceSet set = VidmoResourceSet(language);
        std::set<UINT> ids;
        std::set<UINT> own;
        for (const auto& [id, text] : set.strings) {
            EXPECT_FALSE(text.isEmpty()) << language << " " << id;
            (panesOwn(id) ? own : ids).insert(id);
        }
        EXPECT_EQ(ids, expected) << language;
        // The pane's own ids are not listed one by one, so the four commands are asked for by
        // name; otherwise both languages could lack one and still agree.
        for (UINT command : {ID_VIEW_STATISTICS, ID_SAVE_PICTURE, ID_RECORD, ID_SEND_VIDEO})
            EXPECT_TRUE(own.count(command)) << language << " " << command;
        // The first pass only stores the English ids. The comparisons below run for Chinese and
        // need that stored set, which is why the order of kLanguages matters.
        if (language == LANG_ENGLISH_US) {
            english = own;
            continue;
        }
        EXPECT_EQ(own, english);
        const ResourceSet englishSet = VidmoResourceSet(LANG_ENGLISH_US);
        // The id comparison above doesn't stop the test, so an id that English lacks reaches at()
        // here, which throws and ends the test.
        for (UINT id : own)
            EXPECT_NE(set.strings.at(id), englishSet.strings.at(id)) << "not translated: " << id;
    }
}

// Pins the texts character by character, including the two spaces after "failed." in string 100.
// Where both columns are alike, the row demands that the Chinese set keep the English text.
TEST_F(ResourcesTest, TheProgramsOwnStringsReadExactly)
{
    struct Case {
        UINT id;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {100, "OLE initialization failed.  Make sure that the OLE libraries are the correct version.",
         "OLE 初始化失败。请确保 OLE 库是正确的版本。"},
        {104, "Windows sockets initialization failed.", "Windows sockets initialization failed."},
        {128, "Quarnel Camera Manager\n\nVidmo\nCamera Manager Files (*.cam)\n.cam\nVidmo.Document\nVidmo.Document",
         "Quarnel Camera Manager\n\nVidmo\nCamera Manager Files (*.cam)\n.cam\nVidmo.Document\nVidmo.Document"},
        {32771, "View current selected camera\nView Camera", "View current selected camera\nView Camera"},
        {32772, "Property\nProperty", "Property\nProperty"},
        {32773, "Use enhanced video renderer\nEVR", "Use enhanced video renderer\nEVR"},
        {32774, "Use video mixing renderer 9(Direct 3D)\nVMR-9", "Use video mixing renderer 9(Direct 3D)\nVMR-9"},
        {32775, "Use video mixing renderer 7(DirectDraw)\nVMR-7", "Use video mixing renderer 7(DirectDraw)\nVMR-7"},
        {57344, "Vidmo", "Vidmo"},
        {57345, "Ready", "就绪"},
        {59137, "CAP", "CAP"},
        {59138, "NUM", "NUM"},
        {59139, "SCRL", "SCRL"},
        {64000, "Local Cameras", "Local Cameras"},
        {64001, "Camera Groups", "Camera Groups"},
        {64002, "Contact Groups", "Contact Groups"},
        {64003, "Quarnel Support Contacts", "Quarnel Support Contacts"},
        {64004, "Quarnel Demo Cameras", "Quarnel Demo Cameras"},
        {64005, "Black List", "Black List"},
    };
    for (const Case& c : cases) {
        {
            // The inner block ends the English override before the Chinese one starts.
            Resources::ScopedLanguage english(LANG_ENGLISH_US);
            EXPECT_EQ(Resources::LoadString(c.id), QString::fromUtf8(c.english)) << c.id;
        }
        Resources::ScopedLanguage chinese(LANG_CHINESE_PRC);
        EXPECT_EQ(Resources::LoadString(c.id), QString::fromUtf8(c.chinese)) << c.id;
    }
}

// Covers the 54 strings left of the seventy once the program's sixteen are taken out. Both sets
// are read directly, so a missing translation makes at() throw instead of quietly yielding the
// English text.
TEST_F(ResourcesTest, FrameworkPromptsHaveBothPartsAndAreTranslatedButTheIndicators)
{
    const ResourceSet english = VidmoResourceSet(LANG_ENGLISH_US);
    const ResourceSet chinese = VidmoResourceSet(LANG_CHINESE_PRC);
    for (UINT id : ExpectedStringIds()) {
        if (kProgramStrings.contains(id))
            continue;
        const QString& en = english.strings.at(id);
        const QString& zh = chinese.strings.at(id);
        // The keyboard indicators are short labels such as CAP and NUM, not commands. They have no
        // tool tip half and must be equal in both languages, so they leave the loop before the
        // checks for translated pairs.
        if (id >= ID_INDICATOR_EXT && id <= ID_INDICATOR_REC) {
            EXPECT_EQ(zh, en) << id;
            EXPECT_FALSE(en.contains(QLatin1Char('\n'))) << id;
            continue;
        }
        EXPECT_NE(zh, en) << id;
        for (const QString& text : {en, zh}) {
            const QStringList parts = text.split(QLatin1Char('\n'));
            // Fatal, because the next two checks index both parts. Exactly two also rules out a
            // stray second line break, which would end up inside the tool tip.
            ASSERT_EQ(parts.size(), 2) << id;
            EXPECT_FALSE(parts[0].isEmpty()) << id;
            EXPECT_FALSE(parts[1].isEmpty()) << id;
        }
        // Each recent-file entry names its own number, so no two tips read alike.
        if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
            // The tip is the end of the string, so the first entry has to end in 1, the second in
            // 2, and so on.
            EXPECT_TRUE(zh.endsWith(QString::number(id - ID_FILE_MRU_FIRST + 1))) << id;
        }
    }
}

// One line of a flattened menu: the popup's index, the text, the command, separator, grayed.
struct MenuLine {
    int popup;
    QString text;
    UINT nID;
    bool separator;
    bool grayed;
    // The defaulted comparison covers every field, so whole menus can be compared with one
    // EXPECT_EQ, and a field added later takes part without further work.
    friend bool operator==(const MenuLine&, const MenuLine&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a line that differs, so
// it has to stay in the same namespace as MenuLine.
void PrintTo(const MenuLine& line, std::ostream* os)
{
    *os << line.popup << " \"" << line.text.toStdString() << "\" " << line.nID << (line.separator ? " sep" : "")
        << (line.grayed ? " grayed" : "");
}

// Turns a menu of two levels into a flat list: each popup gives a heading row, followed by its
// items with the same popup index. The checks inside are EXPECTs because an ASSERT can't be used
// in a function that returns a value.
std::vector<MenuLine> Flatten(const MenuResource& menu)
{
    std::vector<MenuLine> lines;
    for (size_t p = 0; p < menu.popups.size(); ++p) {
        const MenuItemResource& popup = menu.popups[p];
        EXPECT_TRUE(popup.popup);
        EXPECT_EQ(popup.nID, 0u);
        // A heading row has command 0, as a separator does; the separator flag tells the two
        // apart.
        lines.push_back({int(p), popup.text, 0, false, false});
        for (const MenuItemResource& item : popup.items) {
            EXPECT_FALSE(item.popup);
            lines.push_back({int(p), item.text, item.nID, item.separator, item.grayed});
        }
    }
    return lines;
}

// Builds the expected menu bar from one language's texts. Structure, commands and grayed states
// are the same in both languages, so they are written once here and the caller supplies twenty
// texts in the same order.
std::vector<MenuLine> MainMenuLines(const std::vector<const char*>& texts)
{
    // Popup rows have command 0; separators are written as null texts.
    const std::tuple<int, UINT, bool> shape[] = {
        {0, 0, false},     {0, 57600, false}, {0, 57601, false}, {0, 57603, false}, {0, 57604, false},
        {0, 0, false},     {0, 57616, true},  {0, 0, false},     {0, 57665, false}, {1, 0, false},
        {1, 57643, false}, {1, 0, false},     {1, 57635, false}, {1, 57634, false}, {1, 57637, false},
        {2, 0, false},     {2, 59392, false}, {2, 59393, false}, {3, 0, false},     {3, 57664, false},
    };
    std::vector<MenuLine> lines;
    size_t t = 0;
    for (const auto& [popup, id, grayed] : shape) {
        // The texts are matched to the rows purely by position, so a menu item added to the shape
        // needs a text at the same place in both language lists. Too short a list makes at()
        // throw.
        const char* text = texts.at(t++);
        // A null text marks the row as a separator: the sixth row, {0, 0, false} with nullptr,
        // becomes one, while the first, the same numbers with "&File", becomes a popup heading.
        // QString treats null and empty as equal, so the separator's null text matches an empty
        // one in the resource.
        lines.push_back({popup, text ? QString::fromUtf8(text) : QString(), id, text == nullptr, grayed});
    }
    return lines;
}

TEST_F(ResourcesTest, MenuBarHasItsStructureAndTextsInEachLanguage)
{
    const std::vector<const char*> english = {
        "&File",         "&New\tCtrl+N",    "&Open...\tCtrl+O",
        "&Save\tCtrl+S", "Save &As...",     nullptr,
        "Recent File",   nullptr,           "E&xit",
        "&Edit",         "&Undo\tCtrl+Z",   nullptr,
        "Cu&t\tCtrl+X",  "&Copy\tCtrl+C",   "&Paste\tCtrl+V",
        "&View",         "&Toolbar",        "&Status Bar",
        "&Help",         "&About Vidmo...",
    };
    const std::vector<const char*> chinese = {
        "文件(&F)",
        "新建(&N)\tCtrl+N",
        "打开(&O)...\tCtrl+O",
        "保存(&S)\tCtrl+S",
        "另存为(&A)...",
        nullptr,
        "最近的文件",
        nullptr,
        "退出(&X)",
        "编辑(&E)",
        "撤消(&U)\tCtrl+Z",
        nullptr,
        "剪切(&T)\tCtrl+X",
        "复制(&C)\tCtrl+C",
        "粘贴(&P)\tCtrl+V",
        "视图(&V)",
        "工具栏(&T)",
        "状态栏(&S)",
        "帮助(&H)",
        "关于Vidmo(&A)...",
    };
    {
        Resources::ScopedLanguage language(LANG_ENGLISH_US);
        // Fatal, because the next line dereferences the result.
        ASSERT_NE(Resources::FindMenu(IDR_MAINFRAME), nullptr);
        EXPECT_EQ(Flatten(*Resources::FindMenu(IDR_MAINFRAME)), MainMenuLines(english));
    }
    Resources::ScopedLanguage language(LANG_CHINESE_PRC);
    ASSERT_NE(Resources::FindMenu(IDR_MAINFRAME), nullptr);
    EXPECT_EQ(Flatten(*Resources::FindMenu(IDR_MAINFRAME)), MainMenuLines(chinese));
}

// The tree's menu and the pane's renderer items are the same in both languages; the pane's
// items after the renderers are translated.
TEST_F(ResourcesTest, PaneMenusKeepTheirRendererItemsInBothLanguages)
{
    const std::vector<MenuLine> manager = {
        {0, QStringLiteral("Manager"), 0, false, false},
        {0, QStringLiteral("&View Camera"), 32771, false, false},
        {0, QStringLiteral("&Property ..."), 32772, false, false},
    };
    const std::vector<MenuLine> renderers = {
        {0, QStringLiteral("View"), 0, false, false},
        {0, QStringLiteral("&EVR"), 32773, false, false},
        {0, QStringLiteral("VMR-&9"), 32774, false, false},
        {0, QStringLiteral("VMR-&7"), 32775, false, false},
        {0, QString(), 0, true, false},
    };
    // Only the last four texts differ by language; they are joined to the shared renderer rows
    // below to give nine lines in all: the heading, three renderers, a separator and these four.
    const std::pair<LANGID, std::vector<const char*>> tails[] = {
        {LANG_ENGLISH_US, {"&Statistics", "Save &Picture...", "&Record...", "Se&nd Video..."}},
        {LANG_CHINESE_PRC, {"统计信息(&S)", "保存图片(&P)...", "录制(&R)...", "发送视频(&N)..."}},
    };
    for (const auto& [id, texts] : tails) {
        Resources::ScopedLanguage language(id);
        ASSERT_NE(Resources::FindMenu(IDR_MANAGER_MENU), nullptr);
        ASSERT_NE(Resources::FindMenu(IDR_VIEW_MENU), nullptr);
        EXPECT_EQ(Flatten(*Resources::FindMenu(IDR_MANAGER_MENU)), manager) << id;
        // A fresh copy for each language, so that the first language's tail doesn't stay in the
        // list for the second.
        std::vector<MenuLine> view = renderers;
        // In the order of the texts in tails: the loop pairs them by index.
        const UINT commands[] = {ID_VIEW_STATISTICS, ID_SAVE_PICTURE, ID_RECORD, ID_SEND_VIDEO};
        for (std::size_t i = 0; i < texts.size(); ++i)
            view.push_back({0, QString::fromUtf8(texts[i]), commands[i], false, false});
        EXPECT_EQ(Flatten(*Resources::FindMenu(IDR_VIEW_MENU)), view) << id;
        // Each new item has a status-bar prompt of its own in this language.
        for (UINT command : commands)
            EXPECT_FALSE(Resources::Prompt(command).isEmpty()) << command;
    }
}

// The keys a menu text shows after its tab must be the ones the accelerator table binds to
// that command, and no two entries of one popup may share a mnemonic.
TEST_F(ResourcesTest, MenuTextsAgreeWithTheAcceleratorsAndMnemonicsAreUnique)
{
    for (LANGID id : kLanguages) {
        Resources::ScopedLanguage language(id);
        const auto* accelerators = Resources::FindAccelerators(IDR_MAINFRAME);
        ASSERT_NE(accelerators, nullptr);
        for (UINT menuId : {IDR_MAINFRAME, IDR_MANAGER_MENU, IDR_VIEW_MENU}) {
            // Mnemonics need to be unique only among entries that are open together, so the popup
            // headings form one level and each popup's items another. The list holds pointers into
            // the installed sets, which stay valid here because nothing is installed or cleared
            // meanwhile.
            std::vector<const std::vector<MenuItemResource>*> levels = {&Resources::FindMenu(menuId)->popups};
            for (const MenuItemResource& popup : Resources::FindMenu(menuId)->popups)
                levels.push_back(&popup.items);
            for (const auto* items : levels) {
                // A new set for each level: the T of "Cu&t" in Edit doesn't clash with the T of
                // "&Toolbar" in View.
                QSet<QChar> mnemonics;
                for (const MenuItemResource& item : *items) {
                    const qsizetype amp = item.text.indexOf(QLatin1Char('&'));
                    if (amp >= 0) {
                        // Upper case, because Alt with a letter works the same for either case:
                        // "Cu&t" and "&Toolbar" both give T. The Chinese texts carry a Latin
                        // letter in brackets, so the same reading serves them.
                        const QChar key = item.text.at(amp + 1).toUpper();
                        EXPECT_FALSE(mnemonics.contains(key)) << id << " " << item.text.toStdString();
                        mnemonics.insert(key);
                    }
                    const qsizetype tab = item.text.indexOf(QLatin1Char('\t'));
                    if (tab < 0)
                        continue;
                    // Portable text keeps the parsing independent of the user's language and
                    // platform: "Cu&t\tCtrl+X" gives the sequence Ctrl+X.
                    const QKeySequence keys = QKeySequence::fromString(item.text.mid(tab + 1),
                                                                       QKeySequence::PortableText);
                    // One match is enough, since a command may have several keys while its menu
                    // text shows one: 57643 is bound to Ctrl+Z and to Alt+Backspace, and the menu
                    // names the first.
                    const bool bound = std::any_of(accelerators->begin(), accelerators->end(),
                                                   [&](const auto& a) { return a.keys == keys && a.nID == item.nID; });
                    EXPECT_TRUE(bound) << id << " " << item.text.toStdString();
                }
            }
        }
    }
}

TEST_F(ResourcesTest, AcceleratorTableMapsTheKeysInBothLanguages)
{
    // Thirteen bindings for nine commands: undo, cut, copy and paste each have a second, older key
    // combination.
    const std::vector<std::pair<QKeySequence, UINT>> expected = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), 57600},       {QKeySequence(Qt::CTRL | Qt::Key_O), 57601},
        {QKeySequence(Qt::CTRL | Qt::Key_S), 57603},       {QKeySequence(Qt::CTRL | Qt::Key_Z), 57643},
        {QKeySequence(Qt::CTRL | Qt::Key_X), 57635},       {QKeySequence(Qt::CTRL | Qt::Key_C), 57634},
        {QKeySequence(Qt::CTRL | Qt::Key_V), 57637},       {QKeySequence(Qt::ALT | Qt::Key_Backspace), 57643},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), 57635}, {QKeySequence(Qt::CTRL | Qt::Key_Insert), 57634},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), 57637}, {QKeySequence(Qt::Key_F6), 57680},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), 57681},
    };
    for (LANGID id : kLanguages) {
        Resources::ScopedLanguage language(id);
        const auto* table = Resources::FindAccelerators(IDR_MAINFRAME);
        ASSERT_NE(table, nullptr);
        // Copied to pairs in table order, so a changed order fails as well as a changed key or
        // command.
        std::vector<std::pair<QKeySequence, UINT>> actual;
        for (const AcceleratorResource& a : *table)
            actual.emplace_back(a.keys, a.nID);
        EXPECT_EQ(actual, expected) << id;
    }
}

// True as soon as one pixel isn't fully transparent, so partial transparency counts. An empty
// image has no rows to visit and gives false, which lets the callers catch a picture that failed
// to load.
bool HasOpaquePixels(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

TEST_F(ResourcesTest, ToolBarHasItsButtonsAndEightDistinctPictures)
{
    for (LANGID id : kLanguages) {
        Resources::ScopedLanguage language(id);
        const ToolBarResource* toolBar = Resources::FindToolBar(IDR_MAINFRAME);
        ASSERT_NE(toolBar, nullptr);
        EXPECT_EQ(toolBar->buttonSize, QSize(16, 15));
        // A zero stands for a separator and has no picture: ten entries less two zeros leave the
        // eight pictures expected below. The extra parentheses keep the macro from splitting the
        // braced list at its commas.
        EXPECT_EQ(toolBar->buttons, (std::vector<UINT>{57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 57664}));
        ASSERT_EQ(toolBar->pictures.size(), 8u);
        for (size_t i = 0; i < toolBar->pictures.size(); ++i) {
            EXPECT_EQ(toolBar->pictures[i].size(), QSize(16, 15)) << i;
            EXPECT_TRUE(HasOpaquePixels(toolBar->pictures[i])) << i;
            // Compares each picture with the earlier ones only, so each pair is checked once.
            for (size_t j = 0; j < i; ++j)
                EXPECT_NE(toolBar->pictures[i], toolBar->pictures[j]) << i << " " << j;
        }
    }
}

TEST_F(ResourcesTest, IconsComeInTheirSizes)
{
    // The sizes are in the order of the images inside the resource, largest first, because the
    // loop below compares them by index.
    const std::pair<UINT, std::vector<int>> cases[] = {{IDR_MAINFRAME, {48, 32, 16}}, {IDR_VIDMOTYPE, {32, 16}}};
    for (LANGID id : kLanguages) {
        Resources::ScopedLanguage language(id);
        for (const auto& [icon, sizes] : cases) {
            const IconResource* resource = Resources::FindIcon(icon);
            ASSERT_NE(resource, nullptr) << icon;
            ASSERT_EQ(resource->images.size(), sizes.size()) << icon;
            for (size_t i = 0; i < sizes.size(); ++i) {
                EXPECT_EQ(resource->images[i].size(), QSize(sizes[i], sizes[i])) << icon;
                EXPECT_TRUE(HasOpaquePixels(resource->images[i])) << icon;
            }
            // The QIcon made from the resource must offer as many sizes as the resource has
            // images, so none is lost or merged on the way.
            EXPECT_EQ(Resources::LoadIcon(icon).availableSizes().size(), qsizetype(sizes.size())) << icon;
        }
        // Both are the 32-pixel images, second of three in one icon and first of two in the other.
        // Images of different sizes would be unequal anyway and prove nothing about the drawings.
        EXPECT_NE(Resources::FindIcon(IDR_MAINFRAME)->images[1], Resources::FindIcon(IDR_VIDMOTYPE)->images[0]);
    }
}

// A control of a laid-out dialog as its user meets it.
struct ShownControl {
    QString what;       // "default button: OK", "label: Head:", "edit: Head" (an edit or a list by its accessible name)
    QRect rect;         // in the dialog
    QRect painted;      // what it draws: a label's text only, anything else the whole control
    QString fitProblem; // empty when its text shows whole
    bool visible = false;
};

// Holds copies of everything, so it can still be examined after the window it describes has been
// destroyed.
struct ShownDialog {
    QString caption;
    QSize size;
    std::vector<ShownControl> controls; // in the order they were made
    QStringList tabOrder;               // what Tab visits from the first stop on
};

// Names a control as "kind: text". The tests compare these strings, and ExpectLaidOutForAUser cuts
// the text out again after the first ": ", so the separator must stay the same in both places.
QString Description(QWidget* widget)
{
    if (auto* button = qobject_cast<QPushButton*>(widget))
        return (button->isDefault() ? QStringLiteral("default button: ") : QStringLiteral("button: ")) + button->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->pixmap().isNull() ? QStringLiteral("label: ") + label->text() : QStringLiteral("icon");
    // An edit or a list has no caption of its own, so it goes by its accessible name; one without
    // a name shows up as "edit: " and fails the comparison.
    if (qobject_cast<QLineEdit*>(widget))
        return QStringLiteral("edit: ") + widget->accessibleName();
    if (qobject_cast<QComboBox*>(widget))
        return QStringLiteral("list: ") + widget->accessibleName();
    // Any other kind of control gets its class name, so an unexpected one appears in the failure
    // text instead of being passed over.
    return QStringLiteral("other: ") + widget->metaObject()->className();
}

// Where the text needs more room than the control gives it, what is cut.
QString FitProblem(QWidget* widget, const QRect& needed, const QRect& given)
{
    // Both rectangles have to be in the same coordinates, since their positions count as well as
    // their sizes. Text of 120x14 in a space of 100x14 reports "needs 120x14 pixels, has 100x14".
    if (given.contains(needed))
        return {};
    return QStringLiteral("%1 needs %2x%3 pixels, has %4x%5")
        .arg(Description(widget))
        .arg(needed.width())
        .arg(needed.height())
        .arg(given.width())
        .arg(given.height());
}

// Measures a control while its window is shown. Only text labels and push buttons are tested for
// fit; for the rest, fitProblem stays empty.
ShownControl InspectControl(QWidget* widget)
{
    ShownControl control;
    control.what = Description(widget);
    control.rect = widget->geometry();
    control.painted = control.rect;
    // isVisible() also requires the window itself to be shown, so inspecting before show() would
    // report every control as hidden. A control without any area counts as hidden too.
    control.visible = widget->isVisible() && !control.rect.isEmpty();
    const QFontMetrics metrics = widget->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull()) {
        const QRect inside = label->contentsRect();
        // The result may extend past the rectangle passed in, and that is how text that is too
        // long is noticed. TextShowMnemonic leaves the ampersand out of the width, as it isn't
        // drawn.
        const QRect text = metrics.boundingRect(inside, int(label->alignment()) | Qt::TextShowMnemonic, label->text());
        // Moves the text from the label's own coordinates to the dialog's and cuts it at the
        // label's edge, since a label doesn't draw beyond itself. The blank rest of a wide label
        // may then lie under a neighbour without counting as an overlap.
        control.painted = text.translated(label->pos()).intersected(control.rect);
        control.fitProblem = FitProblem(widget, text, inside);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // The style's frame and margins take their share of a button before its text.
        QStyleOptionButton option;
        // Copies the button's size and state into the option; the style works out the contents
        // rectangle from it.
        option.initFrom(button);
        const QRect inside = button->style()
                                 ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                                 .marginsRemoved(QMargins(2, 0, 2, 0));
        const QRect text = metrics.boundingRect(inside, Qt::AlignCenter | Qt::TextShowMnemonic, button->text());
        control.fitProblem = FitProblem(widget, text, inside);
    }
    return control;
}

// The controls of a shown window, in the order they were made, and its tab stops.
ShownDialog InspectWindow(QWidget* window)
{
    ShownDialog shown;
    shown.caption = window->windowTitle();
    shown.size = window->size();
    QWidget* firstStop = nullptr;
    // Direct children only, so the inner widgets a combo box makes for itself are not taken for
    // controls of the dialog.
    for (QWidget* widget : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        shown.controls.push_back(InspectControl(widget));
        // The first child, in the order of creation, that Tab can reach. If there is none, the
        // loop below doesn't run and the tab order stays empty, as the dialog bar's test expects.
        if (!firstStop && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled())
            firstStop = widget;
    }
    // The focus chain is what Tab follows; it passes over what takes no focus from the keyboard.
    for (QWidget* widget = firstStop; widget;) {
        // The chain also runs through the window itself and through inner widgets, so each link is
        // tested before it is recorded.
        if (widget->parentWidget() == window && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled())
            shown.tabOrder << Description(widget);
        widget = widget->nextInFocusChain();
        // The focus chain is a ring, so coming back to the first stop ends the walk. The limit on
        // recorded stops is a second way out should the walk not return there.
        if (widget == firstStop || shown.tabOrder.size() > 64)
            break;
    }
    return shown;
}

// How a template's controls are hosted: in a modal dialog, or in the band beside the toolbar.
enum class Host { Dialog, Bar };

// The dialog of that number in the current language, as the framework lays it out and shows it.
ShownDialog Show(UINT id, Host host)
{
    const DialogTemplate* dialogTemplate = Resources::FindDialog(id);
    if (!dialogTemplate) {
        // Records the failure without ASSERT, which a function returning a value can't use. The
        // default result has an invalid size, so ExpectLaidOutForAUser stops on it as well.
        ADD_FAILURE() << "no dialog " << id;
        return {};
    }
    if (host == Host::Bar) {
        QWidget bar; // as a dialog bar holds it
        dialogTemplate->CreateControls(&bar);
        // The size is set and the window shown before anything is measured; processing the pending
        // events lets Qt finish the showing and layout work first.
        bar.setFixedSize(dialogTemplate->PixelSize());
        bar.show();
        QApplication::processEvents();
        return InspectWindow(&bar);
    }
    ShownDialog shown;
    // The driver has to exist before DoModal(), which doesn't return until the dialog ends. It is
    // called with the open dialog, and that is the time when the controls are visible and can be
    // measured.
    dialog_driver::ScopedDriver driver([&shown](CDialog& dialog) {
        QApplication::processEvents();
        shown = InspectWindow(dialog.Window());
        // Lets DoModal() return; without it the test would wait for a user.
        dialog.EndDialog(IDCANCEL);
    });
    CDialog dialog(*dialogTemplate);
    dialog.DoModal();
    return shown;
}

// A list one entry a line, as a failure shows it.
std::string Lines(QStringList list) { return list.join(QLatin1Char('\n')).toStdString(); }

// Used where the order in which controls are made doesn't matter. Duplicates stay in the list, so
// a control that appears twice still makes a difference.
std::string SortedLines(QStringList list)
{
    list.sort();
    return Lines(list);
}

// What any dialog owes its user: every control shown whole inside the dialog, no two drawing
// over each other, and no two sharing a mnemonic.
void ExpectLaidOutForAUser(const ShownDialog& shown)
{
    const QRect dialog(QPoint(0, 0), shown.size);
    // Stops here for an empty dialog, where the checks below would only repeat the same failure
    // for each control. An ASSERT in a helper ends the helper, not the test that called it.
    ASSERT_FALSE(dialog.isEmpty());
    QMap<QChar, QString> mnemonics;
    for (std::size_t i = 0; i < shown.controls.size(); ++i) {
        const ShownControl& a = shown.controls[i];
        const std::string name = a.what.toStdString();
        EXPECT_TRUE(a.visible) << name;
        EXPECT_TRUE(dialog.contains(a.rect)) << name << " lies outside the dialog";
        EXPECT_TRUE(a.fitProblem.isEmpty()) << a.fitProblem.toStdString();
        // Starts after the current control, so each pair is tested once and no control is tested
        // against itself.
        for (std::size_t j = i + 1; j < shown.controls.size(); ++j) {
            const ShownControl& b = shown.controls[j];
            EXPECT_FALSE(a.painted.intersects(b.painted)) << name << " and " << b.what.toStdString() << " overlap";
        }
        // "label: File Name:" gives "File Name:", because only the first separator counts. "icon"
        // has no separator and gives an empty text, so it takes no mnemonic.
        const QString text = a.what.section(QStringLiteral(": "), 1);
        // Moves on by two, past the ampersand and the character after it. In "A && &B" the pair at
        // position 2 is a literal ampersand and is skipped, the search resumes at 4, and the
        // mnemonic found is B.
        for (qsizetype at = text.indexOf(QLatin1Char('&')); at >= 0 && at + 1 < text.size();
             at = text.indexOf(QLatin1Char('&'), at + 2)) {
            if (text.at(at + 1) == QLatin1Char('&'))
                continue;
            const QChar key = text.at(at + 1).toUpper();
            EXPECT_FALSE(mnemonics.contains(key)) << name << " and " << mnemonics.value(key).toStdString()
                                                  << " both take Alt+" << QString(key).toStdString();
            mnemonics.insert(key, a.what);
        }
    }
}

QStringList Descriptions(const ShownDialog& shown)
{
    QStringList list;
    for (const ShownControl& control : shown.controls)
        list << control.what;
    return list;
}

TEST_F(ResourcesTest, AboutBoxShowsItsTextsWholeInEachLanguage)
{
    const std::tuple<LANGID, const char*, const char*, const char*, const char*> cases[] = {
        {LANG_ENGLISH_US, "About Vidmo", "Quarnel Camera Manager, Version 1.00",
         "Copyright (C) Quarnel. All rights reserved.", "OK"},
        {LANG_CHINESE_PRC, "关于Vidmo", "Quarnel摄像头管理器版本1.00", "版权所有 (C) Quarnel。保留所有权利。", "确定"},
    };
    for (const auto& [id, caption, version, copyright, ok] : cases) {
        SCOPED_TRACE(id);
        Resources::ScopedLanguage language(id);
        const ShownDialog about = Show(IDD_ABOUTBOX, Host::Dialog);
        EXPECT_EQ(about.caption, QString::fromUtf8(caption));
        // Sorted on both sides, so the test fixes which controls the box has, not the order in
        // which the template makes them.
        EXPECT_EQ(SortedLines(Descriptions(about)),
                  SortedLines({QStringLiteral("icon"), QStringLiteral("label: ") + QString::fromUtf8(version),
                               QStringLiteral("label: ") + QString::fromUtf8(copyright),
                               QStringLiteral("default button: ") + QString::fromUtf8(ok)}));
        EXPECT_EQ(Lines(about.tabOrder), Lines({QStringLiteral("default button: ") + QString::fromUtf8(ok)}));
        ExpectLaidOutForAUser(about);
    }
}

TEST_F(ResourcesTest, RawVideoDialogShowsTheSameControlsInBothLanguagesAndTabsThroughThemInOrder)
{
    // Nineteen controls, of which nine are labels that take no focus; the other ten are the tab
    // stops below. Lists and edits appear under their accessible names, so this also checks that
    // each has one.
    const QStringList controls = {"default button: OK",
                                  "button: Cancel",
                                  "label: File Name:",
                                  "button: Browse ...",
                                  "label: File Size:",
                                  "label: (Unknown)",
                                  "label: Four CC:",
                                  "list: Four CC",
                                  "label: Head:",
                                  "edit: Head",
                                  "label: Width:",
                                  "edit: Width",
                                  "label: Height:",
                                  "edit: Height",
                                  "label: Frames per Second:",
                                  "edit: Frames per Second",
                                  "label: Common Resolutions:",
                                  "list: Common Resolutions",
                                  "edit: File Name"};
    const QStringList tabs = {"default button: OK",
                              "button: Cancel",
                              "button: Browse ...",
                              "list: Four CC",
                              "edit: Head",
                              "edit: Width",
                              "edit: Height",
                              "edit: Frames per Second",
                              "list: Common Resolutions",
                              "edit: File Name"};
    for (LANGID id : kLanguages) {
        SCOPED_TRACE(id);
        Resources::ScopedLanguage language(id);
        const ShownDialog raw = Show(IDD_RAWVIDEO, Host::Dialog);
        EXPECT_EQ(raw.caption, QStringLiteral("Raw Video File"));
        EXPECT_EQ(SortedLines(Descriptions(raw)), SortedLines(controls));
        // Not sorted: here the order is the thing under test.
        EXPECT_EQ(Lines(raw.tabOrder), Lines(tabs));
        ExpectLaidOutForAUser(raw);
    }
}

TEST_F(ResourcesTest, DialogBarShowsItsMessageWholeInBothLanguages)
{
    for (LANGID id : kLanguages) {
        SCOPED_TRACE(id);
        Resources::ScopedLanguage language(id);
        // The bar's template is hosted in a plain widget rather than run as a modal dialog. It
        // holds a single label, so there is nothing for Tab to visit.
        const ShownDialog bar = Show(IDD_DIALOGBAR, Host::Bar);
        EXPECT_EQ(Lines(Descriptions(bar)), "label: Share a quick message");
        EXPECT_TRUE(bar.tabOrder.isEmpty());
        ExpectLaidOutForAUser(bar);
    }
}

// The installed file type must be the one the document string names.
TEST_F(ResourcesTest, DesktopFilesDeclareTheDocumentType)
{
    // The source tree: as the test runner names it, else two folders above this file.
    QString source = qEnvironmentVariable("VIDMO_SOURCE_DIR");
    if (source.isEmpty())
        source = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../.."));
    const QStringList fields = Resources::LoadString(IDR_MAINFRAME).split(QLatin1Char('\n'));
    // Fatal, since fields 3 and 4 are read below: the file type's filter text and its extension.
    ASSERT_EQ(fields.size(), 7);

    QFile mime(source + QStringLiteral("/app/desktop/vidmo-mime.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&mime);
    QString type, comment, glob;
    while (!xml.atEnd()) {
        // Only start tags matter here. Should an element occur more than once, the last one read
        // is the one kept.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("mime-type"))
            type = xml.attributes().value(QStringLiteral("type")).toString();
        else if (xml.name() == QLatin1String("comment"))
            comment = xml.readElementText();
        else if (xml.name() == QLatin1String("glob"))
            glob = xml.attributes().value(QStringLiteral("pattern")).toString();
    }
    // Checked after the loop because atEnd() also becomes true on a parse error; without this, a
    // damaged file would show up only as odd or empty values.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(type, QStringLiteral("application/x-vidmo-document"));
    // The extension field ".cam" with a star in front gives the pattern "*.cam".
    EXPECT_EQ(QStringLiteral("*") + fields[4], glob);
    // The " (" after the comment makes it match the whole name: for "Camera Manager Files (*.cam)"
    // it has to be "Camera Manager Files", and a shorter beginning fails.
    EXPECT_TRUE(fields[3].startsWith(comment + QStringLiteral(" ("))) << comment.toStdString();

    // A desktop entry is close enough to an INI file for QSettings to read it. A missing file
    // raises no error here but gives empty values, which the comparisons below then reject.
    QSettings entry(source + QStringLiteral("/app/desktop/vidmo.desktop"), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    EXPECT_EQ(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("vidmo %f"));
    EXPECT_TRUE(entry.value(QStringLiteral("MimeType")).toString().contains(type));
}

} // namespace
