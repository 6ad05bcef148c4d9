// The main window's bars and panes.
#include "app/MainFrm.h"

#include "app/resources/ids/Resource.h"
#include "catalogue/ManagerView.h"
#include "liveview/CameraView.h"
#include "platform/framework/RuntimeClass.h"

namespace {
// The status bar's panes: the message, then the lock-key indicators.
constexpr UINT kIndicators[] = {
    ID_SEPARATOR,
    ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,
    ID_INDICATOR_SCRL,
};
} // namespace

CMainFrame::CMainFrame() = default;

// The bars and panes go while the frame is whole.
CMainFrame::~CMainFrame() { DestroyWindow(); }

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) { return CFrameWnd::PreCreateWindow(cs); }

// The base class goes first, then the bars are made as children of this frame. The first failure
// returns -1 and skips the later steps; 0 comes back only when every bar is up.
int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The || stops at the first failure, so the buttons are loaded only into a toolbar that
    // exists.
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                               CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!m_wndDlgBar.Create(this, IDD_DIALOGBAR, CBRS_ALIGN_TOP, AFX_IDW_DIALOGBAR))
        return -1;
    // The rebar comes after the two bars because AddBar takes pointers to them; the toolbar is
    // added first, the message band second.
    if (!m_wndReBar.Create(this, RBS_BANDBORDERS,
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_ALIGN_TOP |
                               CBRS_BORDER_BOTTOM,
                           AFX_IDW_REBAR) ||
        !m_wndReBar.AddBar(&m_wndToolBar, QString(), nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP) ||
        !m_wndReBar.AddBar(&m_wndDlgBar, QString(), nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP))
        return -1;
    // The count comes from the array itself, so a pane added to kIndicators needs no change here.
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;
    // The present style is read back and the two flags are or-ed in, so bits already set are kept.
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    return 0;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return FALSE;
    if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CManagerView), SIZE{200, 100}, pContext) ||
        !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CCameraView), SIZE{100, 100}, pContext)) {
        // By now the splitter exists and may already hold the camera tree, so it is taken down
        // before the failure is reported.
        m_wndSplitter.DestroyWindow();
        return FALSE;
    }
    return TRUE;
}
