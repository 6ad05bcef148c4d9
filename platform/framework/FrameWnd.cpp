// Frame windows over QMainWindow: menu bar, accelerators, bar areas, caption and command routing.
#include "platform/framework/FrameWnd.h"

#include "platform/base/ModalRun.h"
#include "platform/framework/CmdUI.h"
#include "platform/framework/ControlBar.h"
#include "platform/framework/CreateContext.h"
#include "platform/framework/Document.h"
#include "platform/framework/RecentFileList.h"
#include "platform/framework/ResourceIds.h"
#include "platform/framework/Resources.h"
#include "platform/framework/RuntimeClass.h"
#include "platform/framework/SplitterWnd.h"
#include "platform/framework/StatusBar.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr const char* kMruProperty = "vidmo.mru";
constexpr int kIdleUpdateMs = 200;

// The first window fits the screen's free area: its bars' natural widths give way on a screen
// smaller than they are, and no part of it starts off screen.
void FitToAvailableArea(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize needed = window->minimumSizeHint();
    if (needed.width() > area.width() || needed.height() > area.height())
        window->setMinimumSize(needed.boundedTo(area.size()));
    QRect placed(window->pos(), window->size().boundedTo(area.size()));
    placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), area.top(), area.bottom() + 1 - placed.height()));
    window->setGeometry(placed);
}
} // namespace

// The frame's top-level widget: closing it asks the frame, which ends the application.
class FrameWidget : public QMainWindow {
public:
    explicit FrameWidget(CFrameWnd* frame) : m_pFrame(frame) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // An accepted close event would let Qt hide the window at once; ignoring it leaves the
        // decision to OnClose.
        event->ignore();
        // The frame destroys this widget, so it does so after the event has been handled.
        QPointer<FrameWidget> self(this);
        CFrameWnd* frame = m_pFrame;
        QMetaObject::invokeMethod(
            this,
            [self, frame] {
                if (self)
                    frame->OnClose();
            },
            Qt::QueuedConnection);
    }

private:
    CFrameWnd* m_pFrame;
};

CFrameWnd::CFrameWnd()
{
    MapCommand(ID_VIEW_TOOLBAR, [this] { OnBarCheck(AFX_IDW_TOOLBAR); });
    MapCommand(ID_VIEW_STATUS_BAR, [this] { OnBarCheck(AFX_IDW_STATUS_BAR); });
    MapUpdateCommandUI(ID_VIEW_TOOLBAR, [this](CCmdUI* pCmdUI) { OnUpdateControlBarMenu(pCmdUI); });
    MapUpdateCommandUI(ID_VIEW_STATUS_BAR, [this](CCmdUI* pCmdUI) { OnUpdateControlBarMenu(pCmdUI); });
    MapCommandRange(ID_NEXT_PANE, ID_PREV_PANE, [this](UINT nID) { OnNextPane(nID); });
}

// Virtual dispatch no longer reaches derived classes here, so the call names its version. After an
// earlier DestroyWindow it finds no window and returns at once.
CFrameWnd::~CFrameWnd() { CFrameWnd::DestroyWindow(); }

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (GetSafeHwnd())
        return FALSE;
    CREATESTRUCT cs;
    cs.style = dwDefaultStyle;
    cs.hwndParent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    cs.lpszName = Resources::LoadString(nIDResource).section(QLatin1Char('\n'), 0, 0);
    cs.lpCreateParams = pContext;
    if (!PreCreateWindow(cs))
        return FALSE;
    m_dwStyle = cs.style;
    m_strTitle = cs.lpszName;
    if (pContext)
        m_pDocument = pContext->m_pCurrentDoc;

    auto* widget = new FrameWidget(this);
    widget->setObjectName(QStringLiteral("mainframe"));
    auto* central = new QWidget(widget);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pTopArea = new QVBoxLayout();
    m_pTopArea->setSpacing(0);
    m_pClientArea = new QVBoxLayout();
    m_pBottomArea = new QVBoxLayout();
    column->addLayout(m_pTopArea);
    column->addLayout(m_pClientArea, 1);
    column->addLayout(m_pBottomArea);
    widget->setCentralWidget(central);
    widget->setWindowTitle(m_strTitle);
    const QIcon icon = Resources::LoadIcon(nIDResource);
    if (!icon.isNull())
        widget->setWindowIcon(icon);
    QSize size(cs.cx > 0 ? cs.cx : 960, cs.cy > 0 ? cs.cy : 640);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    widget->resize(size);
    SubclassWidget(widget, 0);

    if (m_menuDefault.LoadMenu(nIDResource))
        BuildMenuBar();
    BuildAccelerators(nIDResource);

    if (OnCreate(&cs) == -1) {
        DestroyWindow();
        return FALSE;
    }
    FitToAvailableArea(widget);
    m_pIdleTimer = std::make_unique<QTimer>();
    QObject::connect(m_pIdleTimer.get(), &QTimer::timeout, widget, [this] { OnIdleUpdateCmdUI(); });
    m_pIdleTimer->start(kIdleUpdateMs);
    OnIdleUpdateCmdUI();
    return TRUE;
}

