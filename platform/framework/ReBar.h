// CReBar: a bar of bands, each holding another control bar (toolbar, dialog bar).
#pragma once

#include "platform/framework/ControlBar.h"

#include <QString>

class CBitmap;

class CReBar : public CControlBar {
public:
    CReBar();
    ~CReBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwCtrlStyle = RBS_BANDBORDERS,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                UINT nID = AFX_IDW_REBAR);
    // Moves pBar into a new band at the end. Text and background bitmap are not drawn here.
    BOOL AddBar(CWnd* pBar, const QString& text = {}, CBitmap* pbmp = nullptr,
                DWORD dwStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    int GetBandCount() const { return m_nBands; }

private:
    int m_nBands = 0;
};
