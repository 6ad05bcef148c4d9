// The Raw Video File dialog: profile defaults, UDP names and ports, Browse, presets, ranges, OK and Cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platform/framework/FileDialog.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/ProfileStore.h"
#include "simulator/RawVideoDlg.h"
#include "simulator/RawVideoDlgTemplate.h"
#include "tests/fakes/MessageBoxRecorder.h"

namespace {
// The section that the helpers below read and write directly. It has to be the one the dialog
// itself uses, otherwise NothingStored would look in an unused place and report success whatever
// OK had written.
const QString kSection = QStringLiteral("RawVideoDlg");
const QString kPortMessage = QStringLiteral("Port range need to be within 1-65535");
const QString kFileMessage = QStringLiteral("Need to select a valid file");

// Keeps the tests independent of each other: the dialog loads its starting values from the profile
// and a successful OK writes them back, so a value left by one test would change the defaults the
// next one expects. gtest builds a new fixture for each test and each parameter, so the recorded
// messages start empty too.
class RawVideoDlgTest : public ::testing::Test {
protected:
    // Removed before the test as well as after it, since a run that was cut short never reaches
    // TearDown and would leave its values behind.
    void SetUp() override { QFile::remove(profile_store::FilePath()); }
    void TearDown() override { QFile::remove(profile_store::FilePath()); }

    // Gives a file of an exact length without writing any content: ftruncate extends the new file,
    // and on file systems with sparse files even 5,000,000,000 bytes take almost no space. Since
    // ftruncate also sets the length of a file that already exists, the same name may be made
    // twice in one test.
    QString MakeFile(const QString& name, qint64 size)
    {
        const QString path = m_dir.filePath(name);
        const int fd = ::open(path.toLocal8Bit().constData(), O_CREAT | O_WRONLY, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
        return path;
    }
    static bool Stored(const QString& key)
    {
        return profile_store::GetString(kSection, key, QStringLiteral("<none>")) != QStringLiteral("<none>");
    }
    // The fallback is a number that no test expects, so a key that was never written fails the
    // comparison instead of matching by chance.
    static int StoredInt(const QString& key) { return profile_store::GetInt(kSection, key, -12345); }
    static QString StoredText(const QString& key)
    {
        return profile_store::GetString(kSection, key, QStringLiteral("<none>"));
    }
    // One key found is enough to fail. The list is fixed, so a key newly written by the dialog
    // must be added here or a stray write of it would go unnoticed.
    static bool NothingStored()
    {
        for (const char* key : {"FourCC", "Fps", "Head", "Height", "Width", "Name", "Size"})
            if (Stored(QString::fromLatin1(key)))
                return false;
        return true;
    }

    QTemporaryDir m_dir;
    MessageBoxRecorder m_boxes;
};

// Construction leaves the fields blank and OnInitDialog fills them, so both states are checked.
// The placeholder shown as the file name is neither a UDP name nor an existing file, which is why
// OK on an untouched dialog ends in the file message.
TEST_F(RawVideoDlgTest, AnEmptyProfileOpensWithTheDefaultsAndOkAsksForAFile)
{
    CRawVideoDlg dlg;
    EXPECT_EQ(dlg.m_nFps, 0);
    EXPECT_TRUE(dlg.m_strFileName.isEmpty());
    EXPECT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.m_nFourCCIndex, 0);
    EXPECT_EQ(dlg.m_nFps, 15);
    EXPECT_EQ(dlg.m_nHead, 0);
    EXPECT_EQ(dlg.m_nWidth, 320);
    EXPECT_EQ(dlg.m_nHeight, 240);
    // No preset is selected although 320x240 at 15 equals row 1 of the preset table: the index is
    // not worked out from the numbers.
    EXPECT_EQ(dlg.m_nPresetIndex, -1);
    EXPECT_EQ(dlg.m_strFileName, QStringLiteral("(Not Selected yet)"));
    EXPECT_EQ(dlg.m_strSizeText, QStringLiteral("(Unknown)"));
    dlg.OnOkButton();
    EXPECT_EQ(m_boxes.Texts(), std::vector<QString>{kFileMessage});
    // Result stays at -1 until the dialog closes, so this shows that the refused OK left it open.
    EXPECT_EQ(dlg.Result(), -1);
    EXPECT_TRUE(NothingStored());
}

struct NameCase {
    const char* name;
    // The number as parsed, even when out of range: "udp:65536" keeps 65536 and is refused only at
    // OK. A name without a usable number gives 0.
    int port;
    bool udp;
    bool accepted; // with no file of that name
};

class PortTableTest : public RawVideoDlgTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PortTableTest, TheNameGivesThePortTheSizeTextAndWhetherOkCloses)
{
    const NameCase c = GetParam();
    CRawVideoDlg dlg;
    dlg.OnInitDialog();
    // Set after OnInitDialog, which loads the name from the profile and would overwrite an earlier
    // assignment.
    dlg.m_strFileName = QString::fromUtf8(c.name);
    // Called by hand because no window exists here to signal the edit. It works out both the port
    // and the size text from m_strFileName.
    dlg.OnFileNameChange();
    EXPECT_EQ(dlg.IsUdpName(), c.udp);
    EXPECT_EQ(dlg.m_nPort, c.port);
    EXPECT_EQ(dlg.m_strSizeText,
              c.udp ? QStringLiteral("Get data from UDP stream, port:%1").arg(c.port) : QStringLiteral("(Unknown)"));
    dlg.OnOkButton();
    if (c.accepted) {
        EXPECT_TRUE(m_boxes.Texts().empty());
        EXPECT_EQ(dlg.Result(), IDOK);
        EXPECT_EQ(dlg.Settings().port, c.port);
        EXPECT_EQ(StoredText(QStringLiteral("Name")), QString::fromUtf8(c.name));
    } else {
        // The kind of name decides the message: a UDP name can fail only by its port, any other
        // name by its missing file.
        EXPECT_EQ(m_boxes.Texts(), std::vector<QString>{c.udp ? kPortMessage : kFileMessage});
        EXPECT_EQ(dlg.Result(), -1);
        EXPECT_TRUE(NothingStored());
    }
}

