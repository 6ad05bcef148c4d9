// Rebars: a row of bands, each a gripper and the control bar it holds.
#include "platform/framework/ReBar.h"

#include "platform/framework/ResourceIds.h"
#include "platform/framework/Resources.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QWidget>

// Builds a framed row widget and fills it with bands, each wrapping the widget of an existing
// control bar. Create has to succeed before AddBar can do its work, since AddBar inserts into the
// layout that Create sets up. AddBar keeps no pointer to the bar object; it moves only the bar's
// widget, which becomes a child of the new band.
CReBar::CReBar() = default;
CReBar::~CReBar() = default;

BOOL CReBar::Create(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    if (GetSafeHwnd())
        return FALSE;
    auto* rebar = new QFrame(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
    rebar->setObjectName(QStringLiteral("rebar"));
    rebar->setAccessibleName(Resources::LoadStringOr(IDS_NAME_REBAR, QStringLiteral("Rebar")));
    if (dwStyle & CBRS_BORDER_BOTTOM)
        rebar->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(rebar);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing((dwCtrlStyle & RBS_BANDBORDERS) ? 6 : 2);
    layout->addStretch(1);
    return AttachToFrame(pParentWnd, rebar, dwStyle, nID);
}

BOOL CReBar::AddBar(CWnd* pBar, const QString& text, CBitmap*, DWORD dwStyle)
{
    QWidget* rebar = GetSafeHwnd();
    QWidget* bar = pBar ? pBar->GetSafeHwnd() : nullptr;
    if (!rebar || !bar)
        return FALSE;
    auto* band = new QWidget(rebar);
    band->setProperty("vidmo.band", true);
    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    if (dwStyle & RBBS_GRIPPERALWAYS) {
        auto* gripper = new QFrame(band);
        gripper->setFrameShape(QFrame::VLine);
        gripper->setFrameShadow(QFrame::Raised);
        gripper->setLineWidth(2);
        layout->addWidget(gripper);
    }
    if (!text.isEmpty())
        band->setAccessibleName(text);
    // Read before the layout takes the bar, because Qt hides a widget when it gives it a new
    // parent. A bar that came in hidden gets a hidden band too, so no lone gripper shows.
    const bool visible = !bar->isHidden();
    layout->addWidget(bar);
    bar->setVisible(visible);
    // Bands sit before the stretch that fills the rest of the row.
    auto* rowLayout = static_cast<QHBoxLayout*>(rebar->layout());
    // The stretch stays the last item: with two bands the count is 3, and the new band goes in at
    // index 2.
    rowLayout->insertWidget(rowLayout->count() - 1, band);
    band->setVisible(visible);
    ++m_nBands;
    return TRUE;
}