void CFrameWnd::BuildMenuBar()
{
    auto* window = static_cast<QMainWindow*>(GetSafeHwnd());
    QMenuBar* bar = window->menuBar();
    bar->setAccessibleName(Resources::LoadStringOr(IDS_NAME_MENU_BAR, QStringLiteral("Menu Bar")));
    for (int i = 0; i < m_menuDefault.GetMenuItemCount(); ++i) {
        CMenu* sub = m_menuDefault.GetSubMenu(i);
        if (!sub)
            continue;
        QMenu* popup = sub->GetSafeHmenu();
        bar->addMenu(popup);
        QObject::connect(popup, &QMenu::aboutToShow, window, [this, popup] { UpdateMenu(popup); });
        // The menus live outside the window's widgets, so their prompts come here directly.
        QObject::connect(popup, &QMenu::hovered, window, [this](QAction* action) { ShowMenuPrompt(action); });
        QObject::connect(popup, &QMenu::aboutToHide, window, [this] { SetMessageText(AFX_IDS_IDLEMESSAGE); });
        QObject::connect(popup, &QMenu::triggered, window, [this, window, popup](QAction* action) {
            // An assistive tool's Press triggers the item without the menu's own choosing, which
            // would have closed it: it closes here, as it does for the mouse and the keys.
            popup->hide();
            // The command runs after the trigger has returned: an assistive tool's call is
            // answered at once, even when the command opens a dialog.
            if (const UINT id = popup_menu::CommandOf(action))
                QMetaObject::invokeMethod(
                    window, [this, id] { ExecuteCommand(id); }, Qt::QueuedConnection);
        });
    }
}

void CFrameWnd::UpdateMenuBar()
{
    auto* window = static_cast<QMainWindow*>(GetSafeHwnd());
    if (!window || !window->menuBar())
        return;
    for (QAction* entry : window->menuBar()->actions()) {
        if (QMenu* popup = entry->menu())
            UpdateMenu(popup);
    }
}