// The prefix is "udp:" in any letter case; "udpx:1" and "ud" lack it and are treated as file
// names. After it a space or a sign may come before the digits, and reading stops at the first
// other character, so "udp:80x" gives 80 and "udp:abc" gives 0. OK then takes 1 to 65535, with
// both ends and their neighbours 0 and 65536 in the table.
INSTANTIATE_TEST_SUITE_P(Names, PortTableTest,
                         ::testing::Values(NameCase{"UDP:6000", 6000, true, true}, NameCase{"udp:", 0, true, false},
                                           NameCase{"udp:0", 0, true, false}, NameCase{"udp:65536", 65536, true, false},
                                           NameCase{"udp:-1", -1, true, false}, NameCase{"udp:abc", 0, true, false},
                                           NameCase{"udp:65535", 65535, true, true}, NameCase{"udp:1", 1, true, true},
                                           NameCase{"udp:80x", 80, true, true}, NameCase{"uDp: 5000", 5000, true, true},
                                           NameCase{"udp:+7", 7, true, true}, NameCase{"udpx:1", 0, false, false},
                                           NameCase{"ud", 0, false, false}, NameCase{"", 0, false, false},
                                           // Too big for 32 bits, also where a wrap would land in range (2^32 + 1).
                                           NameCase{"udp:99999999999", 0, true, false},
                                           NameCase{"udp:4294967297", 0, true, false}));

