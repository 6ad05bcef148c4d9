// The user's hands and eyes on the whole application: start-up, clicks, dialogs, screenshots.
#include "tests/support/app/AppDriver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QWidget>

#include <array>
#include <cstdlib>

#include "app/MainFrm.h"
#include "app/resources/VidmoResources.h"
#include "catalogue/ManagerView.h"
#include "catalogue/VidmoDoc.h"
#include "liveview/CameraView.h"
#include "platform/framework/Menu.h"
#include "platform/framework/ProfileStore.h"
#include "platform/framework/Resources.h"
#include "platform/media/MediaPlatform.h"
#include "simulator/RawVideoDlgTemplate.h"

namespace {
// Channels are 0 to 255, kept as int so that the differences taken in Near can go negative before
// std::abs.
struct Colour {
    int r, g, b;
};

// The six coloured bars of the generator (75% bars), as BT.601 shows them.
constexpr std::array<Colour, 6> kBarColours = {
    {{191, 191, 0}, {0, 191, 191}, {0, 191, 0}, {191, 0, 191}, {191, 0, 0}, {0, 0, 191}}};

// Each channel must match on its own. Any two bars differ by 191 in at least one channel, more
// than twice the default tolerance of 50, so no pixel can match two bars: a channel reading 141
// counts as 191, one reading 50 counts as 0, and 100 fits neither. Grey and white match no bar.
bool Near(QRgb pixel, const Colour& c, int tolerance = 50)
{
    return std::abs(qRed(pixel) - c.r) <= tolerance && std::abs(qGreen(pixel) - c.g) <= tolerance &&
           std::abs(qBlue(pixel) - c.b) <= tolerance;
}

// Sends a right click at pos (in widget's coordinates) and the context-menu request it brings.
// A click from the mouse also moves the focus to a widget that takes it on clicks, which the
// toolkit does only for events from the window system; here the driver does it.
void RightClick(QWidget* widget, const QPoint& pos, QWidget* focusTarget)
{
    if (focusTarget->focusPolicy() & Qt::ClickFocus) {
        focusTarget->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // On a release the buttons argument holds what is still pressed afterwards, hence NoButton
    // here where the press has RightButton.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &menu);
}

// While it lives, a tracked popup reports command's state into state and chooses it if enabled.
popup_menu::Chooser ChooseIfEnabled(UINT command, MenuState* state)
{
    // The lambda keeps the bare pointer, so the MenuState must outlive the chooser. Both callers
    // declare the state before the chooser for this reason.
    return [command, state](QMenu& menu, const QPoint&) -> QAction* {
        state->shown = true;
        for (QAction* action : menu.actions())
            state->texts << action->text();
        // A command missing from the popup leaves enabled and checked false while shown is true;
        // texts then tells a missing command from a disabled one.
        QAction* item = popup_menu::FindCommand(menu, command);
        if (!item)
            return nullptr;
        state->enabled = item->isEnabled();
        // Read before the action is returned, so this is the mark from before the command runs.
        state->checked = item->isChecked();
        return state->enabled ? item : nullptr;
    };
}
} // namespace

// The handler is in place before Start, so message boxes raised during start-up are recorded and
// answered with OK too. It appends to m_messages, which is declared ahead of m_boxes and so is
// built first and destroyed last.
AppDriver::AppDriver()
    : m_boxes([this](const QString&, const QString& text, unsigned) {
          m_messages << text;
          return IDOK;
      })
{
}

AppDriver::~AppDriver()
{
    // The application goes before the resources it was started with are cleared. m_boxes is a
    // member and outlives this body, so a message box raised during the teardown still gets its
    // answer.
    m_answer.reset();
    m_app.reset();
    Resources::Clear();
}

bool AppDriver::Start(bool keepProfile)
{
    RegisterMediaPlatform();
    InstallVidmoResources();
    m_app = std::make_unique<CVidmoApp>();
    if (!AfxWinInit())
        return false;
    m_app->m_lpCmdLine.clear();
    // Needs the application object for its name, and must come before both the removal and
    // InitInstance so that they work on this profile.
    profile_store::SetLocation(QStringLiteral("Quarnel"), m_app->m_pszAppName);
    if (!keepProfile)
        QFile::remove(profile_store::FilePath());
    if (!m_app->InitInstance())
        return false;
    QWidget* window = Frame()->GetSafeHwnd();
    window->resize(900, 520);
    window->raise();
    window->activateWindow();
    // Activation depends on the window system and may never come, so after three seconds a window
    // that is merely visible is accepted.
    return PumpUntil([window] { return window->isVisible() && window->isActiveWindow(); }, 3000) || window->isVisible();
}

bool AppDriver::Close()
{
    Frame()->GetSafeHwnd()->close();
    // Once this holds, Frame() gives null, and Doc, Tree and Pane, which dereference it, must not
    // be called until another Start.
    return PumpUntil([this] { return m_app->m_pMainWnd == nullptr; });
}

CMainFrame* AppDriver::Frame() const { return dynamic_cast<CMainFrame*>(m_app->m_pMainWnd); }

CVidmoDoc* AppDriver::Doc() const { return dynamic_cast<CVidmoDoc*>(Frame()->GetActiveDocument()); }

CTreeCtrl& AppDriver::Tree() const { return Doc()->GetManagerView()->GetTreeCtrl(); }

// The second column of the splitter's first row must hold a CCameraView, as the cast result is
// dereferenced unchecked.
CCameraView& AppDriver::Pane() const { return *dynamic_cast<CCameraView*>(Frame()->GetSplitterWnd().GetPane(0, 1)); }

HTREEITEM AppDriver::Find(const QString& text) const
{
    QTreeWidget* tree = Tree().GetTreeWidget();
    // The search covers every level of the tree; when captions repeat, the first match is
    // returned.
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// The item's data is taken as the address of its CameraItem without a check, so pass only entries
// that carry a record.
CameraItem& AppDriver::Record(HTREEITEM item) const { return *reinterpret_cast<CameraItem*>(Tree().GetItemData(item)); }

MenuState AppDriver::RightClickAndChoose(HTREEITEM item, UINT command)
{
    MenuState state;
    QTreeWidget* tree = Tree().GetTreeWidget();
    // Scrolling comes first because the rectangle below is in viewport coordinates and would
    // otherwise lie outside the visible area for a row scrolled away.
    tree->scrollToItem(item);
    const QRect row = tree->visualItemRect(item);
    popup_menu::ScopedChooser chooser(ChooseIfEnabled(command, &state));
    // The viewport receives the mouse events, while the focus belongs to the tree itself.
    RightClick(tree->viewport(), QPoint(row.left() + 8, row.center().y()), tree);
    QCoreApplication::processEvents();
    return state;
}

MenuState AppDriver::RightClickPaneAndChoose(UINT command)
{
    MenuState state;
    QWidget* pane = Pane().GetSafeHwnd();
    popup_menu::ScopedChooser chooser(ChooseIfEnabled(command, &state));
    RightClick(pane, QPoint(pane->width() / 2, pane->height() / 2), pane);
    QCoreApplication::processEvents();
    return state;
}

void AppDriver::AnswerDialogs(std::function<void(CDialog&)> driver)
{
    // Dropping the old driver first keeps the two from overlapping: plain assignment would build
    // the new one before destroying the old. An empty function just removes the current driver.
    m_answer.reset();
    if (driver)
        m_answer = std::make_unique<dialog_driver::ScopedDriver>(std::move(driver));
}

std::function<void(CDialog&)> AppDriver::Fill(std::optional<DialogInput> input)
{
    // The input is captured by value, since the driver runs later, when a dialog opens.
    return [input](CDialog& dialog) {
        const auto edit = [&dialog](int id) { return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id)); };
        if (!input) {
            qobject_cast<QPushButton*>(dialog.GetDlgItem(IDCANCEL))->click();
            return;
        }
        edit(IDC_FILENAME)->setText(input->name);
        qobject_cast<QComboBox*>(dialog.GetDlgItem(IDC_FOURCC))->setCurrentIndex(input->fourCCIndex);
        // DialogInput has no head size, so files used with it must start directly with the first
        // frame.
        edit(IDC_HEAD)->setText(QStringLiteral("0"));
        edit(IDC_WIDTH)->setText(QString::number(input->width));
        edit(IDC_HEIGHT)->setText(QString::number(input->height));
        edit(IDC_FPS)->setText(QString::number(input->fps));
        qobject_cast<QPushButton*>(dialog.GetDlgItem(IDOK))->click();
    };
}

