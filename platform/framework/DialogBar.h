// CDialogBar: a control bar whose contents come from a dialog template.
#pragma once

#include "platform/framework/ControlBar.h"

class CDialogBar : public CControlBar {
public:
    CDialogBar();
    ~CDialogBar() override;

    // Lays the controls of dialog template nIDTemplate out in the bar (dialog units).
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
};
