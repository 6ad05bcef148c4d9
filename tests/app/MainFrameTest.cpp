// The application shell: start-up, the main window's bars and panes, the standard commands, files.
#include "app/MainFrm.h"
#include "app/VidmoApp.h"
#include "app/resources/VidmoResources.h"
#include "app/resources/ids/Resource.h"
#include "catalogue/ManagerView.h"
#include "catalogue/VidmoDoc.h"
#include "liveview/CameraView.h"
#include "platform/framework/CmdUI.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/FileDialog.h"
#include "platform/framework/KeyLockState.h"
#include "platform/framework/Menu.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/ProfileStore.h"
#include "platform/framework/RecentFileList.h"
#include "platform/framework/Resources.h"
#include "simulator/RawVideoDlgTemplate.h"
#include "tests/fakes/FakeDeviceSearch.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {
// Runs the application shell over a fake search that finds one device, "Test Camera", and drives
// it by command IDs with scripted answers to its dialogs. SetUp only constructs the application;
// each test calls Start, with command-line arguments if it needs them, and then reaches the frame,
// the document and the tree through m_app. Start keeps the messages shown while it runs, so a test
// that expects later ones installs its own handler. The reference count of the device's filter
// shows whether records were released.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallVidmoResources();
        m_script.devices.resize(1);
        m_script.devices[0].name = L"Test Camera";
        m_search = std::make_unique<fake_devices::ScopedDeviceSearch>(m_script);
        m_app = std::make_unique<CVidmoApp>();
        ASSERT_TRUE(AfxWinInit());
        m_app->m_lpCmdLine.clear();
    }
    void TearDown() override
    {
        // The application is destroyed while the scripted search is still installed, and the
        // resources are cleared last.
        m_app.reset();
        m_search.reset();
        Resources::Clear();
    }

    // Starts the application; the messages it shows are kept in m_messages.
    BOOL Start(const QStringList& arguments = {})
    {
        m_app->m_lpCmdLine = arguments;
        // The handler lives only as long as this call: boxes shown after InitInstance has returned
        // do not reach m_messages.
        message_box::ScopedHandler boxes([this](const QString&, const QString& text, unsigned) {
            m_messages << text;
            return IDOK;
        });
        return m_app->InitInstance();
    }
    CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(m_app->m_pMainWnd); }
    CVidmoDoc* Doc() { return dynamic_cast<CVidmoDoc*>(Frame()->GetActiveDocument()); }
    CTreeCtrl& Tree() { return Doc()->GetManagerView()->GetTreeCtrl(); }
    bool Enabled(UINT id)
    {
        // A new CCmdUI asks the command's handlers directly, so the answer does not depend on an
        // idle update of the bars. With TRUE, a command that finds no handler comes back disabled.
        CCmdUI state(id);
        state.DoUpdate(Frame(), TRUE);
        return state.IsEnabled();
    }
    int Check(UINT id)
    {
        CCmdUI state(id);
        state.DoUpdate(Frame(), TRUE);
        return state.GetCheck();
    }

    fake_devices::Script m_script;
    std::unique_ptr<fake_devices::ScopedDeviceSearch> m_search;
    std::unique_ptr<CVidmoApp> m_app;
    QStringList m_messages;
};