TEST_F(RawVideoDlgTest, BrowseAfterAUdpNameGivesFileModeWithTheFileSize)
{
    const QString path = MakeFile(QStringLiteral("clip.yuv"), 38016 * 3);
    std::vector<QString> filters;
    // Takes the place of the user in the file dialog: the callback sees the dialog as OnBrowse set
    // it up, and the path it returns is the one chosen. It stays in force as long as the chooser
    // object lives.
    file_dialog::ScopedChooser chooser([&](const CFileDialog& d) -> std::optional<QString> {
        EXPECT_TRUE(d.IsOpenDialog());
        EXPECT_EQ(d.DefaultExtension(), QStringLiteral("*.*"));
        // "udp:5000" names no file, so nothing is proposed.
        EXPECT_TRUE(d.InitialFileName().isEmpty());
        // Only these two flags are compared; others may be set without failing the test.
        EXPECT_EQ(d.Flags() & (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST), OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
        filters.push_back(d.Filter());
        return path;
    });
    CRawVideoDlg dlg;
    dlg.OnInitDialog();
    dlg.m_strFileName = QStringLiteral("udp:5000");
    dlg.OnFileNameChange();
    EXPECT_EQ(dlg.m_nPort, 5000);
    dlg.OnBrowse();
    EXPECT_EQ(filters, std::vector<QString>{QStringLiteral("All files (*.*)|*.*|YUV4MPEG2 video (*.y4m)|*.y4m|"
                                                           "RTP session descriptions (*.sdp)|*.sdp|")});
    EXPECT_EQ(dlg.m_strFileName, path);
    // Port 0 is what marks file mode in the settings. Without this reset the chosen file would be
    // handed on together with the old port 5000.
    EXPECT_EQ(dlg.m_nPort, 0);
    // Three times 38016 bytes.
    EXPECT_EQ(dlg.m_strSizeText, QStringLiteral("114048 bytes"));
    dlg.OnOkButton();
    EXPECT_EQ(dlg.Result(), IDOK);
    EXPECT_EQ(dlg.Settings().port, 0);
    EXPECT_EQ(dlg.Settings().fileName, path);
}

TEST_F(RawVideoDlgTest, BrowseStartsAtTheCurrentFilesFolderElseTheLastOneUsed)
{
    const QString path = MakeFile(QStringLiteral("clip.yuv"), 38016);
    const QString folder = QFileInfo(path).absolutePath();
    // QTemporaryDir creates its folder beneath this one, so the two paths differ and the test can
    // tell which was used.
    const QString last = QDir::tempPath();
    profile_store::WriteString(QLatin1String(file_dialog::kSection), QLatin1String(file_dialog::kLastFolderKey), last);
    struct Case {
        QString current;
        QString startFolder;
        QString proposed;
    };
    // The rule in order: an existing file gives its folder and is proposed itself; a missing file
    // in an existing folder gives only the folder; a name with no existing folder falls back to
    // the last folder used.
    const Case cases[] = {
        {path, folder, path},
        // A name whose file went still says where it was.
        {folder + QStringLiteral("/gone.yuv"), folder, QString()},
        {QStringLiteral("udp:5000"), last, QString()},
        {QStringLiteral("/no/such/folder/clip.yuv"), last, QString()},
    };
    for (const Case& c : cases) {
        // The marker shows whether the chooser ran at all. An empty proposal alone would not,
        // since three of the four cases expect one.
        QString startFolder = QStringLiteral("<not asked>");
        QString proposed;
        file_dialog::ScopedChooser chooser([&](const CFileDialog& d) -> std::optional<QString> {
            startFolder = d.StartFolder();
            proposed = d.InitialFileName();
            return std::nullopt;
        });
        CRawVideoDlg dlg;
        dlg.OnInitDialog();
        dlg.m_strFileName = c.current;
        dlg.OnBrowse();
        EXPECT_EQ(startFolder, c.startFolder) << c.current.toStdString();
        EXPECT_EQ(proposed, c.proposed) << c.current.toStdString();
    }
}

TEST_F(RawVideoDlgTest, CancellingBrowseChangesNothing)
{
    file_dialog::ScopedChooser chooser([](const CFileDialog&) { return std::optional<QString>(); });
    CRawVideoDlg dlg;
    dlg.OnInitDialog();
    dlg.m_strFileName = QStringLiteral("udp:5000");
    dlg.OnFileNameChange();
    dlg.OnBrowse();
    EXPECT_EQ(dlg.m_strFileName, QStringLiteral("udp:5000"));
    EXPECT_EQ(dlg.m_nPort, 5000);
}

// Loading shows the stored texts without parsing the name, so the port is still 0 when the dialog
// opens. OK has to work it out itself, or a stored UDP name would be passed on as file mode.
TEST_F(RawVideoDlgTest, AStoredUdpNameGetsItsPortAtOk)
{
    profile_store::WriteString(kSection, QStringLiteral("Name"), QStringLiteral("udp:5000"));
    profile_store::WriteString(kSection, QStringLiteral("Size"), QStringLiteral("stale text"));
    CRawVideoDlg dlg;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_nPort, 0);
    EXPECT_EQ(dlg.m_strSizeText, QStringLiteral("stale text")); // shown as stored
    dlg.OnOkButton();
    EXPECT_EQ(dlg.Result(), IDOK);
    EXPECT_EQ(dlg.Settings().port, 5000);
}

