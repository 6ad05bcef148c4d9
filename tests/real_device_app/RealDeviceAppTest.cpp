// The whole application on the machine's real /dev/video0 (the real-driver lane runs this under X
// in a virtual machine whose kernel has a virtual capture driver); skipped where there is none.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidgetItem>
#include <QWidget>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/resources/ids/Resource.h"
#include "liveview/CameraView.h"
#include "platform/framework/ProfileStore.h"
#include "platform/media/devices/PropertyFrame.h"
#include "platform/media/graph/MediaType.h"
#include "platform/media/graph/SourceStatistics.h"
#include "tests/support/DebugLines.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetLookup.h"
#include "tests/support/app/AppDriver.h"

namespace {
// The emulated machine runs everything several times slower than a desktop.
constexpr int kSlowTimeout = 30000;

// The card name the driver reports for path, or empty.
QString CardName(const char* path)
{
    // O_CLOEXEC keeps the descriptor out of the programs these tests start.
    const int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return {};
    v4l2_capability cap{};
    QString name;
    // The card field is an array of fixed size, so the search for its end is bounded by that size.
    // A failed query gives the same empty name as a failed open.
    if (ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0)
        name = QString::fromUtf8(reinterpret_cast<const char*>(cap.card),
                                 static_cast<int>(strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card)));
    close(fd);
    return name;
}

// Puts every writable user control of path (brightness, contrast and the like) back to its
// default, since the driver keeps what earlier programs set and the colour checks need its bars
// as they come. Returns how many could not be reset.
int ResetUserControls(const char* path)
{
    const int fd = open(path, O_RDWR | O_CLOEXEC);
    // A device that cannot be opened counts as one failure, so a caller that expects 0 notices it.
    if (fd < 0)
        return 1;
    int failed = 0;
    v4l2_queryctrl query{};
    // With the NEXT_CTRL flag the query finds the first control whose id is above the one given
    // and writes that id back. Starting from the class number leads to the first user control; the
    // loop ends when the query fails or the id belongs to another class.
    query.id = V4L2_CTRL_CLASS_USER | V4L2_CTRL_FLAG_NEXT_CTRL;
    while (ioctl(fd, VIDIOC_QUERYCTRL, &query) == 0 && V4L2_CTRL_ID2CLASS(query.id) == V4L2_CTRL_CLASS_USER) {
        // These types fit the plain value of VIDIOC_S_CTRL. Others are left out: a button, for
        // instance, has no value to restore, and writing it would set off its action.
        const bool settable = query.type == V4L2_CTRL_TYPE_INTEGER || query.type == V4L2_CTRL_TYPE_BOOLEAN ||
                              query.type == V4L2_CTRL_TYPE_MENU || query.type == V4L2_CTRL_TYPE_INTEGER_MENU;
        // A control in one of these states is passed over and not counted as a failure.
        const bool locked = query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_GRABBED |
                                           V4L2_CTRL_FLAG_INACTIVE);
        if (settable && !locked) {
            v4l2_control control{query.id, query.default_value};
            failed += ioctl(fd, VIDIOC_S_CTRL, &control) == 0 ? 0 : 1;
        }
        // The query left the bare id here. Without the flag it would return the same control again
        // and the loop would not end.
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    close(fd);
    return failed;
}

// Row y of image alone, for the row checks of the end-to-end driver.
QImage Row(const QImage& image, int y) { return image.copy(0, y, image.width(), 1); }

// The lowest row of image that shows at least five of the six bar colours, or -1. The driver
// writes its status text over the upper middle of its picture; the bars run on below it.
int LowestBarRow(const QImage& image)
{
    // An image with no rows, such as a null one, skips the loop and gives -1. Callers can
    // therefore poll with it before the first picture has arrived.
    for (int y = image.height() - 1; y >= 0; --y)
        if (AppDriver::BarColours(Row(image, y)) >= 5)
            return y;
    return -1;
}

// Whether later still shows the bars of first along row, moved on since.
bool BarsMoved(const QImage& first, const QImage& later, int row)
{
    // Sizes are compared first, because rows of different widths cannot be matched. The bars must
    // still be there as well, so that a pane gone blank does not pass for movement.
    return later.size() == first.size() && AppDriver::BarColours(Row(later, row)) >= 5 &&
           AppDriver::RowChange(Row(first, row), Row(later, row)) > 0.02;
}

