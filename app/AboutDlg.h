// CAboutDlg: the About box (dialog 100).
#pragma once

#include "platform/framework/Dialog.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
