// Closing the main window while a dialog or a property frame runs modally over it: the run ends
// first, as its Cancel would, and the window goes only once the command that ran it has returned.
// Commands that would replace the document are refused while the run lasts.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

#include "app/MainFrm.h"
#include "app/resources/ids/Resource.h"
#include "liveview/CameraView.h"
#include "platform/framework/ProfileStore.h"
#include "tests/fakes/FakeV4l2System.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/app/AppDriver.h"

namespace {
// Presses the item of the menu bar's popup (0 File) whose accessible name is name, as an
// assistive tool does through the accessibility interface. False when there is no such item.
bool PressMenuItem(QMainWindow* window, int popup, const QString& name)
{
    QMenu* menu = window->menuBar()->actions().value(popup)->menu();
    QAccessibleInterface* list = menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    for (int i = 0; list && i < list->childCount(); ++i) {
        QAccessibleInterface* item = list->child(i);
        QAccessibleActionInterface* actions = item ? item->actionInterface() : nullptr;
        // A menu item's name may carry its shortcut after a tab.
        if (actions && item->text(QAccessible::Name).section(QLatin1Char('\t'), 0, 0) == name) {
            actions->doAction(QAccessibleActionInterface::pressAction());
            return true;
        }
    }
    return false;
}

// Once a modal window is up, runs act on it (from the modal run's own event loop).
class WhenModal {
public:
    explicit WhenModal(std::function<void(QWidget* modal)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                m_timer.stop();
                m_acted = true;
                m_title = modal->windowTitle();
                m_act(modal);
            }
        });
        m_timer.start(20);
    }
    bool Acted() const { return m_acted; }
    // The caption of the modal window that was acted on.
    const QString& Title() const { return m_title; }

private:
    std::function<void(QWidget*)> m_act;
    QTimer m_timer;
    bool m_acted = false;
    QString m_title;
};

class ModalExit : public testing::Test {
protected:
    void SetUp() override
    {
        if (!test_env::HasRealDisplay())
            GTEST_SKIP() << "needs a real X server (run under Xvfb)";
        m_system.Add("/dev/video0", FakeV4l2System::MakeCamera("Fake Camera"));
        m_app = std::make_unique<AppDriver>();
        ASSERT_TRUE(m_app->Start());
        m_window = static_cast<QMainWindow*>(m_app->Frame()->GetSafeHwnd());
    }
    void TearDown() override { m_app.reset(); }

    HTREEITEM Simulator() { return m_app->Find(QStringLiteral("Camera Simulator")); }
    HTREEITEM Device() { return m_app->Find(QStringLiteral("Fake Camera")); }

    FakeV4l2System m_system;
    std::unique_ptr<AppDriver> m_app;
    QPointer<QMainWindow> m_window;
};

enum class Route { MenuExitThroughAccessibility, ExitCommand, CloseTheWindow };

struct ExitCase {
    const char* label;
    bool deviceFrame; // the capture device's property frame, else the Raw Video File dialog
    Route route;
};

std::ostream& operator<<(std::ostream& os, const ExitCase& c) { return os << c.label; }

class ExitWhileModal : public ModalExit, public testing::WithParamInterface<ExitCase> {};

TEST_P(ExitWhileModal, EndsTheRunAsCancelThenClosesTheWindow)
{
    const ExitCase& c = GetParam();
    ASSERT_NE(Device(), nullptr);
    WhenModal exit([&](QWidget*) {
        switch (c.route) {
        case Route::MenuExitThroughAccessibility:
            EXPECT_TRUE(PressMenuItem(m_window, 0, QStringLiteral("Exit")));
            break;
        case Route::ExitCommand:
            EXPECT_TRUE(m_app->Frame()->ExecuteCommand(ID_APP_EXIT));
            break;
        case Route::CloseTheWindow:
            m_window->close();
            break;
        }
    });
    const MenuState chosen = c.deviceFrame ? m_app->RightClickAndChoose(Device(), ID_PROPERTY)
                                           : m_app->RightClickAndChoose(Simulator(), ID_VIEW_CAMERA);
    ASSERT_TRUE(chosen.enabled);
    ASSERT_TRUE(exit.Acted()) << "no modal window came up";
    if (!c.deviceFrame) {
        EXPECT_EQ(exit.Title(), "Raw Video File");
    }

    // The command that ran the dialog has returned, with the window still there.
    ASSERT_FALSE(m_window.isNull()) << "the window went while the command was still running";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the modal run did not end";
    if (!c.deviceFrame) {
        EXPECT_FALSE(m_app->Record(Simulator()).filter) << "a cancelled dialog builds no source";
        EXPECT_EQ(m_app->Pane().CurrentItem(), nullptr);
    }
    EXPECT_TRUE(PumpUntil([this] { return m_app->Frame() == nullptr; })) << "the application did not close";
    EXPECT_TRUE(PumpUntil([this] { return m_window.isNull(); }));
    EXPECT_EQ(profile_store::GetString(QStringLiteral("RawVideoDlg"), QStringLiteral("Name"), QStringLiteral("none")),
              "none")
        << "the dialog stored its fields although it was cancelled";
}

INSTANTIATE_TEST_SUITE_P(
    RoutesAndRuns, ExitWhileModal,
    testing::Values(ExitCase{"dialog-menu-exit-accessibility", false, Route::MenuExitThroughAccessibility},
                    ExitCase{"dialog-exit-command", false, Route::ExitCommand},
                    ExitCase{"dialog-window-close", false, Route::CloseTheWindow},
                    ExitCase{"frame-menu-exit-accessibility", true, Route::MenuExitThroughAccessibility},
                    ExitCase{"frame-window-close", true, Route::CloseTheWindow}),
    [](const testing::TestParamInfo<ExitCase>& row) {
        std::string name = row.param.label;
        for (char& ch : name)
            ch = ch == '-' ? '_' : ch;
        return name;
    });

TEST_F(ModalExit, NewAndOpenAreRefusedWhileTheDialogRuns)
{
    QTemporaryDir folder;
    const QString dropped = folder.filePath(QStringLiteral("dropped.cam"));
    ASSERT_TRUE(QFile(dropped).open(QIODevice::WriteOnly));
    const HTREEITEM simulator = Simulator();
    const CameraItem* record = &m_app->Record(simulator);
    bool pressed = false;
    bool stillOpen = false;
    WhenModal press([&](QWidget* modal) {
        pressed = PressMenuItem(m_window, 0, QStringLiteral("New"));
        m_app->Frame()->OnDropFiles({dropped});
        QCoreApplication::processEvents();
        stillOpen = QApplication::activeModalWidget() == modal;
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->text() == "Cancel")
                button->click();
    });
    ASSERT_TRUE(m_app->RightClickAndChoose(simulator, ID_VIEW_CAMERA).enabled);
    EXPECT_EQ(press.Title(), "Raw Video File");
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(stillOpen) << "the dialog did not stay open";
    EXPECT_EQ(Simulator(), simulator) << "New rebuilt the tree under the dialog";
    EXPECT_EQ(&m_app->Record(Simulator()), record);
    EXPECT_EQ(m_app->Frame()->GetWindowText(), "Untitled - Quarnel Camera Manager") << "a dropped file was opened";

    // Once the dialog is gone, New works again.
    ASSERT_TRUE(m_app->Frame()->ExecuteCommand(ID_FILE_NEW));
    EXPECT_NE(&m_app->Record(Simulator()), record);
}
} // namespace