TEST_F(RawVideoDlgTest, APresetSetsWidthHeightAndRateOnly)
{
    const struct {
        int row, width, height, fps;
    } rows[] = {{0, 176, 144, 15}, {1, 320, 240, 15}, {2, 352, 240, 30}, {3, 352, 288, 25}, {4, 640, 480, 30},
                {5, 704, 480, 30}, {6, 704, 576, 25}, {7, 720, 480, 30}, {8, 720, 576, 25}};
    // A new dialog for each row, so that a value set by the previous preset cannot make the next
    // row pass.
    for (const auto& r : rows) {
        CRawVideoDlg dlg;
        dlg.OnInitDialog();
        // Differs from the default 0, so a preset that reset the head would be noticed.
        dlg.m_nHead = 12;
        dlg.m_nPresetIndex = r.row;
        dlg.OnResolutionChange();
        EXPECT_EQ(dlg.m_nWidth, r.width) << r.row;
        EXPECT_EQ(dlg.m_nHeight, r.height) << r.row;
        EXPECT_EQ(dlg.m_nFps, r.fps) << r.row;
        EXPECT_EQ(dlg.m_nHead, 12);
        EXPECT_EQ(dlg.m_nPresetIndex, r.row);
    }
}

struct RangeCase {
    const char* field;
    int value;
    bool accepted;
};

class RangeTest : public RawVideoDlgTest, public ::testing::WithParamInterface<RangeCase> {};

// The other numbers keep their defaults, which are all in range, so a refusal can only come from
// the field under test.
TEST_P(RangeTest, OkChecksEveryNumberAgainstItsRange)
{
    const RangeCase c = GetParam();
    CRawVideoDlg dlg;
    dlg.OnInitDialog();
    // The name must pass for the ranges to decide the result. OK asks only that the file exists:
    // 100 bytes are far less than one 320x240 frame, and the accepted cases still close.
    dlg.m_strFileName = MakeFile(QStringLiteral("frames.raw"), 100);
    const std::string field = c.field;
    // A reference to the dialog's own member, so the assignment below changes the dialog. Any
    // field name other than the first three selects the head.
    int& target = field == "width"    ? dlg.m_nWidth
                  : field == "height" ? dlg.m_nHeight
                  : field == "fps"    ? dlg.m_nFps
                                      : dlg.m_nHead;
    target = c.value;
    dlg.OnOkButton();
    EXPECT_EQ(dlg.Result(), c.accepted ? IDOK : -1);
    EXPECT_EQ(m_boxes.Texts().size(), c.accepted ? 0u : 1u);
    EXPECT_EQ(NothingStored(), !c.accepted);
    if (c.accepted) {
        const char* key = field == "width" ? "Width" : field == "height" ? "Height" : field == "fps" ? "Fps" : "Head";
        EXPECT_EQ(StoredInt(QString::fromLatin1(key)), c.value);
    }
}