void CFrameWnd::BuildAccelerators(UINT nIDResource)
{
    const std::vector<AcceleratorResource>* table = Resources::FindAccelerators(nIDResource);
    if (!table)
        return;
    QWidget* window = GetSafeHwnd();
    for (const AcceleratorResource& accelerator : *table) {
        auto* shortcut = new QShortcut(accelerator.keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        const UINT id = accelerator.nID;
        // Shortcuts take the same path as menu picks, so a disabled command stays disabled from
        // the keyboard.
        QObject::connect(shortcut, &QShortcut::activated, window, [this, id] { ExecuteCommand(id); });
    }
}

void CFrameWnd::UpdateMenu(QMenu* popup)
{
    // Runs before the loop reads the actions, so freshly inserted file entries get their update
    // handlers run as well.
    UpdateRecentFiles(popup);
    for (QAction* action : popup->actions()) {
        if (!action->menu())
            popup_menu::UpdateItem(action, this);
    }
}

void CFrameWnd::UpdateRecentFiles(QMenu* popup)
{
    // The resource's "Recent File" item stands where the list goes; it shows only while the
    // list is empty.
    QAction* placeholder = nullptr;
    std::vector<QAction*> shown;
    for (QAction* action : popup->actions()) {
        if (action->property(kMruProperty).toBool())
            shown.push_back(action);
        else if (popup_menu::CommandOf(action) == ID_FILE_MRU_FILE1)
            placeholder = action;
    }
    if (!placeholder)
        return;
    CWinApp* app = AfxGetApp();
    CRecentFileList* list = app ? app->GetRecentFileList() : nullptr;
    const int count = list ? list->GetCount() : 0;
    placeholder->setVisible(count == 0);
    // The entries are made anew only when the list changed, so that what an assistive tool
    // holds stays valid between updates.
    bool same = static_cast<int>(shown.size()) == count;
    for (int i = 0; same && i < count; ++i)
        same = shown[static_cast<std::size_t>(i)]->text() == list->GetDisplayName(i);
    if (same)
        return;
    for (QAction* action : shown)
        delete action;
    for (int i = 0; i < count; ++i) {
        auto* entry = new QAction(list->GetDisplayName(i), popup);
        entry->setProperty("vidmo.cmd", ID_FILE_MRU_FILE1 + static_cast<UINT>(i));
        entry->setProperty(kMruProperty, true);
        entry->setStatusTip(Resources::Prompt(ID_FILE_MRU_FILE1 + static_cast<UINT>(i)));
        popup->insertAction(placeholder, entry);
    }
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    auto* context = lpCreateStruct ? static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    return OnCreateClient(lpCreateStruct, context) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // Having no view class counts as success and leaves the client area empty.
    if (!pContext || !pContext->m_pNewViewClass)
        return TRUE;
    std::unique_ptr<CView> view = pContext->m_pNewViewClass->CreateAs<CView>();
    if (!view || !view->Create(this, AFX_IDW_PANE_FIRST, pContext))
        return FALSE;
    SetClientWidget(view->GetSafeHwnd());
    m_pClientView = std::move(view);
    return TRUE;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pActiveView;
    if (old == pViewNew)
        return;
    // The pointer changes before anyone is told, so a handler that asks for the active view
    // already gets the new one. The old view hears first, then the new.
    m_pActiveView = pViewNew;
    if (bNotify) {
        if (old)
            old->OnActivateView(FALSE, pViewNew, old);
        if (pViewNew)
            pViewNew->OnActivateView(TRUE, pViewNew, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    if (m_pActiveView && m_pActiveView->GetDocument())
        return m_pActiveView->GetDocument();
    return m_pDocument;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    if (pDoc)
        m_pDocument = pDoc;
    if (!m_pActiveView && pDoc) {
        POSITION pos = pDoc->GetFirstViewPosition();
        if (CView* first = pDoc->GetNextView(pos))
            SetActiveView(first);
    }
    if (pDoc) {
        POSITION pos = pDoc->GetFirstViewPosition();
        // GetNextView moves pos on before the view is initialized; a null pos ends the loop.
        while (pos) {
            if (CView* view = pDoc->GetNextView(pos))
                view->OnInitialUpdate();
        }
    }
    OnUpdateFrameTitle(TRUE);
    if (bMakeVisible) {
        ShowWindow(SW_SHOW);
        if (m_pActiveView)
            m_pActiveView->SetFocus();
    }
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!GetSafeHwnd())
        return;
    CDocument* doc = GetActiveDocument();
    // A document with an empty title gets the plain window title, not one that begins with a dash.
    if (bAddToTitle && (m_dwStyle & FWS_ADDTOTITLE) && doc && !doc->GetTitle().isEmpty())
        SetWindowText(doc->GetTitle() + QStringLiteral(" - ") + m_strTitle);
    else
        SetWindowText(m_strTitle);
}

// The unnamed last argument is ignored: the bar changes at once.
void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    QWidget* widget = pBar ? pBar->GetSafeHwnd() : nullptr;
    if (!widget)
        return;
    widget->setVisible(bShow != FALSE);
    // A bar in a rebar band takes its band (and gripper) with it.
    if (QWidget* band = widget->parentWidget(); band && band->property("vidmo.band").toBool())
        band->setVisible(bShow != FALSE);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const
{
    for (CControlBar* bar : m_controlBars) {
        if (bar->GetDlgCtrlID() == nID)
            return bar;
    }
    return nullptr;
}

void CFrameWnd::SetMessageText(const QString& text)
{
    // With no status bar registered the cast yields null and the text is dropped.
    if (auto* bar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR)))
        bar->SetPaneText(0, text);
}

void CFrameWnd::SetMessageText(UINT nID)
{
    SetMessageText(nID == AFX_IDS_IDLEMESSAGE ? Resources::LoadString(nID) : Resources::Prompt(nID));
}

void CFrameWnd::ShowMenuPrompt(const QAction* action)
{
    if (action && !action->statusTip().isEmpty())
        SetMessageText(action->statusTip());
    else
        SetMessageText(AFX_IDS_IDLEMESSAGE);
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
    // Copied: an update handler may add or remove bars.
    const std::vector<CControlBar*> bars = m_controlBars;
    for (CControlBar* bar : bars)
        bar->OnUpdateCmdUI(this, TRUE);
    // The menus' items show their states before they are first opened, for assistive tools
    // that read them closed.
    UpdateMenuBar();
}

