// CVidmoApp: the application: start-up in order, the document template, and About.
#pragma once

#include "platform/framework/WinApp.h"

class CVidmoApp : public CWinApp {
public:
    CVidmoApp();

    BOOL InitInstance() override;
    int ExitInstance() override;
    void OnAppAbout();
};
