// The application object: start-up services, profile, recent files, New/Open and the event loop.
#include "platform/framework/WinApp.h"

#include "platform/base/ModalRun.h"
#include "platform/framework/CmdUI.h"
#include "platform/framework/CommandLineInfo.h"
#include "platform/framework/Document.h"
#include "platform/framework/FileDialog.h"
#include "platform/framework/FileNames.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/ProfileStore.h"
#include "platform/framework/RecentFileList.h"
#include "platform/framework/ResourceIds.h"
#include "platform/framework/Resources.h"
#include "platform/framework/SingleDocTemplate.h"
#include "platform/framework/TerminationSignals.h"
#include "platform/framework/ToolkitTranslations.h"

#include <QApplication>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {
CWinApp* g_app = nullptr;
// Given by AfxSetCommandLine, with a file name's bytes kept.
std::optional<QStringList> g_commandLine;

QtMessageHandler g_previousMessageHandler = nullptr;

// The toolkit ends the process with exit() once it has said that its display connection broke.
// Told first, the application closes its windows and stores its profile while the toolkit lives.
void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The toolkit hands back its default handler when none was installed before.
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, message);
    const QCoreApplication* toolkit = QCoreApplication::instance();
    if (type == QtWarningMsg && g_app && toolkit && QThread::currentThread() == toolkit->thread() &&
        message.startsWith(QLatin1String("The X11 connection broke")))
        g_app->EndWithoutDisplay();
}

// Any other exit() from inside the event loop: the toolkit's statics may be going already, so
// the windows are left as they are rather than destroyed.
extern "C" void OnExitDuringEventLoop()
{
    if (g_app)
        g_app->AbandonWindows();
}
} // namespace

CWinApp::CWinApp(const QString& appName) : m_pszAppName(appName)
{
    g_app = this;
    MapCommand(ID_APP_EXIT, [this] { OnAppExit(); });
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](UINT nID) { OnOpenRecentFile(nID); });
    MapUpdateCommandUIRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST,
                            [this](CCmdUI* pCmdUI) { OnUpdateRecentFileMenu(pCmdUI); });
    // An exit asked for during a modal run goes on once the command that ran it has returned.
    ModalRun::SetEndedListener([this] {
        if (m_bExitRequested)
            PostExit();
    });
}

CWinApp::~CWinApp()
{
    CloseAllDocuments();
    if (g_app == this) {
        ModalRun::SetEndedListener(nullptr);
        g_app = nullptr;
    }
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
    return 0;
}