// The accepted edges are width 1 to 1080, height up to 1920, rate 1 to 30 and head up to 10000;
// the refused cases lie one step outside.
INSTANTIATE_TEST_SUITE_P(Edges, RangeTest,
                         ::testing::Values(RangeCase{"width", 1080, true}, RangeCase{"height", 1920, true},
                                           RangeCase{"width", 1, true}, RangeCase{"fps", 30, true},
                                           RangeCase{"fps", 1, true}, RangeCase{"head", 10000, true},
                                           RangeCase{"width", 1081, false}, RangeCase{"height", 1921, false},
                                           RangeCase{"width", 0, false}, RangeCase{"fps", 0, false},
                                           RangeCase{"fps", 31, false}, RangeCase{"head", -1, false},
                                           RangeCase{"head", 10001, false}));

// The size is above 2^32 = 4294967296, so a count cut to 32 bits would show 705032704 instead.
TEST_F(RawVideoDlgTest, AFileBeyondFourGigabytesShowsItsWholeSize)
{
    CRawVideoDlg dlg;
    dlg.OnInitDialog();
    dlg.m_strFileName = MakeFile(QStringLiteral("huge.raw"), 5'000'000'000LL);
    dlg.OnFileNameChange();
    EXPECT_EQ(dlg.m_strSizeText, QStringLiteral("5000000000 bytes"));
}

// The settings carry the list text, not a bare four-letter code. Code that needs the code takes
// the first four characters, "IYUV" from "IYUV(I420)".
TEST_F(RawVideoDlgTest, OkHandsOnTheFourCCItemTextWhole)
{
    const struct {
        int index;
        const char* text;
    } items[] = {{0, "YV12"}, {1, "IYUV(I420)"}, {2, "Y800(Y8/GREY)"}, {3, "YUY2"}};
    const QString file = MakeFile(QStringLiteral("f.raw"), 10);
    for (const auto& item : items) {
        CRawVideoDlg dlg;
        dlg.OnInitDialog();
        dlg.m_strFileName = file;
        dlg.m_nFourCCIndex = item.index;
        dlg.OnOkButton();
        EXPECT_EQ(dlg.Settings().fourCC, QString::fromLatin1(item.text));
        EXPECT_EQ(StoredInt(QStringLiteral("FourCC")), item.index);
    }
}

// The list has the indexes 0 to 3, so 7 and -1 lie on either side of it. OK replaces such an index
// with 0 and also stores that 0, so the bad value does not come back at the next opening.
TEST_F(RawVideoDlgTest, AStoredFourCCOutsideTheListGivesTheFirstItem)
{
    for (const int stored : {7, -1}) {
        profile_store::WriteInt(kSection, QStringLiteral("FourCC"), stored);
        profile_store::WriteString(kSection, QStringLiteral("Name"), MakeFile(QStringLiteral("g.raw"), 10));
        CRawVideoDlg dlg;
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.m_nFourCCIndex, stored); // shown as stored: nothing selected
        dlg.OnOkButton();
        EXPECT_EQ(dlg.Result(), IDOK);
        EXPECT_EQ(dlg.Settings().fourCC, QStringLiteral("YV12"));
        EXPECT_EQ(StoredInt(QStringLiteral("FourCC")), 0);
    }
}

