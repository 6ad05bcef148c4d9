// Drives the whole application as a user would: start-up as main() does, clicks on the tree and
// the pane, the Raw Video File dialog, and screenshots of the pane read back from the X screen.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/VidmoApp.h"
#include "catalogue/record/CameraItem.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/TreeCtrl.h"
#include "tests/support/TestEnvironment.h"

class CCameraView;
class CMainFrame;
class CVidmoDoc;

// What a popup looked like when it opened: each command's enabled state and check mark.
struct MenuState {
    bool shown = false;
    bool enabled = false;
    bool checked = false;
    QStringList texts;
};

// The settings typed into the Raw Video File dialog.
struct DialogInput {
    QString name;        // a file path or "udp:PORT"
    int fourCCIndex = 0; // YV12, IYUV, Y800, YUY2
    int width = 176;
    int height = 144;
    int fps = 30;
};

class AppDriver {
public:
    AppDriver();
    ~AppDriver();
    AppDriver(const AppDriver&) = delete;
    AppDriver& operator=(const AppDriver&) = delete;

    // Starts the application the way main() does, with the profile removed first unless
    // keepProfile (a restart after an earlier run's Exit).
    bool Start(bool keepProfile = false);
    // Closes the main window as its close button does and waits until the application let it go.
    bool Close();

    CMainFrame* Frame() const;
    CVidmoDoc* Doc() const;
    CTreeCtrl& Tree() const;
    CCameraView& Pane() const;
    // The entry of the tree whose caption is text, or null.
    HTREEITEM Find(const QString& text) const;
    CameraItem& Record(HTREEITEM item) const;

    // A right click on item's caption: the mouse press and the context-menu request go to the
    // tree's widget; the "Manager" popup that opens chooses command if it is enabled there.
    // Returns what the popup showed for command.
    MenuState RightClickAndChoose(HTREEITEM item, UINT command);
    // The same on the camera pane, whose popup holds the renderer commands.
    MenuState RightClickPaneAndChoose(UINT command);
    // Runs driver for the next dialogs shown, as a user answering them.
    void AnswerDialogs(std::function<void(CDialog&)> driver);
    // A driver that types input and presses OK (or Cancel when input is empty).
    static std::function<void(CDialog&)> Fill(std::optional<DialogInput> input);

    // The pane as the X screen shows it, saved as /tmp/vidmo-shots/e2e-NAME.png.
    QImage Shot(const std::string& name);
    // The whole main window, saved the same way.
    QImage WindowShot(const std::string& name);
    // Polls the pane until it shows the colour bars (at least five of the six colours along its
    // middle row), at most timeout ms; the last shot.
    bool WaitForBars(const std::string& name, QImage* shot, int timeout = 8000);
    // Polls until the pane's bars sit elsewhere than in before; the last shot.
    bool WaitForMovement(const QImage& before, const std::string& name, QImage* shot, int timeout = 8000);

    const QStringList& Messages() const { return m_messages; }

    // How many of the six coloured bars appear along the middle row of image.
    static int BarColours(const QImage& image);
    // The share of middle-row pixels that differ clearly between a and b.
    static double RowChange(const QImage& a, const QImage& b);

private:
    QStringList m_messages;
    message_box::ScopedHandler m_boxes;
    std::unique_ptr<CVidmoApp> m_app;
    std::unique_ptr<dialog_driver::ScopedDriver> m_answer;
};

// Runs the event loop until done() holds or timeout ms pass; done()'s last answer.
inline bool PumpUntil(const std::function<bool()>& done, int timeout = 8000)
{
    return test_env::PumpUntil(done, timeout);
}
