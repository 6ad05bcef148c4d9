// Control bars: bar style and placement in the frame's top or bottom area.
#include "platform/framework/ControlBar.h"

#include "platform/framework/FrameWnd.h"

// Ties a bar to its frame: AttachToFrame adopts the widget, then places and registers it with the
// frame, and the destructor unregisters the bar from whichever frame GetParentFrame returns.
CControlBar::CControlBar() = default;

CControlBar::~CControlBar()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->UnregisterControlBar(this);
}

void CControlBar::SetBarStyle(DWORD dwStyle)
{
    const DWORD old = m_dwStyle;
    m_dwStyle = dwStyle;
    if (old != dwStyle)
        OnBarStyleChange(old, dwStyle);
}

void CControlBar::OnUpdateCmdUI(CCmdTarget*, BOOL) {}

void CControlBar::OnBarStyleChange(DWORD, DWORD) {}

BOOL CControlBar::AttachToFrame(CWnd* pParentWnd, QWidget* widget, DWORD dwStyle, UINT nID)
{
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    SubclassWidget(widget, nID);
    // Keeps the low 16 bits only, so 0x10000004 is stored as 0x0004; placement and visibility
    // below therefore read the argument. OnBarStyleChange is not called here.
    m_dwStyle = dwStyle & 0xFFFF;
    if (frame) {
        frame->AddBarWidget(widget,
                            dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM | CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT));
        frame->RegisterControlBar(this);
    }
    widget->setVisible((dwStyle & WS_VISIBLE) != 0);
    return TRUE;
}