TEST_F(MainFrameTest, StartsWithTheCaptionTheBandsTheStatusBarAndTheSplitTree)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_messages.isEmpty());
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWindowText(), "Untitled - Quarnel Camera Manager");
    EXPECT_TRUE(frame->IsWindowVisible());

    auto* window = static_cast<QMainWindow*>(frame->GetSafeHwnd());
    QStringList popups;
    for (QAction* action : window->menuBar()->actions())
        popups << action->text();
    EXPECT_EQ(popups, (QStringList{"&File", "&Edit", "&View", "&Help"}));

    EXPECT_EQ(frame->GetReBar().GetBandCount(), 2);
    EXPECT_EQ(frame->GetToolBar().GetCount(), 10);
    // ID 0 is a separator, as in MFC toolbars, and separators count among the ten items.
    EXPECT_EQ(frame->GetToolBar().GetItemID(3), 0u);
    const QList<QLabel*> labels = frame->GetDialogBar().GetSafeHwnd()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), "Share a quick message");

    CStatusBar& status = frame->GetStatusBar();
    // A fatal check, because the panes are read by index below. The order of the indicators, caps,
    // num, scroll, is the one the lock indicator test relies on.
    ASSERT_EQ(status.GetCount(), 4);
    EXPECT_EQ(status.GetPaneText(0), "Ready");
    EXPECT_EQ(status.GetItemID(1), ID_INDICATOR_CAPS);
    EXPECT_EQ(status.GetItemID(2), ID_INDICATOR_NUM);
    EXPECT_EQ(status.GetItemID(3), ID_INDICATOR_SCRL);

    CSplitterWnd& splitter = frame->GetSplitterWnd();
    EXPECT_EQ(splitter.GetRowCount(), 1);
    EXPECT_EQ(splitter.GetColumnCount(), 2);
    auto* tree = dynamic_cast<CManagerView*>(splitter.GetPane(0, 0));
    ASSERT_NE(tree, nullptr);
    EXPECT_NE(dynamic_cast<CCameraView*>(splitter.GetPane(0, 1)), nullptr);
    // The document's manager view must be the very object in the left pane, and it is active from
    // the start; the pane switching test begins from there.
    EXPECT_EQ(Doc()->GetManagerView(), tree);
    EXPECT_EQ(frame->GetActiveView(), tree);
    // Layout is carried out through events, so the pane sizes are read only after these have run.
    QApplication::processEvents();
    ASSERT_EQ(splitter.GetPaneSizes().size(), 2u);
    EXPECT_EQ(splitter.GetPaneSizes()[0], 200);

    // Seven fixed entries plus the one scripted device, which stands first under the root.
    EXPECT_EQ(Tree().GetCount(), 8u);
    EXPECT_EQ(Tree().GetItemText(Tree().GetChildItem(Tree().GetRootItem())), "Test Camera");
}

TEST_F(MainFrameTest, CommandsWithoutHandlersShowDisabledAndDoNothing)
{
    ASSERT_TRUE(Start());
    for (UINT id : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_FILE_PRINT}) {
        EXPECT_FALSE(Enabled(id)) << id;
        // ExecuteCommand returns false when nothing handled the command, so a disabled command
        // cannot be run by its ID either.
        EXPECT_FALSE(Frame()->ExecuteCommand(id)) << id;
    }
    for (UINT id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_APP_EXIT, ID_APP_ABOUT,
                    ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_NEXT_PANE, ID_PREV_PANE})
        EXPECT_TRUE(Enabled(id)) << id;
    // Enabled asks the handlers directly, but the toolbar buttons show the answer only after an
    // idle update.
    Frame()->OnIdleUpdateCmdUI();
    EXPECT_FALSE(Frame()->GetToolBar().GetButton(ID_EDIT_CUT)->isEnabled());
    EXPECT_FALSE(Frame()->GetToolBar().GetButton(ID_FILE_PRINT)->isEnabled());
    EXPECT_TRUE(Frame()->GetToolBar().GetButton(ID_FILE_NEW)->isEnabled());
    EXPECT_EQ(Frame()->GetToolBar().GetButton(ID_FILE_NEW)->toolTip(), Resources::ToolTip(ID_FILE_NEW));
}

TEST_F(MainFrameTest, ToolbarAndStatusBarToggleWithACheckMark)
{
    ASSERT_TRUE(Start());
    for (UINT id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
        QWidget* bar = id == ID_VIEW_TOOLBAR ? Frame()->GetToolBar().GetSafeHwnd()
                                             : Frame()->GetStatusBar().GetSafeHwnd();
        EXPECT_EQ(Check(id), 1) << id;
        ASSERT_TRUE(Frame()->ExecuteCommand(id));
        // isHidden tells whether the bar itself was hidden, whatever the state of its parents. The
        // command runs twice, so each bar is shown again when its round ends.
        EXPECT_TRUE(bar->isHidden());
        EXPECT_EQ(Check(id), 0) << id;
        ASSERT_TRUE(Frame()->ExecuteCommand(id));
        EXPECT_FALSE(bar->isHidden());
        EXPECT_EQ(Check(id), 1) << id;
    }
}