// Starts the application on a driver whose user controls are at their defaults and takes the first
// entry under the tree's root as the device. On a machine without a device or a display the tests
// are skipped, unless the environment asks for the device, in which case they fail.
class RealDeviceApp : public testing::Test {
protected:
    void SetUp() override
    {
        // Being set is what counts; even an empty value makes the device required.
        const bool required = std::getenv("VIDMO_REQUIRE_DEVICE") != nullptr;
        if (!std::filesystem::exists("/dev/video0")) {
            if (required)
                FAIL() << "VIDMO_REQUIRE_DEVICE is set but there is no /dev/video0";
            GTEST_SKIP() << "no /dev/video0 on this machine; scripts/lanes/vivid.sh runs these against a real driver";
        }
        if (!test_env::HasRealDisplay()) {
            if (required)
                FAIL() << "VIDMO_REQUIRE_DEVICE is set but there is no X server (QT_QPA_PLATFORM=xcb under Xvfb)";
            GTEST_SKIP() << "needs a real X server (run under Xvfb)";
        }
        // Done before the application starts, so that the first picture already has the driver's
        // default colours.
        EXPECT_EQ(ResetUserControls("/dev/video0"), 0);
        m_app = std::make_unique<AppDriver>();
        ASSERT_TRUE(m_app->Start());
        const HTREEITEM local = m_app->Tree().GetRootItem();
        ASSERT_NE(local, nullptr);
        ASSERT_EQ(m_app->Tree().GetItemText(local), "Local Cameras");
        // The first child is taken on trust here; the listing test below compares it with the card
        // name.
        m_device = m_app->Tree().GetChildItem(local);
        ASSERT_NE(m_device, nullptr);
    }

    void TearDown() override { m_app.reset(); }

    std::unique_ptr<AppDriver> m_app;
    // Belongs to the tree, so it is valid no longer than the application object and the entry
    // itself.
    HTREEITEM m_device = nullptr;
};

TEST_F(RealDeviceApp, TheDeviceIsListedUnderItsCardNameBeforeTheSimulator)
{
    // Asked from the driver directly, so the tree's text is compared with a source outside the
    // application.
    const QString card = CardName("/dev/video0");
    ASSERT_FALSE(card.isEmpty());
    std::printf("card: %s\n", card.toStdString().c_str());
    EXPECT_EQ(m_app->Tree().GetItemText(m_device), card);
    const HTREEITEM simulator = m_app->Tree().GetNextSiblingItem(m_device);
    ASSERT_NE(simulator, nullptr);
    EXPECT_EQ(m_app->Tree().GetItemText(simulator), "Camera Simulator");
    // A null sibling after the simulator shows that the list has exactly these two entries.
    EXPECT_EQ(m_app->Tree().GetNextSiblingItem(simulator), nullptr)
        << "one capture node only: the driver's other nodes are not cameras";
}

