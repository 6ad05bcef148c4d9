// The whole application on the machine's real /dev/video0 (the real-driver lane runs this under X
// in a virtual machine whose kernel has a virtual capture driver); skipped where there is none.
#include <QComboBox>
#include <QDialog>
#include <QTabWidget>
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
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "app/resources/Resource.h"
#include "liveview/CameraView.h"
#include "platform/base/DebugOutput.h"
#include "platform/media/devices/PropertyFrame.h"
#include "tests/end_to_end/AppDriver.h"
#include "tests/support/TestEnvironment.h"

namespace {
// The emulated machine runs everything several times slower than a desktop.
constexpr int kSlowTimeout = 30000;

// The card name the driver reports for path, or empty.
QString CardName(const char* path)
{
    const int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return {};
    v4l2_capability cap{};
    QString name;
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
    if (fd < 0)
        return 1;
    int failed = 0;
    v4l2_queryctrl query{};
    query.id = V4L2_CTRL_CLASS_USER | V4L2_CTRL_FLAG_NEXT_CTRL;
    while (ioctl(fd, VIDIOC_QUERYCTRL, &query) == 0 && V4L2_CTRL_ID2CLASS(query.id) == V4L2_CTRL_CLASS_USER) {
        const bool settable = query.type == V4L2_CTRL_TYPE_INTEGER || query.type == V4L2_CTRL_TYPE_BOOLEAN ||
                              query.type == V4L2_CTRL_TYPE_MENU || query.type == V4L2_CTRL_TYPE_INTEGER_MENU;
        const bool locked = query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_GRABBED |
                                           V4L2_CTRL_FLAG_INACTIVE);
        if (settable && !locked) {
            v4l2_control control{query.id, query.default_value};
            failed += ioctl(fd, VIDIOC_S_CTRL, &control) == 0 ? 0 : 1;
        }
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
    for (int y = image.height() - 1; y >= 0; --y)
        if (AppDriver::BarColours(Row(image, y)) >= 5)
            return y;
    return -1;
}

// The editor of the control named name in the property frame, or null.
template <typename Editor>
Editor* ControlEditor(QDialog& dialog, const QString& name)
{
    for (Editor* editor : dialog.findChildren<Editor*>())
        if (editor->accessibleName() == name)
            return editor;
    return nullptr;
}

class RealDeviceApp : public testing::Test {
protected:
    void SetUp() override
    {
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
        EXPECT_EQ(ResetUserControls("/dev/video0"), 0);
        m_app = std::make_unique<AppDriver>();
        ASSERT_TRUE(m_app->Start());
        const HTREEITEM local = m_app->Tree().GetRootItem();
        ASSERT_NE(local, nullptr);
        ASSERT_EQ(m_app->Tree().GetItemText(local), "Local Cameras");
        m_device = m_app->Tree().GetChildItem(local);
        ASSERT_NE(m_device, nullptr);
    }

    void TearDown() override { m_app.reset(); }

    std::unique_ptr<AppDriver> m_app;
    HTREEITEM m_device = nullptr;
};

TEST_F(RealDeviceApp, TheDeviceIsListedUnderItsCardNameBeforeTheSimulator)
{
    const QString card = CardName("/dev/video0");
    ASSERT_FALSE(card.isEmpty());
    std::printf("card: %s\n", card.toStdString().c_str());
    EXPECT_EQ(m_app->Tree().GetItemText(m_device), card);
    const HTREEITEM simulator = m_app->Tree().GetNextSiblingItem(m_device);
    ASSERT_NE(simulator, nullptr);
    EXPECT_EQ(m_app->Tree().GetItemText(simulator), "Camera Simulator");
    EXPECT_EQ(m_app->Tree().GetNextSiblingItem(simulator), nullptr)
        << "one capture node only: the driver's other nodes are not cameras";
}

// The raster renderer, since OpenGL in an emulated machine is software and slow. The driver's
// colour bars stand still until its own movement control is set, which the pages do here.
TEST_F(RealDeviceApp, ViewCameraShowsTheDriversBarsWhichItsPagesSetMoving)
{
    std::mutex linesLock;
    std::string lines;
    debug_output::ScopedCapture capture([&](const std::string& text) {
        const std::lock_guard<std::mutex> hold(linesLock);
        lines += text;
    });
    const MenuState renderer = m_app->RightClickPaneAndChoose(ID_VIEW_VMR9);
    ASSERT_TRUE(renderer.enabled);
    ASSERT_EQ(m_app->Pane().RendererType(), 1);

    const MenuState view = m_app->RightClickAndChoose(m_device, ID_VIEW_CAMERA);
    ASSERT_TRUE(view.enabled && !view.checked);
    CameraItem& device = m_app->Record(m_device);
    ASSERT_EQ(device.active, 1) << "the device's graph did not run:\n" << lines;
    EXPECT_TRUE(m_app->Pane().HasRenderer());
    {
        const std::lock_guard<std::mutex> hold(linesLock);
        std::printf("formats the device offered:\n%s", lines.c_str());
        EXPECT_NE(lines.find("Size "), std::string::npos) << "no format was listed";
    }

    QImage first;
    int barRow = -1;
    ASSERT_TRUE(PumpUntil([&] { return (barRow = LowestBarRow(first = m_app->Shot("vivid-1"))) >= 0; }, kSlowTimeout))
        << "the pane does not show the driver's colour bars";
    // Let the bars sit a few rows clear of the video's lower edge.
    barRow = std::max(0, barRow - 4);

    QString caption;
    bool brightness = false;
    QString movement;
    {
        property_frame::ScopedHook hook([&](QDialog& dialog) {
            caption = dialog.windowTitle();
            brightness = ControlEditor<QWidget>(dialog, QStringLiteral("Brightness")) != nullptr;
            if (QComboBox* move = ControlEditor<QComboBox>(dialog, QStringLiteral("Horizontal Movement"))) {
                const int fast = move->findText(QStringLiteral("Fast"), Qt::MatchContains);
                if (fast >= 0) {
                    move->setCurrentIndex(fast);
                    emit move->activated(fast);
                    movement = move->itemText(fast);
                }
            }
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
    EXPECT_TRUE(PumpUntil(
        [&] {
            later = m_app->Shot("vivid-2");
            return later.size() == first.size() && AppDriver::BarColours(Row(later, barRow)) >= 5 &&
                   AppDriver::RowChange(Row(first, barRow), Row(later, barRow)) > 0.02;
        },
        kSlowTimeout))
        << "the bars did not move along row " << barRow << ": change "
        << AppDriver::RowChange(Row(first, barRow), Row(later, barRow));
    EXPECT_GE(LowestBarRow(m_app->WindowShot("vivid-window")), 0) << "the pane is not on the screen";

    const MenuState stop = m_app->RightClickAndChoose(m_device, ID_VIEW_CAMERA);
    EXPECT_TRUE(stop.enabled && stop.checked);
    EXPECT_EQ(device.active, 0);
    EXPECT_FALSE(m_app->Pane().HasGraph());
    QImage stopped;
    EXPECT_TRUE(PumpUntil([&] { return LowestBarRow(stopped = m_app->Shot("vivid-stopped")) < 0; },
                          kSlowTimeout))
        << "the pane still shows the video after the stop";
    EXPECT_TRUE(m_app->Messages().isEmpty()) << m_app->Messages().join('\n').toStdString();
}
} // namespace