TEST_F(MainFrameTest, NextAndPreviousPaneMoveBetweenTheTreeAndTheCameraView)
{
    ASSERT_TRUE(Start());
    CWnd* tree = Frame()->GetSplitterWnd().GetPane(0, 0);
    CWnd* camera = Frame()->GetSplitterWnd().GetPane(0, 1);
    // Two panes form a ring: Next goes from the tree to the camera view and then round to the
    // tree, and Previous from the tree wraps back to the camera view.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_NEXT_PANE));
    EXPECT_EQ(Frame()->GetActiveView(), camera);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_NEXT_PANE));
    EXPECT_EQ(Frame()->GetActiveView(), tree);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_PREV_PANE));
    EXPECT_EQ(Frame()->GetActiveView(), camera);
}

TEST_F(MainFrameTest, LockIndicatorsShowTheirTextWhileTheLockIsOn)
{
    ASSERT_TRUE(Start());
    // Replaces the keyboard's real lock state, so the result does not depend on the machine. Num
    // is the one lock that is off, and pane 2, its indicator, must be empty.
    key_locks::ScopedSource locks([] { return key_locks::State{true, true, false, true}; });
    Frame()->OnIdleUpdateCmdUI();
    EXPECT_EQ(Frame()->GetStatusBar().GetPaneText(1), "CAP");
    EXPECT_EQ(Frame()->GetStatusBar().GetPaneText(2), "");
    EXPECT_EQ(Frame()->GetStatusBar().GetPaneText(3), "SCRL");
}

TEST_F(MainFrameTest, NewRebuildsTheTreeAndClosingReleasesEveryRecord)
{
    ASSERT_TRUE(Start());
    // One reference is the script's own and one belongs to the tree's record. After New the count
    // must be 2 again: 3 would mean that the old record was kept, 1 that the new tree holds none.
    // Closing the document leaves just the script's.
    EXPECT_EQ(m_script.devices[0].filter->RefCountForTesting(), 2u);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_NEW));
    EXPECT_EQ(m_script.devices[0].filter->RefCountForTesting(), 2u);
    EXPECT_EQ(Tree().GetCount(), 8u);
    m_app->CloseAllDocuments();
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    EXPECT_EQ(m_script.devices[0].filter->RefCountForTesting(), 1u);
}

TEST_F(MainFrameTest, SaveWritesAnEmptyCamFileAndOpenKeepsTheTree)
{
    ASSERT_TRUE(Start());
    QTemporaryDir dir;
    const QString saved = dir.filePath("cameras");
    {
        // Each chooser lives in its own block, so Save and Open each get their own answer. The
        // name given here has no extension; the checks below expect ".cam" to be added to it.
        file_dialog::ScopedChooser chooser([&](const CFileDialog& dialog) -> std::optional<QString> {
            EXPECT_FALSE(dialog.IsOpenDialog());
            return saved;
        });
        ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_SAVE));
    }
    QFile file(saved + ".cam");
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.size(), 0);
    EXPECT_EQ(Frame()->GetWindowText(), "cameras.cam - Quarnel Camera Manager");
    // Index 0 is the file used last, so the file opened further down must take this place.
    EXPECT_EQ((*m_app->GetRecentFileList())[0], saved + ".cam");

    const QString other = dir.filePath("other.cam");
    ASSERT_TRUE(QFile(other).open(QIODevice::WriteOnly));
    // The root's handle is kept to show that Open leaves the tree alone: a rebuilt tree could have
    // the same count and texts.
    HTREEITEM before = Tree().GetRootItem();
    {
        file_dialog::ScopedChooser chooser([&](const CFileDialog& dialog) -> std::optional<QString> {
            EXPECT_TRUE(dialog.IsOpenDialog());
            return other;
        });
        ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_OPEN));
    }
    EXPECT_EQ(Frame()->GetWindowText(), "other.cam - Quarnel Camera Manager");
    EXPECT_EQ(Tree().GetRootItem(), before);
    EXPECT_EQ(Tree().GetCount(), 8u);
    EXPECT_EQ((*m_app->GetRecentFileList())[0], other);
}