TEST_F(RawVideoDlgTest, BothLanguagesHoldTheSameDialog)
{
    const DialogTemplate english = RawVideoDlgTemplate(1033);
    const DialogTemplate chinese = RawVideoDlgTemplate(2052);
    EXPECT_EQ(english.language, 1033);
    EXPECT_EQ(chinese.language, 2052);
    EXPECT_EQ(english.caption, QStringLiteral("Raw Video File"));
    EXPECT_EQ(english.size, QSize(316, 184));
    // ASSERT rather than EXPECT, because the loop below indexes both lists and would run past the
    // end of a shorter one.
    ASSERT_EQ(english.controls.size(), chinese.controls.size());
    // Controls are matched by position, since IDC_STATIC repeats for the labels. Reordering the
    // template means reordering this list as well.
    const int ids[] = {IDOK,       IDCANCEL, IDC_STATIC, 1009, IDC_STATIC, 1008, IDC_STATIC, 1002, IDC_STATIC, 1003,
                       IDC_STATIC, 1004,     IDC_STATIC, 1005, IDC_STATIC, 1006, IDC_STATIC, 1010, 1007};
    ASSERT_EQ(english.controls.size(), std::size(ids));
    for (std::size_t i = 0; i < english.controls.size(); ++i) {
        EXPECT_EQ(english.controls[i].id, ids[i]);
        EXPECT_EQ(english.controls[i].text, chinese.controls[i].text);
        EXPECT_EQ(english.controls[i].rect, chinese.controls[i].rect);
        EXPECT_EQ(english.controls[i].items, chinese.controls[i].items);
    }
}

// Through the real controls.
QLineEdit* Edit(CDialog& d, int id) { return qobject_cast<QLineEdit*>(d.GetDlgItem(id)); }
// A control of another type gives null from qobject_cast, and callers use the result unchecked, so
// changing a control's class in the template crashes these tests instead of failing an
// expectation.
QComboBox* List(CDialog& d, int id) { return qobject_cast<QComboBox*>(d.GetDlgItem(id)); }
QString Label(CDialog& d, int id) { return qobject_cast<QLabel*>(d.GetDlgItem(id))->text(); }