// The raster renderer, since OpenGL in an emulated machine is software and slow. The driver's
// colour bars stand still until its own movement control is set, which the pages do here.
TEST_F(RealDeviceApp, ViewCameraShowsTheDriversBarsWhichItsPagesSetMoving)
{
    // Created before the view starts, so that the lines about the device's formats are caught.
    test_env::DebugLines lines;
    const MenuState renderer = m_app->RightClickPaneAndChoose(ID_VIEW_VMR9);
    ASSERT_TRUE(renderer.enabled);
    ASSERT_EQ(m_app->Pane().RendererType(), 1);

    const MenuState view = m_app->RightClickAndChoose(m_device, ID_VIEW_CAMERA);
    // The same command starts and stops the view. Its check mark shows the state before the
    // choice: unchecked here, checked at the stop further down.
    ASSERT_TRUE(view.enabled && !view.checked);
    // A reference, so the value of active read after the stop comes from the same record.
    CameraItem& device = m_app->Record(m_device);
    ASSERT_EQ(device.active, 1) << "the device's graph did not run:\n" << lines.All();
    EXPECT_TRUE(m_app->Pane().HasRenderer());
    const std::string offered = lines.All();
    std::printf("formats the device offered:\n%s", offered.c_str());
    EXPECT_NE(offered.find("Size "), std::string::npos) << "no format was listed";

    QImage first;
    int barRow = -1;
    // The shot and the row are assigned inside the condition, so after the wait both belong to the
    // same picture, the one that later shots are compared with.
    ASSERT_TRUE(PumpUntil([&] { return (barRow = LowestBarRow(first = m_app->Shot("vivid-1"))) >= 0; }, kSlowTimeout))
        << "the pane does not show the driver's colour bars";
    // Let the bars sit a few rows clear of the video's lower edge.
    barRow = std::max(0, barRow - 4);

    // Filled in by the hook and checked after it, since an assertion inside the lambda would leave
    // the lambda only.
    QString caption;
    bool brightness = false;
    QString movement;
    {
        // The hook is handed the property dialog and works its widgets in place of a user; what it
        // returns serves as the dialog's result. The block ends the hook's life before the test
        // goes on.
        property_frame::ScopedHook hook([&](QDialog& dialog) {
            caption = dialog.windowTitle();
            brightness = widget_test::Named<QWidget>(dialog, QStringLiteral("Brightness")) != nullptr;
            if (QComboBox* move = widget_test::Named<QComboBox>(dialog, QStringLiteral("Horizontal Movement"))) {
                const int fast = move->findText(QStringLiteral("Fast"), Qt::MatchContains);
                // If no entry contains the word, movement stays empty and the assertion after the
                // block reports it.
                if (fast >= 0) {
                    move->setCurrentIndex(fast);
                    // Qt sends activated only for a user's choice and not for setCurrentIndex, so
                    // the signal is sent by hand.
                    emit move->activated(fast);
                    movement = move->itemText(fast);
                }
            }
            // The dialog is left without OK, yet the bars are expected to move, so the choice has
            // to reach the driver as soon as it is made.
            return int(QDialog::Rejected);
        });
        const MenuState property = m_app->RightClickAndChoose(m_device, ID_PROPERTY);
        EXPECT_TRUE(property.enabled) << "a device keeps its pages while shown";
    }
    EXPECT_EQ(caption, "Video Capture");
    EXPECT_TRUE(brightness) << "the pages do not list the driver's Brightness control";
    ASSERT_FALSE(movement.isEmpty()) << "the pages offer no fast Horizontal Movement";
    std::printf("movement set: %s\n", movement.toStdString().c_str());

    QImage later;
    // The latest shot is kept outside the condition, so a failure message can give the change
    // measured at the end of the wait.
    EXPECT_TRUE(PumpUntil([&] { return BarsMoved(first, later = m_app->Shot("vivid-2"), barRow); }, kSlowTimeout))
        << "the bars did not move along row " << barRow << ": change "
        << AppDriver::RowChange(Row(first, barRow), Row(later, barRow));
    EXPECT_GE(LowestBarRow(m_app->WindowShot("vivid-window")), 0) << "the pane is not on the screen";

    // Chosen a second time, the command ends the view.
    const MenuState stop = m_app->RightClickAndChoose(m_device, ID_VIEW_CAMERA);
    EXPECT_TRUE(stop.enabled && stop.checked);
    EXPECT_EQ(device.active, 0);
    EXPECT_FALSE(m_app->Pane().HasGraph());
    QImage stopped;
    // The pane is repainted some time after the stop, so the bars' absence is awaited and not
    // checked at once.
    EXPECT_TRUE(PumpUntil([&] { return LowestBarRow(stopped = m_app->Shot("vivid-stopped")) < 0; }, kSlowTimeout))
        << "the pane still shows the video after the stop";
    // Covers the whole test: no message may have been shown at any step.
    EXPECT_TRUE(m_app->Messages().isEmpty()) << m_app->Messages().join('\n').toStdString();
}

// Plugging in and out while the application runs: the lane unloads the driver first and names
// the folder of the guest kernel's modules, so the test can load it with two devices and then
// disconnect the one being viewed through the driver's own control.
class RealDeviceHotplug : public testing::Test {
protected:
    void SetUp() override
    {
        const char* modules = std::getenv("VIDMO_VIVID_MODULES");
        // The variable does two jobs: it marks the lane that may load and unload the driver, and
        // it names the module folder. Once it is set, a missing display is a failure and not a
        // reason to skip.
        if (!modules)
            GTEST_SKIP() << "loads and unloads the virtual driver: the real-driver lane runs it (VIDMO_VIVID_MODULES)";
        m_modules = QString::fromLocal8Bit(modules);
        ASSERT_TRUE(test_env::HasRealDisplay()) << "needs an X server (QT_QPA_PLATFORM=xcb under Xvfb)";
        // The application has to start with no device present, so that the ones loaded later can
        // enter the tree only while it runs.
        ASSERT_FALSE(std::filesystem::exists("/dev/video0")) << "the driver is still loaded";
        m_app = std::make_unique<AppDriver>();
        ASSERT_TRUE(m_app->Start());
    }
    void TearDown() override { m_app.reset(); }