TEST_F(MainFrameTest, OpenAndSaveAsStartInTheDocumentsFolderElseTheLastOneUsed)
{
    // The profile outlasts a single test, so a folder stored earlier is emptied first; otherwise
    // the first Open would start there.
    profile_store::WriteString(QLatin1String(file_dialog::kSection), QLatin1String(file_dialog::kLastFolderKey),
                               QString());
    ASSERT_TRUE(Start());
    QTemporaryDir first;
    QTemporaryDir second;
    const QString opened = first.filePath("opened.cam");
    ASSERT_TRUE(QFile(opened).open(QIODevice::WriteOnly));
    // Each step: the command, the answer given, and the folder its dialog must start in.
    struct Step {
        UINT command;
        QString answer;
        QString startFolder;
    };
    // Each step starts where the one before it ended. Open starts with no folder and answers in
    // first, Save As starts in first and answers in second, and the last Open starts in second and
    // is cancelled.
    const Step steps[] = {
        // A fresh profile and an untitled document: the toolkit's own choice.
        {ID_FILE_OPEN, opened, QString()},
        {ID_FILE_SAVE_AS, second.filePath("saved.cam"), first.path()},
        {ID_FILE_OPEN, QString(), second.path()},
    };
    for (const Step& step : steps) {
        // Tells a dialog that never appeared from one that appeared with an empty start folder,
        // which the first step expects.
        QString startFolder = QStringLiteral("<not asked>");
        file_dialog::ScopedChooser chooser([&](const CFileDialog& dialog) -> std::optional<QString> {
            startFolder = dialog.StartFolder();
            // An empty answer stands for Cancel; the start folder has been noted by then.
            if (step.answer.isEmpty())
                return std::nullopt;
            return step.answer;
        });
        Frame()->ExecuteCommand(step.command);
        EXPECT_EQ(startFolder, step.startFolder) << step.command;
    }
    // New leaves no document folder: the last folder answered is where Open starts.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_NEW));
    QString startFolder;
    file_dialog::ScopedChooser chooser([&](const CFileDialog& dialog) -> std::optional<QString> {
        startFolder = dialog.StartFolder();
        return std::nullopt;
    });
    Frame()->ExecuteCommand(ID_FILE_OPEN);
    EXPECT_EQ(startFolder, second.path());
    // Neither of the two cancelled dialogs may have changed the stored folder, so it is still that
    // of the saved file.
    EXPECT_EQ(profile_store::GetString(QLatin1String(file_dialog::kSection), QLatin1String(file_dialog::kLastFolderKey),
                                       QString()),
              second.path());
}

TEST_F(MainFrameTest, ADroppedFileOpensAndHoveredMenuItemsShowTheirPrompt)
{
    ASSERT_TRUE(Start());
    QTemporaryDir dir;
    const QString path = dir.filePath("dropped.cam");
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    // The handler is called directly with the path, so no drag has to be simulated.
    Frame()->OnDropFiles({path});
    EXPECT_EQ(Frame()->GetWindowText(), "dropped.cam - Quarnel Camera Manager");

    QMenu* file = Frame()->GetMenu()->GetSubMenu(0)->GetSafeHmenu();
    QAction* newItem = popup_menu::FindCommand(*file, ID_FILE_NEW);
    ASSERT_NE(newItem, nullptr);
    // The signals are emitted by hand in place of a mouse: hovering puts the command's prompt into
    // the message pane, and hiding the menu brings back "Ready".
    emit file->hovered(newItem);
    EXPECT_EQ(Frame()->GetStatusBar().GetPaneText(0), Resources::Prompt(ID_FILE_NEW));
    emit file->aboutToHide();
    EXPECT_EQ(Frame()->GetStatusBar().GetPaneText(0), "Ready");
}

