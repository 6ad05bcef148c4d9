// The application's start-up and its own commands.
#include "app/VidmoApp.h"

#include "app/AboutDlg.h"
#include "app/MainFrm.h"
#include "app/resources/ids/Resource.h"
#include "catalogue/ManagerView.h"
#include "catalogue/VidmoDoc.h"
#include "platform/framework/CommandLineInfo.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/Resources.h"
#include "platform/framework/RuntimeClass.h"
#include "platform/framework/SingleDocTemplate.h"

// No name of its own: the framework takes it from string 57344.
CVidmoApp::CVidmoApp()
{
    MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    MapCommand(ID_FILE_NEW, [this] { CWinApp::OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { CWinApp::OnFileOpen(); });
}

BOOL CVidmoApp::InitInstance()
{
    // The toolkit's controls need no registration here, so start-up begins with the
    // framework's own step.
    CWinApp::InitInstance();

    if (!AfxSocketInit()) {
        AfxMessageBox(Resources::LoadString(IDP_SOCKETS_INIT_FAILED));
        return FALSE;
    }
    if (!AfxOleInit()) {
        AfxMessageBox(Resources::LoadString(IDP_OLE_INIT_FAILED));
        return FALSE;
    }

    SetRegistryKey(QStringLiteral("Quarnel"));
    LoadStdProfileSettings(10);

    auto docTemplate = std::make_unique<CSingleDocTemplate>(IDR_MAINFRAME, RUNTIME_CLASS(CVidmoDoc),
                                                            RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CManagerView));
    AddDocTemplate(std::move(docTemplate));

    // The ".cam" type and the open verb come from the installed desktop entry and MIME type;
    // the program registers nothing itself.
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->DragAcceptFiles();
    return TRUE;
}

int CVidmoApp::ExitInstance() { return CWinApp::ExitInstance(); }

void CVidmoApp::OnAppAbout()
{
    CAboutDlg aboutDlg(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr);
    aboutDlg.DoModal();
}
