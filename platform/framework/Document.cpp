// Documents: views, title and file name, and the New/Open/Save/Close steps with their files.
#include "platform/framework/Document.h"

#include "platform/framework/Archive.h"
#include "platform/framework/FileDialog.h"
#include "platform/framework/FileNames.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/SingleDocTemplate.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Keeps a document's path, title, modified flag and list of views, and moves its content to and
// from disk. A save runs from DoFileSave through DoSave, which asks for a name if there is none,
// to OnSaveDocument, and the new path is taken only after the write succeeded. Opening checks the
// file first, then empties the document and loads it. Serialize and DeleteContents do nothing
// here, so a derived class supplies the content. The document template may be null; when set, it
// provides the frame, the file extension and a second place to handle commands.
constexpr UINT kFileSave = 57603;
constexpr UINT kFileSaveAs = 57604;

// Opens path for reading into file when it is a regular file. The open never waits: a named
// pipe with no writer would hold it, and a pipe or device is no document anyway.
bool OpenRegularFile(QFile& file, const QString& path, QString* reason)
{
    const int fd = ::open(file_names::ToBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *reason = S_ISDIR(info.st_mode) ? QString::fromLocal8Bit(std::strerror(EISDIR))
                                        : QStringLiteral("Not a regular file");
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *reason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}
// A name with bytes that are not UTF-8 cannot go through QSaveFile, which takes it as text: the
// same is done here on the bytes, a new file beside the target renamed over it once written.
bool SaveUnderBytes(const QString& path, const std::function<void(QIODevice&)>& write, QString* reason)
{
    static int counter = 0;
    const QByteArray target = file_names::ToBytes(path);
    const QByteArray temporary = target + ".vidmo-save-" + QByteArray::number(::getpid()) + '-' +
                                 QByteArray::number(++counter);
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QFile file;
    bool written = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    if (written) {
        write(file);
        written = file.flush() && ::fsync(fd) == 0;
    }
    *reason = written ? QString() : file.errorString();
    file.close();
    if (written && ::rename(temporary.constData(), target.constData()) != 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        written = false;
    }
    if (!written)
        ::unlink(temporary.constData());
    return written;
}
} // namespace

CDocument::CDocument()
{
    MapCommand(kFileSave, [this] { DoFileSave(); });
    // The empty path makes DoSave show the dialog even when the document already has a file.
    MapCommand(kFileSaveAs, [this] { DoSave(QString(), TRUE); });
}

CDocument::~CDocument()
{
    // Views are not deleted with the document; their back pointers are cleared so that none refers
    // to a destroyed object.
    for (CView* view : m_viewList)
        view->m_pDocument = nullptr;
}

void CDocument::SetTitle(const QString& title)
{
    m_strTitle = title;
    if (m_pDocTemplate) {
        if (CFrameWnd* frame = m_pDocTemplate->GetFrame())
            frame->OnUpdateFrameTitle(TRUE);
    }
}

void CDocument::SetPathName(const QString& path, BOOL bAddToMRU)
{
    m_strPathName = QFileInfo(path).absoluteFilePath();
    SetTitle(file_names::ForDisplay(QFileInfo(path).fileName()));
    if (bAddToMRU) {
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
    }
}

// A position is the index plus one, which leaves 0 free to mean the end.
POSITION CDocument::GetFirstViewPosition() const { return m_viewList.empty() ? 0 : 1; }

// Returns the view at rPosition and moves on: with two views the position runs 1, 2, 0. A position
// beyond the list, for instance after a removal, gives null and becomes 0. Adding or removing
// views during the walk shifts what a position refers to.
CView* CDocument::GetNextView(POSITION& rPosition) const
{
    if (rPosition == 0 || rPosition > m_viewList.size()) {
        rPosition = 0;
        return nullptr;
    }
    CView* view = m_viewList[rPosition - 1];
    rPosition = rPosition < m_viewList.size() ? rPosition + 1 : 0;
    return view;
}