QImage AppDriver::Shot(const std::string& name)
{
    QWidget* window = Frame()->GetSafeHwnd();
    window->raise();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QWidget* pane = Pane().GetSafeHwnd();
    const QPoint origin = pane->mapToGlobal(QPoint(0, 0));
    QScreen* screen = window->screen();
    // Grabs the screen area rather than the widget, so anything lying over the pane would be in
    // the picture; that is why the window is raised first.
    const QImage shot = screen->grabWindow(0, origin.x(), origin.y(), pane->width(), pane->height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QStringLiteral("/tmp/vidmo-shots"));
    shot.save(QStringLiteral("/tmp/vidmo-shots/e2e-%1.png").arg(QString::fromStdString(name)));
    return shot;
}

QImage AppDriver::WindowShot(const std::string& name)
{
    QWidget* window = Frame()->GetSafeHwnd();
    window->raise();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // The frame geometry takes in the title bar and borders that the window manager adds.
    const QRect frame = window->frameGeometry();
    const QImage shot = window->screen()
                            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QStringLiteral("/tmp/vidmo-shots"));
    shot.save(QStringLiteral("/tmp/vidmo-shots/e2e-%1.png").arg(QString::fromStdString(name)));
    return shot;
}

int AppDriver::BarColours(const QImage& image)
{
    if (image.isNull())
        return 0;
    const int y = image.height() / 2;
    int found = 0;
    for (const Colour& colour : kBarColours) {
        int run = 0;
        // A colour needs four matching pixels in a row, which keeps blended pixels at bar edges
        // from counting. Three matches, a miss and four matches give runs of 3, 0 and 4, and the
        // scan stops there.
        for (int x = 0; x < image.width() && run < 4; ++x)
            run = Near(image.pixel(x, y), colour) ? run + 1 : 0;
        found += run >= 4 ? 1 : 0;
    }
    return found;
}