BOOL CFrameWnd::ExecuteCommand(UINT nID)
{
    // While a dialog runs modally over the window, a command reaching the window anyway (an
    // assistive tool can press menu items) must not pull the document or the window from under
    // it. Exit alone goes on: it ends the modal run first.
    if (ModalRun::Active() && nID != ID_APP_EXIT)
        return FALSE;
    // A shortcut can fire without any menu having opened, so the state is asked afresh, not read
    // from an item.
    CCmdUI state(nID);
    state.DoUpdate(this, TRUE);
    if (!state.IsEnabled())
        return FALSE;
    return OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The first object to handle the number ends the search, so a view can take a command over
    // from the frame or the application.
    if (m_pActiveView && m_pActiveView->OnCmdMsg(nID, nCode, pCmdUI, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pCmdUI, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pCmdUI, pHandlerInfo);
}

void CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* bar = GetControlBar(nID);
    if (!bar || !bar->GetSafeHwnd())
        return;
    // The hidden state passed as bShow makes this a toggle. isHidden concerns the bar itself, so a
    // shown bar still counts as shown while the frame is not visible.
    ShowControlBar(bar, bar->GetSafeHwnd()->isHidden(), FALSE);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    // Any number but ID_VIEW_TOOLBAR is read as the status bar, so mapping a third bar to this
    // handler needs another case.
    const UINT barID = pCmdUI->m_nID == ID_VIEW_TOOLBAR ? AFX_IDW_TOOLBAR : AFX_IDW_STATUS_BAR;
    CControlBar* bar = GetControlBar(barID);
    pCmdUI->Enable(bar != nullptr);
    pCmdUI->SetCheck(bar && bar->GetSafeHwnd() && !bar->GetSafeHwnd()->isHidden() ? 1 : 0);
}

void CFrameWnd::OnNextPane(UINT nID)
{
    // The splitter directly around the active view is preferred; failing that, the first one found
    // among the window's descendants is used.
    CSplitterWnd* splitter = m_pActiveView ? dynamic_cast<CSplitterWnd*>(m_pActiveView->GetParent()) : nullptr;
    if (!splitter) {
        for (QWidget* child : GetSafeHwnd()->findChildren<QWidget*>()) {
            if ((splitter = dynamic_cast<CSplitterWnd*>(CWnd::FromHandle(child))))
                break;
        }
    }
    if (splitter)
        splitter->ActivateNext(nID == ID_PREV_PANE);
}

void CFrameWnd::OnDropFiles(const QStringList& files)
{
    CWinApp* app = AfxGetApp();
    // Opening replaces the document, which a modal run over the window may still be using.
    if (!app || ModalRun::Active())
        return;
    if (QWidget* window = GetSafeHwnd())
        window->activateWindow();
    for (const QString& file : files)
        app->OpenDocumentFile(file);
}

void CFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    // Only the application's main window ends the program; another frame just destroys itself.
    if (app && app->m_pMainWnd == this)
        app->OnAppExit();
    else
        DestroyWindow();
}

void CFrameWnd::AddBarWidget(QWidget* widget, DWORD dwAlign)
{
    if (!widget)
        return;
    if (auto* status = qobject_cast<QStatusBar*>(widget)) {
        // The window's own status bar shows the prompts of menu items and buttons.
        static_cast<QMainWindow*>(GetSafeHwnd())->setStatusBar(status);
        return;
    }
    // Bars without the bottom flag, side-aligned ones included, go to the top area. Without a
    // window both areas are null and the widget is not placed.
    if ((dwAlign & CBRS_ALIGN_BOTTOM) && m_pBottomArea)
        m_pBottomArea->addWidget(widget);
    else if (m_pTopArea)
        m_pTopArea->addWidget(widget);
}

void CFrameWnd::SetClientWidget(QWidget* widget)
{
    if (widget && m_pClientArea)
        m_pClientArea->addWidget(widget, 1);
}

void CFrameWnd::RegisterControlBar(CControlBar* pBar)
{
    // A bar registered twice is kept once, so it is not updated twice per tick.
    if (std::find(m_controlBars.begin(), m_controlBars.end(), pBar) == m_controlBars.end())
        m_controlBars.push_back(pBar);
}

void CFrameWnd::UnregisterControlBar(CControlBar* pBar)
{
    m_controlBars.erase(std::remove(m_controlBars.begin(), m_controlBars.end(), pBar), m_controlBars.end());
}

BOOL CFrameWnd::DestroyWindow()
{
    if (!GetSafeHwnd())
        return FALSE;
    // The timer stops first, so no refresh can reach bars or views during the teardown.
    m_pIdleTimer.reset();
    SetActiveView(nullptr, FALSE);
    m_controlBars.clear();
    // The view's window goes while its object is still alive; the object is released only after
    // the frame's window.
    if (m_pClientView)
        m_pClientView->DestroyWindow();
    const BOOL destroyed = CWnd::DestroyWindow();
    m_pClientView.reset();
    // The layouts went with the window, and null keeps AddBarWidget and SetClientWidget from using
    // them.
    m_pTopArea = m_pBottomArea = m_pClientArea = nullptr;
    m_menuDefault.DestroyMenu();
    return destroyed;
}