// Ignores null and a view already listed. A view belongs to one document at a time, so it leaves
// its former one first.
void CDocument::AddView(CView* pView)
{
    if (!pView || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end())
        return;
    if (pView->m_pDocument)
        pView->m_pDocument->RemoveView(pView);
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView)
{
    auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
    if (it == m_viewList.end())
        return;
    m_viewList.erase(it);
    pView->m_pDocument = nullptr;
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    // With no path, the next Save has to ask for a name. The title is left as it was.
    m_strPathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const QString& path)
{
    QFile file(path);
    QString reason;
    if (!OpenRegularFile(file, path, &reason)) {
        AfxMessageBox(QStringLiteral("Cannot open the document \"%1\": %2.").arg(file_names::ForDisplay(path), reason),
                      MB_OK | MB_ICONERROR);
        return FALSE;
    }
    DeleteContents();
    CArchive archive(&file, CArchive::load);
    Serialize(archive);
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const QString& path)
{
    if (file_names::HasRawBytes(path)) {
        QString reason;
        if (!SaveUnderBytes(
                path,
                [this](QIODevice& device) {
                    CArchive archive(&device, CArchive::store);
                    Serialize(archive);
                },
                &reason)) {
            AfxMessageBox(
                QStringLiteral("Cannot save the document \"%1\": %2.").arg(file_names::ForDisplay(path), reason),
                MB_OK | MB_ICONERROR);
            return FALSE;
        }
        SetModifiedFlag(FALSE);
        return TRUE;
    }
    // Written to a temporary file and renamed over the target, so a failed save never
    // leaves a truncated document behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        AfxMessageBox(QStringLiteral("Cannot save the document \"%1\": %2.").arg(path, file.errorString()),
                      MB_OK | MB_ICONERROR);
        return FALSE;
    }
    CArchive archive(&file, CArchive::store);
    Serialize(archive);
    if (!file.commit()) {
        AfxMessageBox(QStringLiteral("Cannot save the document \"%1\": %2.").arg(path, file.errorString()),
                      MB_OK | MB_ICONERROR);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() { DeleteContents(); }

void CDocument::DeleteContents() {}

void CDocument::Serialize(CArchive&) {}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    const int answer = AfxMessageBox(QStringLiteral("Save changes to %1?").arg(m_strTitle), MB_OKCANCEL);
    // After OK the result is that of the save, so a failed save or a cancelled file dialog gives
    // FALSE and the document is kept.
    return answer == IDOK ? DoFileSave() : TRUE;
}

BOOL CDocument::DoSave(const QString& path, BOOL bReplace)
{
    QString target = path;
    if (target.isEmpty()) {
        QString suggested = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
        QString extension;
        QString filter;
        if (m_pDocTemplate) {
            m_pDocTemplate->GetDocString(extension, CSingleDocTemplate::filterExt);
            QString filterName;
            m_pDocTemplate->GetDocString(filterName, CSingleDocTemplate::filterName);
            if (!filterName.isEmpty() && !extension.isEmpty())
                filter = filterName + QLatin1Char('|') + QLatin1Char('*') + extension + QLatin1Char('|');
            if (!extension.isEmpty() && !suggested.isEmpty() && QFileInfo(suggested).suffix().isEmpty())
                suggested += extension;
        }
        CFileDialog dialog(false, extension, suggested, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
        if (!m_strPathName.isEmpty())
            dialog.SetInitialFolder(QFileInfo(m_strPathName).absolutePath());
        if (dialog.DoModal() != IDOK)
            return FALSE;
        target = dialog.GetPathName();
        if (!extension.isEmpty() && QFileInfo(target).suffix().isEmpty())
            target += extension;
    }
    if (!OnSaveDocument(target))
        return FALSE;
    if (bReplace)
        SetPathName(target);
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    if (m_strPathName.isEmpty())
        return DoSave(QString(), TRUE);
    return DoSave(m_strPathName, TRUE);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The document's own command map goes first; the template sees only what it did not handle.
    if (CCmdTarget::OnCmdMsg(nID, nCode, pCmdUI, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pCmdUI, pHandlerInfo);
}