// A damaged profile with megabytes in its recent-file entries: the File menu still opens at once.
TEST_F(MainFrameTest, TheFileMenuOpensAtOnceOverRecentEntriesThatNameNoFile)
{
    // The location is set before FilePath is asked, so the damaged file lies where the application
    // will look for it. It must be written before Start, which reads the recent files.
    profile_store::SetLocation(QStringLiteral("Quarnel"), m_app->m_pszAppName);
    QFile profile(profile_store::FilePath());
    QDir().mkpath(QFileInfo(profile).absolutePath());
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    // Spaces in a section name are written as %20 in Qt's INI format.
    profile.write("[Recent%20File%20List]\n");
    // Nine entries of a slash and 1,048,576 equal letters, "b" in the first to "j" in the ninth:
    // about 9 MB of paths, each far longer than the 4096 bytes Linux allows, so none can name a
    // file. The tenth entry is a usable one and must move up to number 1.
    for (int i = 1; i <= 9; ++i)
        profile.write("File" + QByteArray::number(i) + "=/" + QByteArray(1 << 20, static_cast<char>('a' + i)) + '\n');
    profile.write("File10=/tmp/kept.cam\n");
    profile.close();
    ASSERT_TRUE(Start());

    QMenu* file = Frame()->GetMenu()->GetSubMenu(0)->GetSafeHmenu();
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer probe;
    // A tick is due every 20 ms, and restart returns the time since the last one. If the event
    // loop is blocked the ticks stay away, and the next one reports the whole gap.
    QObject::connect(&probe, &QTimer::timeout, [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
    probe.start(20);
    sinceTick.start();
    QStringList shown;
    // The entries are read while the menu is open; hiding it then ends the wait below. Texts are
    // cut to 80 characters, so that a failure message stays readable.
    QTimer::singleShot(300, file, [&] {
        for (QAction* action : file->actions())
            if (action->isVisible())
                shown << action->text().left(80);
        file->hide();
    });
    file->popup(QPoint(0, 0));
    ASSERT_TRUE(test_env::PumpUntil([file] { return !file->isVisible(); }, 2000));
    // Counts the stretch after the last tick too, since a stall there has no tick to report it.
    longestStall = std::max(longestStall, sinceTick.elapsed());
    EXPECT_LT(longestStall, 200) << "the window stopped answering while the File menu opened";
    EXPECT_TRUE(shown.contains("&1 /tmp/kept.cam")) << shown.join('|').toStdString();
    // The entries that name no file are dropped from the list itself, not just hidden in the menu,
    // and the small file size below shows that the profile was rewritten without them.
    EXPECT_EQ(m_app->GetRecentFileList()->GetCount(), 1);
    EXPECT_LT(QFileInfo(profile_store::FilePath()).size(), 4096) << "the profile still holds the damaged entries";
    // Removed so that later tests do not start from this profile.
    QFile::remove(profile_store::FilePath());
}

// One way to make storing the profile fail, with the moment at which the program first runs into
// it.
struct UnwritableProfile {
    const char* label;
    bool folderIsAFile; // else the profile file itself is a folder
    // Text the message must contain, taken from the system's description of the error.
    const char* reason;
    bool dialogFirst; // the dialog's OK meets the failure first, else the window's closing
};

// GoogleTest uses this to print the parameter in its messages, where it would otherwise show the
// raw bytes.
std::ostream& operator<<(std::ostream& os, const UnwritableProfile& c) { return os << c.label; }

class ProfileNotWritten : public MainFrameTest, public testing::WithParamInterface<UnwritableProfile> {
protected:
    void TearDown() override
    {
        // The application goes before its profile folder, so that nothing is stored there after
        // the clean-up.
        MainFrameTest::TearDown();
        // m_folder is a folder in one kind of case and a plain file in the other. Each of the two
        // calls removes its own kind and does nothing for the other.
        QDir(m_folder).removeRecursively();
        QFile::remove(m_folder);
    }
    QString m_folder;
};

// The profile cannot be stored: the user is told once, naming the file and why, and the program
// goes on with the settings it was given.
TEST_P(ProfileNotWritten, IsToldOnceNamingTheFileAndTheReasonAndTheProgramGoesOn)
{
    profile_store::SetLocation(QStringLiteral("Quarnel"), m_app->m_pszAppName);
    const QString path = profile_store::FilePath();
    // Set before any assertion can end the test, because TearDown deletes what it names, and QDir
    // takes an empty path for the current directory.
    m_folder = QFileInfo(path).absolutePath();
    QFile::remove(path);
    // A plain file takes the place of the profile's folder, so any path below it fails with "Not a
    // directory". The else branch makes a folder under the profile file's own name, which cannot
    // be opened for writing.
    if (GetParam().folderIsAFile) {
        QDir(m_folder).removeRecursively();
        QDir().mkpath(QFileInfo(m_folder).absolutePath());
        ASSERT_TRUE(QFile(m_folder).open(QIODevice::WriteOnly));
    } else {
        ASSERT_TRUE(QDir().mkpath(path));
    }
    ASSERT_TRUE(Start());
    QStringList captions, told;
    // Installed after Start, whose own handler has ended, so told counts only what is shown from
    // here on.
    message_box::ScopedHandler boxes([&](const QString& caption, const QString& text, unsigned) {
        captions << caption;
        told << text;
        return IDOK;
    });

    if (GetParam().dialogFirst) {
        QTemporaryDir dir;
        const QString clip = dir.filePath("clip.raw");
        ASSERT_TRUE(QFile(clip).open(QIODevice::WriteOnly));
        HTREEITEM simulator = Tree().GetChildItem(Tree().GetRootItem());
        // The simulator is found by its text, because the scripted device stands before it under
        // the root.
        while (simulator && Tree().GetItemText(simulator) != "Camera Simulator")
            simulator = Tree().GetNextSiblingItem(simulator);
        ASSERT_NE(simulator, nullptr);
        Tree().SelectItem(simulator);
        {
            // Runs when the properties dialog opens: it fills in the file name and presses OK,
            // which stores the settings and meets the failure.
            dialog_driver::ScopedDriver driver([&](CDialog& dialog) {
                qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_FILENAME))->setText(clip);
                qobject_cast<QPushButton*>(dialog.GetDlgItem(IDOK))->click();
            });
            ASSERT_TRUE(Frame()->ExecuteCommand(ID_PROPERTY));
        }
        // Lets a queued message come up before the count is taken; a second one would show here
        // too.
        QCoreApplication::processEvents();
        ASSERT_EQ(told.size(), 1) << "the seven stored keys of the dialog are one failure to tell";
        // The tree item's data is the address of its CameraItem. Its filter is set only if the
        // dialog's settings were put to use although they could not be stored.
        const auto* record = reinterpret_cast<const CameraItem*>(Tree().GetItemData(simulator));
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->filter) << "the accepted settings were not used";
    }

    // The renderer choice is stored as the window closes: told then unless it was already.
    auto* camera = dynamic_cast<CCameraView*>(Frame()->GetSplitterWnd().GetPane(0, 1));
    ASSERT_NE(camera, nullptr);
    camera->OnCmdMsg(ID_VIEW_VMR9, CN_COMMAND, nullptr, nullptr);
    m_app->OnAppExit();
    // The window closes through events, so the test pumps them until the main window is gone.
    ASSERT_TRUE(test_env::PumpUntil([this] { return m_app->m_pMainWnd == nullptr; }, 2000));
    QCoreApplication::processEvents();
    // Still one message in total: where the dialog has already told the user, closing must stay
    // silent, and in the third case closing itself is what tells.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(captions.front(), "Vidmo");
    EXPECT_TRUE(told.front().contains('"' + path + '"')) << told.front().toStdString();
    EXPECT_TRUE(told.front().contains(GetParam().reason)) << told.front().toStdString();
}