    // The device entries under "Local Cameras", each with its node.
    std::vector<std::pair<HTREEITEM, std::string>> Devices()
    {
        // Built afresh on each call, because entries come and go during the test. An item from an
        // earlier list must not be used once its device is gone.
        std::vector<std::pair<HTREEITEM, std::string>> devices;
        CTreeCtrl& tree = m_app->Tree();
        for (HTREEITEM item = tree.GetChildItem(tree.GetRootItem()); item; item = tree.GetNextSiblingItem(item))
            if (m_app->Record(item).kind == CaptureDevice)
                devices.emplace_back(item, QString::fromStdWString(m_app->Record(item).devicePath).toStdString());
        return devices;
    }
    // Prints the tree under "Local Cameras" for the lane's log.
    void LogTree(const char* step)
    {
        CTreeCtrl& tree = m_app->Tree();
        std::string entries;
        for (HTREEITEM item = tree.GetChildItem(tree.GetRootItem()); item; item = tree.GetNextSiblingItem(item)) {
            entries += entries.empty() ? "" : ", ";
            entries += tree.GetItemText(item).toStdString();
            const std::wstring& path = m_app->Record(item).devicePath;
            if (!path.empty())
                entries += " (" + QString::fromStdWString(path).toStdString() + ")";
        }
        std::printf("tree %s: %zu devices: %s\n", step, Devices().size(), entries.c_str());
        // Flushed because child programs write to the same output by themselves; without it the
        // log could come out of order.
        std::fflush(stdout);
    }
    static int Run(const QString& program, const QStringList& arguments)
    {
        std::printf("running: %s %s\n", program.toStdString().c_str(), arguments.join(' ').toStdString().c_str());
        std::fflush(stdout);
        // Blocks until the program ends and returns its exit code, or a negative number if it
        // could not start or crashed. The application handles no events meanwhile, so its tree
        // catches up in the wait that follows a call.
        return QProcess::execute(program, arguments);
    }

    QString m_modules;
    std::unique_ptr<AppDriver> m_app;
};