int CWinApp::Run()
{
    if (m_pMainWnd) {
        [[maybe_unused]] static const bool registered = std::atexit(OnExitDuringEventLoop) == 0;
        g_previousMessageHandler = qInstallMessageHandler(OnToolkitMessage);
        // A session end, a service stop or Ctrl+C closes the main window as its close box does.
        TerminationSignals terminationWatch([this] {
            if (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
                m_pMainWnd->GetSafeHwnd()->close();
            else
                QCoreApplication::quit();
        });
        m_bInEventLoop = true;
        QApplication::exec();
        m_bInEventLoop = false;
        qInstallMessageHandler(g_previousMessageHandler);
    }
    CloseAllDocuments();
    const int code = ExitInstance();
    // The views store their settings as they close, after the event loop has ended.
    profile_store::ShowPendingReport();
    return code;
}

void CWinApp::EndWithoutDisplay()
{
    if (!m_bInEventLoop)
        return;
    m_bInEventLoop = false;
    // What a close stores: the views' settings as they go, and the recent files. Nothing is
    // shown, the display is gone.
    CloseAllDocuments();
    ExitInstance();
}

void CWinApp::AbandonWindows()
{
    if (!m_bInEventLoop)
        return;
    m_bInEventLoop = false;
    // Kept reachable from a static so that it is not reported as leaked, and never destroyed:
    // a static container's destructor would run in the exit handlers too.
    static std::vector<CSingleDocTemplate*> abandoned;
    for (auto& docTemplate : m_templates)
        abandoned.push_back(docTemplate.release());
    m_templates.clear();
    m_pMainWnd = nullptr;
}

void CWinApp::SetRegistryKey(const QString& key)
{
    m_pszRegistryKey = key;
    profile_store::SetLocation(key, m_pszAppName);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    if (nMaxMRU == 0)
        return;
    m_pRecentFileList = std::make_unique<CRecentFileList>(QStringLiteral("Recent File List"), QStringLiteral("File%1"),
                                                          static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> pTemplate)
{
    if (pTemplate)
        m_templates.push_back(std::move(pTemplate));
}

CSingleDocTemplate* CWinApp::GetDocTemplate() const
{
    return m_templates.empty() ? nullptr : m_templates.front().get();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    for (int i = 0; i < m_lpCmdLine.size(); ++i) {
        const QString& argument = m_lpCmdLine.at(i);
        const bool flag = argument.startsWith(QLatin1Char('-')) && argument.size() > 1;
        rCmdInfo.ParseParam(flag ? argument.mid(1) : argument, flag, i + 1 == m_lpCmdLine.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    }
    return FALSE;
}

void CWinApp::OnFileNew()
{
    if (CSingleDocTemplate* docTemplate = GetDocTemplate())
        docTemplate->OpenDocumentFile(QString());
}

void CWinApp::OnFileOpen()
{
    QString fileName;
    if (DoPromptFileName(fileName, TRUE))
        OpenDocumentFile(fileName);
}

CDocument* CWinApp::OpenDocumentFile(const QString& path)
{
    CSingleDocTemplate* docTemplate = GetDocTemplate();
    if (!docTemplate || path.isEmpty())
        return nullptr;
    return docTemplate->OpenDocumentFile(path);
}

void CWinApp::AddToRecentFileList(const QString& path)
{
    if (!m_pRecentFileList)
        return;
    m_pRecentFileList->Add(path);
    m_pRecentFileList->WriteList();
}

BOOL CWinApp::DoPromptFileName(QString& fileName, BOOL bOpen)
{
    QString extension;
    QString filterName;
    if (CSingleDocTemplate* docTemplate = GetDocTemplate()) {
        docTemplate->GetDocString(extension, CSingleDocTemplate::filterExt);
        docTemplate->GetDocString(filterName, CSingleDocTemplate::filterName);
    }
    QString filter;
    if (!filterName.isEmpty() && !extension.isEmpty())
        filter = filterName + QStringLiteral("|*") + extension + QLatin1Char('|');
    filter += QStringLiteral("All Files (*.*)|*|");
    CFileDialog dialog(bOpen != FALSE, extension, fileName,
                       bOpen ? OFN_HIDEREADONLY | OFN_FILEMUSTEXIST : OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                       m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr);
    // The folder of the document shown, else the last one used.
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) {
        if (const CDocument* doc = frame->GetActiveDocument(); doc && !doc->GetPathName().isEmpty())
            dialog.SetInitialFolder(QFileInfo(doc->GetPathName()).absolutePath());
    }
    if (dialog.DoModal() != IDOK)
        return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}

int CWinApp::GetProfileInt(const QString& section, const QString& entry, int nDefault)
{
    return profile_store::GetInt(section, entry, nDefault);
}

QString CWinApp::GetProfileString(const QString& section, const QString& entry, const QString& lpszDefault)
{
    return profile_store::GetString(section, entry, lpszDefault);
}

BOOL CWinApp::WriteProfileInt(const QString& section, const QString& entry, int nValue)
{
    return profile_store::WriteInt(section, entry, nValue);
}

BOOL CWinApp::WriteProfileString(const QString& section, const QString& entry, const QString& lpszValue)
{
    return profile_store::WriteString(section, entry, lpszValue);
}

void CWinApp::OnAppExit()
{
    m_bExitRequested = true;
    // A dialog, message box or property frame still open would lose its parent, and the command
    // that runs it its document: it ends first, as its Cancel would.
    ModalRun::CancelAll();
    PostExit();
}

void CWinApp::PostExit()
{
    // Runs after the command or close event that asked for it, which may belong to a widget
    // of the main window.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this] {
            if (g_app != this || !m_bExitRequested)
                return;
            if (ModalRun::Active()) {
                // Posted while a run was ending, or a new one began: the ended listener posts
                // the exit again once the last run is over.
                ModalRun::CancelAll();
                return;
            }
            m_bExitRequested = false;
            CloseAllDocuments();
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}

void CWinApp::CloseAllDocuments()
{
    for (auto& docTemplate : m_templates)
        docTemplate->CloseAllDocuments();
    m_pMainWnd = nullptr;
}

void CWinApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList)
        return;
    const int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (index < 0 || index >= m_pRecentFileList->GetCount())
        return;
    const QString path = (*m_pRecentFileList)[index];
    if (!OpenDocumentFile(path)) {
        // A file that no longer opens leaves the list.
        m_pRecentFileList->Remove(index);
        m_pRecentFileList->WriteList();
    }
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    const int index = static_cast<int>(pCmdUI->m_nID - ID_FILE_MRU_FILE1);
    pCmdUI->Enable(m_pRecentFileList && index < m_pRecentFileList->GetCount());
}

BOOL AfxSocketInit()
{
    // A peer that goes away must not end the process with SIGPIPE; and the datagram sockets
    // the application makes must be available at all.
    std::signal(SIGPIPE, SIG_IGN);
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (probe < 0)
        return FALSE;
    ::close(probe);
    return TRUE;
}

BOOL AfxOleInit()
{
    // The component objects need no per-process start; the platform's classes are registered
    // by the program before the application starts.
    return QCoreApplication::instance() != nullptr;
}

void AfxSetCommandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc && argv[i]; ++i)
        arguments.append(file_names::FromBytes(QByteArray(argv[i])));
    g_commandLine = arguments;
}

BOOL AfxWinInit()
{
    CWinApp* app = AfxGetApp();
    if (!app || !QCoreApplication::instance())
        return FALSE;
    if (app->m_pszAppName.isEmpty())
        app->m_pszAppName = Resources::LoadString(AFX_IDS_APP_TITLE);
    if (app->m_pszAppName.isEmpty())
        app->m_pszAppName = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    QCoreApplication::setApplicationName(app->m_pszAppName);
    app->m_lpCmdLine = g_commandLine ? *g_commandLine : QCoreApplication::arguments().mid(1);
    message_box::SetCaption(app->m_pszAppName);
    // Without it the toolkit's dialogs and buttons would speak English beside translated
    // resources; a missing translation leaves them in English.
    InstallToolkitTranslations(Resources::Language());
    profile_store::SetLocation(app->m_pszRegistryKey.isEmpty() ? app->m_pszAppName : app->m_pszRegistryKey,
                               app->m_pszAppName);
    return TRUE;
}

int AfxWinMain()
{
    CWinApp* app = AfxGetApp();
    if (!AfxWinInit())
        return 1;
    if (!app->InitInstance()) {
        app->CloseAllDocuments();
        app->ExitInstance();
        return 1;
    }
    return app->Run();
}