double AppDriver::RowChange(const QImage& a, const QImage& b)
{
    // Pictures that can't be compared pixel by pixel count as wholly changed, for instance after
    // the pane was resized. Past this check the width is at least 1, so the division below is
    // sound.
    if (a.isNull() || a.size() != b.size())
        return 1.0;
    const int y = a.height() / 2;
    int changed = 0;
    for (int x = 0; x < a.width(); ++x) {
        const QRgb p = a.pixel(x, y);
        const QRgb q = b.pixel(x, y);
        // A shift from the yellow to the cyan bar sums to 382 and counts; noise of 40 in each
        // channel sums to exactly 120 and does not.
        if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 120)
            ++changed;
    }
    return static_cast<double>(changed) / a.width();
}

bool AppDriver::WaitForBars(const std::string& name, QImage* shot, int timeout)
{
    // PumpUntil asks once more after its loop ends, so the answer returned always belongs to the
    // picture left in shot. Each try overwrites the same PNG.
    return PumpUntil(
        [&] {
            *shot = Shot(name);
            return BarColours(*shot) >= 5;
        },
        timeout);
}

bool AppDriver::WaitForMovement(const QImage& before, const std::string& name, QImage* shot, int timeout)
{
    // Requiring the bars as well keeps a blank pane from passing as movement. In a pane 400 pixels
    // wide, 8 changed pixels are not enough and 9 are.
    return PumpUntil(
        [&] {
            *shot = Shot(name);
            return BarColours(*shot) >= 5 && RowChange(before, *shot) > 0.02;
        },
        timeout);
}