TEST_F(RealDeviceHotplug, TheTreeFollowsTheDriverAndTheViewedDeviceGoingStopsCleanly)
{
    test_env::DebugLines lines;
    ASSERT_TRUE(m_app->RightClickPaneAndChoose(ID_VIEW_VMR9).enabled);
    LogTree("at start");
    EXPECT_TRUE(Devices().empty());

    ASSERT_EQ(Run("modprobe", {"-d", m_modules, "vivid", "n_devs=2", "node_types=0x1,0x1"}), 0);
    // A plain expectation, so that the tree is still logged if the wait runs out; the assertion
    // after the log then ends the test before the list is indexed.
    EXPECT_TRUE(PumpUntil([&] { return Devices().size() == 2; }, kSlowTimeout));
    LogTree("after loading two devices");
    ASSERT_EQ(Devices().size(), 2u);
    EXPECT_EQ(Devices()[0].second, "/dev/video0");
    EXPECT_EQ(Devices()[1].second, "/dev/video1");
    // The simulator must come straight after the second device, so new devices are put in before
    // it and not at the end.
    EXPECT_EQ(m_app->Tree().GetNextSiblingItem(Devices()[1].first), m_app->Find(QStringLiteral("Camera Simulator")));

    // Good until this device is disconnected; the test does not touch it after that.
    const HTREEITEM first = Devices()[0].first;
    ASSERT_TRUE(m_app->RightClickAndChoose(first, ID_VIEW_CAMERA).enabled);
    ASSERT_EQ(m_app->Record(first).active, 1) << lines.Take();
    QImage shot;
    ASSERT_TRUE(PumpUntil([&] { return LowestBarRow(shot = m_app->Shot("vivid-hotplug-first")) >= 0; }, kSlowTimeout))
        << "the first device shows no bars";
    // Take also empties the collector, so the lines read after the disconnection are about the
    // stop alone.
    std::printf("viewing the first device; debug lines:\n%s", lines.Take().c_str());

    // The driver drops the device while it streams, with no menu command given, so the application
    // has to end the view by itself.
    ASSERT_EQ(Run("v4l2-ctl", {"-d", "/dev/video0", "-c", "disconnect=1"}), 0);
    EXPECT_TRUE(PumpUntil([&] { return Devices().size() == 1; }, kSlowTimeout));
    LogTree("after disconnecting the viewed device");
    ASSERT_EQ(Devices().size(), 1u);
    EXPECT_EQ(Devices()[0].second, "/dev/video1");
    // Both the pane's current entry and its graph must be gone, not just the entry in the tree.
    EXPECT_EQ(m_app->Pane().CurrentItem(), nullptr) << "the session of the device that went is still on";
    EXPECT_FALSE(m_app->Pane().HasGraph());
    // Kept in a variable because the text is needed twice, for the log and for the search, and
    // Take hands it out once.
    const std::string stopLines = lines.Take();
    std::printf("debug lines of the stop:\n%s", stopLines.c_str());
    EXPECT_NE(stopLines.find("Capture device lost\n"), std::string::npos) << "the stream's end was not told";
    EXPECT_TRUE(PumpUntil([&] { return LowestBarRow(shot = m_app->Shot("vivid-hotplug-stopped")) < 0; }, kSlowTimeout))
        << "the pane still shows the device that went";

    // The other device, its bars set moving by the driver's own control, plays.
    ASSERT_EQ(Run("v4l2-ctl", {"-d", "/dev/video1", "-c", "horizontal_movement=6"}), 0);
    // One device is left, so index 0 is now /dev/video1, which was at index 1 before.
    const HTREEITEM second = Devices()[0].first;
    ASSERT_TRUE(m_app->RightClickAndChoose(second, ID_VIEW_CAMERA).enabled);
    ASSERT_EQ(m_app->Record(second).active, 1) << lines.Take();
    QImage before;
    int barRow = -1;
    ASSERT_TRUE(PumpUntil([&] { return (barRow = LowestBarRow(before = m_app->Shot("vivid-hotplug-second-1"))) >= 0; },
                          kSlowTimeout))
        << "the second device shows no bars";
    // Four rows up from the lowest one with bars, and not above the top of the picture, to stay
    // clear of the video's edge.
    barRow = std::max(0, barRow - 4);
    QImage later;
    EXPECT_TRUE(PumpUntil([&] { return BarsMoved(before, later = m_app->Shot("vivid-hotplug-second-2"), barRow); },
                          kSlowTimeout))
        << "the second device's bars do not move";
    // Taken for the lane's records; nothing is checked on it.
    m_app->WindowShot("vivid-hotplug-window");
    LogTree("while viewing the other device");
    m_app->RightClickAndChoose(second, ID_VIEW_CAMERA);
    EXPECT_EQ(m_app->Record(second).active, 0);
    EXPECT_TRUE(m_app->Messages().isEmpty()) << m_app->Messages().join('\n').toStdString();
}
} // namespace

namespace {
// What v4l2-ctl prints for arguments on /dev/video0, printed to the lane's log as well.
QString V4l2Ctl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("v4l2-ctl"),
                  QStringList{QStringLiteral("-d"), QStringLiteral("/dev/video0")} + arguments);
    // Waits half a minute at most. A program that does not start, or prints nothing, gives an
    // empty string, which then fails the caller's search for a value. Error output is not part of
    // the result.
    process.waitForFinished(kSlowTimeout);
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    std::printf("v4l2-ctl -d /dev/video0 %s:\n%s\n", arguments.join(' ').toStdString().c_str(),
                out.toStdString().c_str());
    std::fflush(stdout);
    return out;
}