// The last argument makes each label the end of the test's name, so labels must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, ProfileNotWritten,
    testing::Values(UnwritableProfile{"FileIsAFolderMetByTheDialog", false, "directory", true},
                    UnwritableProfile{"FolderIsAFileMetByTheDialog", true, "Not a directory", true},
                    UnwritableProfile{"FolderIsAFileMetByClosing", true, "Not a directory", false}),
    [](const testing::TestParamInfo<UnwritableProfile>& row) { return row.param.label; });

TEST_F(MainFrameTest, AFileOnTheCommandLineOpensInsteadOfANewDocument)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("start.cam");
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    ASSERT_TRUE(Start({path}));
    EXPECT_EQ(Frame()->GetWindowText(), "start.cam - Quarnel Camera Manager");
    // Opening a file does not fill the tree, so no record holds the device and the count stays at
    // the script's own 1. New then builds the usual eight entries.
    EXPECT_EQ(Tree().GetCount(), 0u);
    EXPECT_EQ(m_script.devices[0].filter->RefCountForTesting(), 1u);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_NEW));
    EXPECT_EQ(Tree().GetCount(), 8u);
}

TEST_F(MainFrameTest, AFileThatCannotBeOpenedIsReportedAndStartUpFails)
{
    EXPECT_FALSE(Start({QStringLiteral("/nonexistent/folder/missing.cam")}));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages.front().contains("missing.cam")) << m_messages.front().toStdString();
    // A failed start must leave no main window behind.
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
}

