// CWinApp: the application object: start-up, profile, recent files, documents, main window.
#pragma once

#include "platform/framework/CmdTarget.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CCommandLineInfo;
class CRecentFileList;
class CSingleDocTemplate;
class CDocument;
class CWnd;

class CWinApp : public CCmdTarget {
public:
    // The one application object. appName empty: the name comes from string 57344 when the
    // application starts (AfxWinMain).
    explicit CWinApp(const QString& appName = {});
    ~CWinApp() override;

    virtual BOOL InitInstance();
    // The exit code of the program.
    virtual int ExitInstance();
    // Runs the event loop until the main window closes; returns ExitInstance's code.
    virtual int Run();

    // The profile lives under key (the organisation) and the application's name.
    void SetRegistryKey(const QString& key);
    // Reads the recent-file list (nMaxMRU entries).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> pTemplate);
    CSingleDocTemplate* GetDocTemplate() const;

    // Hands each of m_lpCmdLine to rCmdInfo (an option's leading '-' removed).
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // New or Open as the command line asks; FALSE when that failed (the program then ends).
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    // New, Open (asks for a file), open a named file.
    void OnFileNew();
    void OnFileOpen();
    virtual CDocument* OpenDocumentFile(const QString& path);
    void AddToRecentFileList(const QString& path);
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
    // Asks the user for a file to open (bOpen) or to save under; FALSE when cancelled.
    virtual BOOL DoPromptFileName(QString& fileName, BOOL bOpen);

    // The profile: section, key and the default when the key is absent.
    int GetProfileInt(const QString& section, const QString& entry, int nDefault);
    QString GetProfileString(const QString& section, const QString& entry, const QString& lpszDefault = {});
    BOOL WriteProfileInt(const QString& section, const QString& entry, int nValue);
    BOOL WriteProfileString(const QString& section, const QString& entry, const QString& lpszValue);

    // Closes the main window and its document, then ends the event loop. A modal run in progress
    // is ended first, as its Cancel would, and the teardown waits until the command that ran it
    // has returned.
    void OnAppExit();
    // Frees the frame, its views and the document (before Qt goes away).
    void CloseAllDocuments();
    // The process ends while the event loop runs (the toolkit lost its display): tears the
    // windows down and stores the profile as a close would, showing nothing.
    void EndWithoutDisplay();
    // The process ends from inside the event loop for another reason: the windows and documents
    // are left undestroyed, as the toolkit under them may be half gone.
    void AbandonWindows();

    QString m_pszAppName;
    QString m_pszRegistryKey;
    // The program's arguments after its name; AfxWinMain takes them from the command line.
    QStringList m_lpCmdLine;
    CWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = 1;

private:
    void PostExit();
    void OnOpenRecentFile(UINT nID);
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);

    std::vector<std::unique_ptr<CSingleDocTemplate>> m_templates;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    bool m_bExitRequested = false;
    bool m_bInEventLoop = false;
};

// The application object, or null when none exists.
CWinApp* AfxGetApp();
// The application's main window, or null.
CWnd* AfxGetMainWnd();

// Start-up services of the platform; each returns FALSE when the service is unusable.
BOOL AfxSocketInit();
BOOL AfxOleInit();

// The program's arguments after its name as the system gave them, once the toolkit has taken
// its own out of argv; AfxWinInit takes them from here rather than from the toolkit, which
// decodes them as text and loses a file name's bytes that are not UTF-8.
void AfxSetCommandLine(int argc, char** argv);

// Readies the application object: its name from string 57344 when it has none (the caption
// of message boxes and the profile's name), and its command line. A QApplication must exist.
BOOL AfxWinInit();
// AfxWinInit, InitInstance and then the event loop; frees every window and document before
// returning the exit code.
int AfxWinMain();