// Saves a picture of widget where the lane keeps results (VIVID_RESULTS), else beside the
// other shots.
void SaveShot(QWidget& widget, const char* name)
{
    const char* results = std::getenv("VIVID_RESULTS");
    // An empty variable still counts as set; only a missing one leads to the folder under /tmp.
    const QString folder = results ? QString::fromLocal8Bit(results) : QStringLiteral("/tmp/vidmo-shots");
    // QPixmap's save does not make folders, so the folder has to exist first.
    std::filesystem::create_directories(folder.toStdString());
    // The widget draws itself into the picture, so windows on top of it do not matter, unlike with
    // a screen grab.
    widget.grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// Picks the item of combo that holds text, as a user does; whether there was one.
bool Choose(QComboBox& combo, const QString& text)
{
    // The first entry that contains the text is taken, so the text has to be distinctive. With no
    // match the box stays as it is.
    const int at = combo.findText(text, Qt::MatchContains);
    if (at < 0)
        return false;
    combo.setCurrentIndex(at);
    // Changing the index in code does not send this signal, and a page that listens for a user's
    // choice would miss it.
    emit combo.activated(at);
    return true;
}

// Settings that stay with the camera: set on the pages, kept over an Exit, a reload of the
// driver and a restart, set again when it is viewed; the chosen format streamed; the open page
// following a change made with v4l2-ctl. The lane names the driver's module folder and reloads
// the driver with the options it booted with.
class RealDeviceSettings : public testing::Test {
protected:
    void SetUp() override
    {
        const char* modules = std::getenv("VIDMO_VIVID_MODULES");
        // Both variables are needed: the folder to load the module from and the options to load it
        // with.
        if (!modules || std::getenv("VIDMO_VIVID_RELOAD_OPTIONS") == nullptr)
            GTEST_SKIP() << "reloads the virtual driver: the real-driver lane runs it (VIDMO_VIVID_MODULES)";
        m_modules = QString::fromLocal8Bit(modules);
        // Split at spaces into separate arguments. Empty parts are dropped, so doubled spaces do
        // not turn into empty arguments for modprobe.
        m_options = QString::fromLocal8Bit(std::getenv("VIDMO_VIVID_RELOAD_OPTIONS")).split(' ', Qt::SkipEmptyParts);
        ASSERT_TRUE(test_env::HasRealDisplay()) << "needs an X server (QT_QPA_PLATFORM=xcb under Xvfb)";
        // The opposite of the hotplug tests: here the driver has to be loaded already. The
        // application is not started yet, because the test starts it twice itself.
        ASSERT_TRUE(std::filesystem::exists("/dev/video0")) << "the driver is not loaded";
        EXPECT_EQ(ResetUserControls("/dev/video0"), 0);
    }
    void TearDown() override
    {
        // The application goes first, then the controls are put back, so that the next test finds
        // the defaults. The count of failures is ignored, as this also runs after a skip, when
        // there may be no device.
        m_app.reset();
        ResetUserControls("/dev/video0");
    }
    HTREEITEM Device()
    {
        const HTREEITEM local = m_app->Tree().GetRootItem();
        // Null when the tree has no root or the root has no children; the test asserts on it
        // before use.
        return local ? m_app->Tree().GetChildItem(local) : nullptr;
    }

    QString m_modules;
    QStringList m_options;
    std::unique_ptr<AppDriver> m_app;
};

TEST_F(RealDeviceSettings, ControlsAndFormatStayWithTheCameraOverAReloadAndTheOpenPageFollowsTheDriver)
{
    test_env::DebugLines lines;
    m_app = std::make_unique<AppDriver>();
    ASSERT_TRUE(m_app->Start());
    ASSERT_TRUE(m_app->RightClickPaneAndChoose(ID_VIEW_VMR9).enabled);
    HTREEITEM device = Device();
    ASSERT_NE(device, nullptr);
    std::printf("the camera's entry: %s, %s\n", m_app->Tree().GetItemText(device).toStdString().c_str(),
                device->toolTip(0).toStdString().c_str());

    // Brightness 200, contrast 100, and 640x360 YUYV on the Capture Format page; OK.
    bool set = false;
    {
        property_frame::ScopedHook hook([&](QDialog& dialog) {
            QSlider* brightness = widget_test::Named<QSlider>(dialog, QStringLiteral("Brightness"));
            QSlider* contrast = widget_test::Named<QSlider>(dialog, QStringLiteral("Contrast"));
            QComboBox* format = widget_test::Named<QComboBox>(dialog, QStringLiteral("Pixel format"));
            QComboBox* size = widget_test::Named<QComboBox>(dialog, QStringLiteral("Frame size"));
            // All four widgets are looked up before one is touched. If one is missing nothing is
            // changed, set stays false, and the assertion after the block tells why.
            if (brightness && contrast && format && size) {
                brightness->setValue(200);
                contrast->setValue(100);
                // V4L2 lists frame sizes for each pixel format, so the format is chosen first. If
                // it is not found, the size is not tried.
                set = Choose(*format, QStringLiteral("(YUYV")) && Choose(*size, QStringLiteral("640 x 360"));
                // The format page is the last tab; it is brought to the front for the picture.
                if (auto* tabs = dialog.findChild<QTabWidget*>())
                    tabs->setCurrentIndex(tabs->count() - 1);
                dialog.show();
                // The hook shows the dialog itself, so it also has to let the window appear before
                // the shot.
                PumpUntil([&] { return dialog.isVisible(); }, 2000);
                SaveShot(dialog, "settings-capture-format-chosen");
                // Clicking the button takes the same path as a user's OK, which the test needs:
                // the values are to be kept, not just tried. The dialog's own result is then
                // passed back.
                dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            }
            return dialog.result();
        });
        ASSERT_TRUE(m_app->RightClickAndChoose(device, ID_PROPERTY).enabled);
    }
    ASSERT_TRUE(set) << "the pages lack Brightness, Contrast, YUYV or 640 x 360";
    // Read by another program, so this is what the driver holds and not what the page believes.
    const QString afterSet = V4l2Ctl({QStringLiteral("--get-ctrl"), QStringLiteral("brightness,contrast")});
    EXPECT_TRUE(afterSet.contains(QStringLiteral("brightness: 200")) &&
                afterSet.contains(QStringLiteral("contrast: 100")));
    QFile profile(profile_store::FilePath());
    profile.open(QIODevice::ReadOnly);
    std::printf("kept in the profile:\n%s\n", profile.readAll().constData());

    // Exit, reload the driver (its controls come back at their defaults), start again.
    ASSERT_TRUE(m_app->Close());
    // The old application must be gone before rmmod, which refuses to unload a module that is in
    // use.
    m_app.reset();
    std::printf("running: rmmod vivid; modprobe -d %s vivid %s\n", m_modules.toStdString().c_str(),
                m_options.join(' ').toStdString().c_str());
    std::fflush(stdout);
    ASSERT_EQ(QProcess::execute(QStringLiteral("rmmod"), {QStringLiteral("vivid")}), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("modprobe"),
                                QStringList{QStringLiteral("-d"), m_modules, QStringLiteral("vivid")} + m_options),
              0);
    // The device node can appear a little after modprobe returns.
    ASSERT_TRUE(PumpUntil([] { return std::filesystem::exists("/dev/video0"); }, kSlowTimeout));
    const QString reloaded = V4l2Ctl({QStringLiteral("--get-ctrl"), QStringLiteral("brightness,contrast")});
    // The driver has forgotten the 200 set before. When 200 is read again later, it can only have
    // come from what the application kept.
    EXPECT_TRUE(reloaded.contains(QStringLiteral("brightness: 128"))) << "the reload kept the driver's values";

    m_app = std::make_unique<AppDriver>();
    ASSERT_TRUE(m_app->Start(true));
    ASSERT_TRUE(m_app->RightClickPaneAndChoose(ID_VIEW_VMR9).enabled);
    // The earlier item belonged to the first application's tree and went with it, so the device is
    // looked up again.
    device = Device();
    ASSERT_NE(device, nullptr);
    // Throws away the lines of the start, so that the log below has those of the view alone.
    lines.Take();
    ASSERT_TRUE(m_app->RightClickAndChoose(device, ID_VIEW_CAMERA).enabled);
    ASSERT_EQ(m_app->Record(device).active, 1) << lines.All();
    std::printf("debug lines of View Camera:\n%s", lines.Take().c_str());
    // Asked while the camera is being viewed: the kept values have to be in the driver by now,
    // with no property page opened since the restart.
    const QString viewed = V4l2Ctl({QStringLiteral("--get-ctrl"), QStringLiteral("brightness,contrast")});
    EXPECT_TRUE(viewed.contains(QStringLiteral("brightness: 200"))) << viewed.toStdString();
    EXPECT_TRUE(viewed.contains(QStringLiteral("contrast: 100"))) << viewed.toStdString();
    const QString streamed = V4l2Ctl({QStringLiteral("--get-fmt-video")});
    // The spaces are part of the match, as v4l2-ctl lines up its columns with them.
    EXPECT_TRUE(streamed.contains(QStringLiteral("Width/Height      : 640/360"))) << streamed.toStdString();
    EXPECT_TRUE(streamed.contains(QStringLiteral("'YUYV'"))) << streamed.toStdString();
    // The picture the graph carries is the chosen size.
    ComPtr<IEnumPins> pins;
    ComPtr<IPin> pin;
    ASSERT_EQ(m_app->Record(device).filter->EnumPins(pins.put()), S_OK);
    ASSERT_EQ(pins->Next(1, pin.put(), nullptr), S_OK);
    // ConnectionMediaType fills this in with a format block that the caller has to free.
    AM_MEDIA_TYPE type{};
    ASSERT_EQ(pin->ConnectionMediaType(&type), S_OK);
    // Points into the format block of type, so it may be read only until FreeMediaType below.
    const VIDEOINFOHEADER* vih = VideoInfoOf(type);
    ASSERT_TRUE(vih);
    std::printf("the capture pin carries %ldx%ld\n", static_cast<long>(vih->bmiHeader.biWidth),
                static_cast<long>(vih->bmiHeader.biHeight));
    EXPECT_EQ(vih->bmiHeader.biWidth, 640);
    // A positive height is expected here, exactly 360 and not -360.
    EXPECT_EQ(vih->bmiHeader.biHeight, 360);
    FreeMediaType(type);
    // Frames flow (the bars' colours are the driver's own no more at brightness 200).
    ComPtr<ISourceStatistics> totals = QueryAs<ISourceStatistics>(m_app->Record(device).filter.get());
    ASSERT_TRUE(totals);
    SourceStatistics counted;
    // The statistics are read again at each poll, so the numbers printed below are those of the
    // last one. Ten delivered frames show a running stream and not just a first picture.
    EXPECT_TRUE(PumpUntil([&] { return SUCCEEDED(totals->GetStatistics(&counted)) && counted.framesDelivered >= 10; },
                          kSlowTimeout));
    std::printf("frames delivered %llu, dropped by the driver %llu\n",
                static_cast<unsigned long long>(counted.framesDelivered),
                static_cast<unsigned long long>(counted.framesDroppedByDriver));
    m_app->WindowShot("vivid-settings-640x360");

    // The page, open while the camera plays, shows the format in use and follows v4l2-ctl.
    QString inUse;
    // A slider value of -1 marks a hook that did not run or did not find its widgets.
    int before = -1;
    int after = -1;
    {
        property_frame::ScopedHook hook([&](QDialog& dialog) {
            QSlider* brightness = widget_test::Named<QSlider>(dialog, QStringLiteral("Brightness"));
            QLabel* format = widget_test::Named<QLabel>(dialog, QStringLiteral("Format in use"));
            // Leaves the text empty and both numbers at -1, so the expectations after the block
            // fail.
            if (!brightness || !format)
                return int(QDialog::Rejected);
            inUse = format->text();
            // Read before the control is changed from outside, so this is the value the page
            // opened with.
            before = brightness->value();
            dialog.show();
            // The change is made behind the application's back. No events are handled while
            // v4l2-ctl runs; the wait after it gives the page time to notice the new value and
            // move its slider.
            V4l2Ctl({QStringLiteral("-c"), QStringLiteral("brightness=50")});
            PumpUntil([&] { return brightness->value() == 50; }, kSlowTimeout);
            // Read even if the wait ran out, so the message shows where the slider stood.
            after = brightness->value();
            SaveShot(dialog, "settings-controls-followed");
            auto* tabs = dialog.findChild<QTabWidget*>();
            // The cast gives null if the page in front is not a scroll area, and the picture of
            // its lower end is then left out.
            if (auto* scroll = tabs ? qobject_cast<QScrollArea*>(tabs->currentWidget()) : nullptr) {
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                QApplication::processEvents();
                SaveShot(dialog, "settings-controls-defaults");
            }
            if (tabs) {
                tabs->setCurrentIndex(tabs->count() - 1);
                // The condition is never true, so this just handles events for 300 ms and lets the
                // page draw itself before the shot.
                PumpUntil([] { return false; }, 300);
                SaveShot(dialog, "settings-capture-format-in-use");
            }
            // Left without OK, so the dialog's values are not confirmed.
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(m_app->RightClickAndChoose(device, ID_PROPERTY).enabled);
    }
    std::printf("the page showed in use: %s; its brightness slider went from %d to %d\n", inUse.toStdString().c_str(),
                before, after);
    // Just the start is compared, since more text may follow the size.
    EXPECT_TRUE(inUse.startsWith(QStringLiteral("YUYV 640 x 360"))) << inUse.toStdString();
    EXPECT_EQ(before, 200);
    EXPECT_EQ(after, 50);
    // The driver must still hold 50. A page that wrote back the 200 it opened with, or an
    // application that set its kept value again, would show here.
    const QString followed = V4l2Ctl({QStringLiteral("--get-ctrl"), QStringLiteral("brightness")});
    EXPECT_TRUE(followed.contains(QStringLiteral("brightness: 50"))) << "the page wrote its value back";
    // The view is still running, so this second choice of the command stops it before the messages
    // are checked.
    m_app->RightClickAndChoose(device, ID_VIEW_CAMERA);
    EXPECT_TRUE(m_app->Messages().isEmpty()) << m_app->Messages().join('\n').toStdString();
}
} // namespace