TEST_F(MainFrameTest, ANamedPipeADeviceOrAFolderOnTheCommandLineIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.cam");
    // Opening a named pipe for reading normally blocks until someone opens it for writing, which
    // is the wait this test rules out.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/null"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        m_messages.clear();
        // Should the open wait for a writer, one comes after three seconds and the case fails.
        std::atomic<bool> returned{false};
        // Keeps the test from hanging: it polls for up to 300 times 10 ms and leaves early once
        // Start has returned.
        std::thread writer([&] {
            for (int i = 0; i < 300 && !returned; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // With O_NONBLOCK, opening a pipe that has no reader fails at once, so this thread
            // ends even when the application never touched the pipe.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        });
        QElapsedTimer timer;
        timer.start();
        const BOOL opened = Start({path});
        const qint64 elapsed = timer.elapsed();
        // Set before join, so the writer stops waiting within one of its 10 ms naps.
        returned = true;
        writer.join();
        EXPECT_FALSE(opened);
        // The limit lies below the writer's three seconds, so an open that was freed only by the
        // writer fails here.
        EXPECT_LT(elapsed, 2000) << "the open waited for a writer";
        ASSERT_EQ(m_messages.size(), 1);
        // Only the start of the message is fixed; the reason after the colon differs between a
        // pipe, a device and a folder.
        EXPECT_TRUE(m_messages.front().startsWith(QStringLiteral("Cannot open the document \"%1\": ").arg(path)))
            << m_messages.front().toStdString();
        EXPECT_EQ(m_app->m_pMainWnd, nullptr);
        // Each path gets an application of its own, and the old one is destroyed before the next
        // is constructed.
        m_app.reset();
        m_app = std::make_unique<CVidmoApp>();
        ASSERT_TRUE(AfxWinInit());
    }
}

TEST_F(MainFrameTest, AboutShowsDialog100WithTheApplicationIconInBothLanguages)
{
    ASSERT_TRUE(Start());
    for (const auto& [language, title] :
         {std::pair{LANG_ENGLISH_US, "About Vidmo"}, std::pair{LANG_CHINESE_PRC, "关于Vidmo"}}) {
        // The language changes after the start, so the dialog must read its texts when it opens
        // and not when the application starts.
        Resources::ScopedLanguage scoped(language);
        QString caption;
        QImage shown;
        dialog_driver::ScopedDriver driver([&](CDialog& dialog) {
            caption = dialog.Window()->windowTitle();
            // The label is found by its object name. If it is missing, shown stays null and the
            // check after the dialog reports it.
            if (auto* icon = dialog.Window()->findChild<QLabel*>(QStringLiteral("icon128")))
                shown = icon->pixmap().toImage();
            dialog.EndDialog(IDOK);
        });
        ASSERT_TRUE(Frame()->ExecuteCommand(ID_APP_ABOUT));
        EXPECT_EQ(caption, QString::fromUtf8(title));
        const QImage expected = Resources::LoadIcon(IDR_MAINFRAME).pixmap(32, 32).toImage();
        ASSERT_FALSE(shown.isNull()) << "the icon control shows a picture";
        // QImage compares the format as well as the pixels, so both pictures are brought to the
        // same one first.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST_F(MainFrameTest, TheChineseSetGivesChineseMenusAndStatus)
{
    // Set before Start, so that the menus, the status bar and the caption are made in Chinese.
    // Only "Untitled" is translated in the caption; the application's name stays as it is.
    Resources::ScopedLanguage chinese(LANG_CHINESE_PRC);
    ASSERT_TRUE(Start());
    auto* window = static_cast<QMainWindow*>(Frame()->GetSafeHwnd());
    EXPECT_EQ(window->menuBar()->actions().front()->text(), QStringLiteral("文件(&F)"));
    EXPECT_EQ(Frame()->GetStatusBar().GetPaneText(0), QStringLiteral("就绪"));
    EXPECT_EQ(Frame()->GetWindowText(), QStringLiteral("无标题 - Quarnel Camera Manager"));
}
} // namespace