TEST_F(RawVideoDlgTest, ThroughTheControlsAUdpNameAndAPresetAreAcceptedAndStored)
{
    CRawVideoDlg dlg;
    // The callback runs while DoModal has the dialog open, so it must be installed before that
    // call. It works on the real widgets, whose signals reach the dialog's handlers.
    dialog_driver::ScopedDriver driver([this](CDialog& d) {
        EXPECT_EQ(List(d, IDC_FOURCC)->currentIndex(), 0);
        EXPECT_EQ(List(d, IDC_RESOLUTION)->currentIndex(), -1);
        EXPECT_EQ(Edit(d, IDC_FPS)->text(), QStringLiteral("15"));
        EXPECT_EQ(Edit(d, IDC_WIDTH)->text(), QStringLiteral("320"));
        EXPECT_EQ(Edit(d, IDC_FILENAME)->text(), QStringLiteral("(Not Selected yet)"));
        EXPECT_EQ(Label(d, IDC_FILESIZE), QStringLiteral("(Unknown)"));
        EXPECT_EQ(d.Window()->focusWidget(), d.GetDlgItem(IDOK));
        // Screen readers name each field after its label.
        EXPECT_EQ(d.GetDlgItem(IDC_FILENAME)->accessibleName(), QStringLiteral("File Name"));
        EXPECT_EQ(d.GetDlgItem(IDC_FOURCC)->accessibleName(), QStringLiteral("Four CC"));
        EXPECT_EQ(d.GetDlgItem(IDC_HEAD)->accessibleName(), QStringLiteral("Head"));
        EXPECT_EQ(d.GetDlgItem(IDC_WIDTH)->accessibleName(), QStringLiteral("Width"));
        EXPECT_EQ(d.GetDlgItem(IDC_HEIGHT)->accessibleName(), QStringLiteral("Height"));
        EXPECT_EQ(d.GetDlgItem(IDC_FPS)->accessibleName(), QStringLiteral("Frames per Second"));
        EXPECT_EQ(d.GetDlgItem(IDC_RESOLUTION)->accessibleName(), QStringLiteral("Common Resolutions"));
        // setText raises the change signal at once, so the size label is already up to date on the
        // next line.
        Edit(d, IDC_FILENAME)->setText(QStringLiteral("UDP:6000"));
        EXPECT_EQ(Label(d, IDC_FILESIZE), QStringLiteral("Get data from UDP stream, port:6000"));
        List(d, IDC_FOURCC)->setCurrentIndex(2);
        List(d, IDC_RESOLUTION)->setCurrentIndex(8);
        EXPECT_EQ(Edit(d, IDC_WIDTH)->text(), QStringLiteral("720"));
        EXPECT_EQ(Edit(d, IDC_HEIGHT)->text(), QStringLiteral("576"));
        EXPECT_EQ(Edit(d, IDC_FPS)->text(), QStringLiteral("25"));
        EXPECT_EQ(List(d, IDC_RESOLUTION)->currentIndex(), 8);
        qobject_cast<QPushButton*>(d.GetDlgItem(IDOK))->click();
        EXPECT_TRUE(m_boxes.Texts().empty());
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    const RawVideoSettings s = dlg.Settings();
    EXPECT_EQ(s.port, 6000);
    EXPECT_EQ(s.fourCC, QStringLiteral("Y800(Y8/GREY)"));
    EXPECT_EQ(s.width, 720);
    EXPECT_EQ(s.height, 576);
    EXPECT_EQ(s.fps, 25);
    EXPECT_EQ(StoredInt(QStringLiteral("FourCC")), 2);
    EXPECT_EQ(StoredInt(QStringLiteral("Width")), 720);
    EXPECT_EQ(StoredText(QStringLiteral("Name")), QStringLiteral("UDP:6000"));
    EXPECT_EQ(StoredText(QStringLiteral("Size")), QStringLiteral("Get data from UDP stream, port:6000"));
}

TEST_F(RawVideoDlgTest, ThroughTheControlsCancelAndARefusedOkStoreNothing)
{
    CRawVideoDlg dlg;
    dialog_driver::ScopedDriver driver([this](CDialog& d) {
        Edit(d, IDC_FILENAME)->setText(QStringLiteral("udp:7000"));
        // One above the width limit, with a valid UDP name, so the width is the only reason for
        // refusal and the focus moves to its field.
        Edit(d, IDC_WIDTH)->setText(QStringLiteral("1081"));
        qobject_cast<QPushButton*>(d.GetDlgItem(IDOK))->click();
        EXPECT_EQ(m_boxes.Texts().size(), 1u);
        EXPECT_EQ(d.Window()->focusWidget(), d.GetDlgItem(IDC_WIDTH));
        EXPECT_EQ(d.Result(), -1); // still open
        qobject_cast<QPushButton*>(d.GetDlgItem(IDCANCEL))->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(NothingStored());
}

TEST_F(RawVideoDlgTest, ABadRateIsReportedAtEachNameChangeAndTheSizeUsesTheLastNameRead)
{
    CRawVideoDlg dlg;
    dialog_driver::ScopedDriver driver([this](CDialog& d) {
        // Text that is not a number. The message comes when the name change below makes the dialog
        // read its controls: reading stops at the rate, before the new name has reached
        // m_strFileName.
        Edit(d, IDC_FPS)->setText(QStringLiteral("fast"));
        Edit(d, IDC_FILENAME)->setText(QStringLiteral("udp:6000"));
        EXPECT_EQ(m_boxes.Texts().size(), 1u);
        EXPECT_EQ(Edit(d, IDC_FPS)->text(), QStringLiteral("15"));      // the last valid value again
        EXPECT_EQ(Label(d, IDC_FILESIZE), QStringLiteral("(Unknown)")); // the name was not read
        // With a valid rate the next change reads all the way to the name, and the message count
        // stays at 1.
        Edit(d, IDC_FPS)->setText(QStringLiteral("20"));
        Edit(d, IDC_FILENAME)->setText(QStringLiteral("udp:6001"));
        EXPECT_EQ(m_boxes.Texts().size(), 1u);
        EXPECT_EQ(Label(d, IDC_FILESIZE), QStringLiteral("Get data from UDP stream, port:6001"));
    });
    // The callback clicks no button; a dialog left open when it returns ends as cancelled.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
} // namespace
