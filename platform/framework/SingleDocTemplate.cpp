// The single-document template: the one document, its frame, and the New/Open sequence.
#include "platform/framework/SingleDocTemplate.h"

#include "platform/framework/CreateContext.h"
#include "platform/framework/Document.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/Resources.h"
#include "platform/framework/RuntimeClass.h"
#include "platform/framework/WinApp.h"

// Owns at most one document and one frame, and runs the New and Open sequence on them.
// OpenDocumentFile creates whichever is absent, has the document start empty or load a path, and
// then lets the frame do its initial update. Later calls reuse both objects, after SaveModified
// has agreed. CloseAllDocuments takes them down, frame first, and also runs from the destructor.
CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                                       const CRuntimeClass* pFrameClass, const CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate() { CloseAllDocuments(); }

BOOL CSingleDocTemplate::GetDocString(QString& rString, DocStringIndex index) const
{
    const QStringList fields = Resources::LoadString(m_nIDResource).split(QLatin1Char('\n'));
    // The resource string is a newline-separated list indexed by DocStringIndex. With "A\n\nC",
    // index 2 gives "C", index 1 gives FALSE because the field is empty, and index 3 gives FALSE
    // because it is past the end.
    if (index < 0 || index >= fields.size()) {
        rString.clear();
        return FALSE;
    }
    rString = fields.at(index);
    return !rString.isEmpty();
}

std::unique_ptr<CFrameWnd> CSingleDocTemplate::CreateNewFrame(CDocument* pDoc)
{
    if (!m_pFrameClass)
        return nullptr;
    std::unique_ptr<CFrameWnd> frame = m_pFrameClass->CreateAs<CFrameWnd>();
    if (!frame)
        return nullptr;
    // Carries the view class, document and template to LoadFrame. It is a local, so it is valid
    // only during that call.
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewDocTemplate = this;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return frame;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    QString title;
    if (!GetDocString(title, docName) || title.isEmpty())
        title = Resources::Language() == LANG_CHINESE_PRC ? QStringLiteral("无标题") : QStringLiteral("Untitled");
    pDocument->SetTitle(title);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const QString& path, BOOL bMakeVisible)
{
    bool createdDocument = false;
    if (m_pOnlyDoc) {
        // A refusal here leaves the current document and frame untouched.
        if (!m_pOnlyDoc->SaveModified())
            return nullptr;
    } else {
        if (!m_pDocClass)
            return nullptr;
        m_pOnlyDoc = m_pDocClass->CreateAs<CDocument>();
        if (!m_pOnlyDoc)
            return nullptr;
        // Set before the frame is created, so the document already knows its template while
        // LoadFrame runs.
        m_pOnlyDoc->m_pDocTemplate = this;
        createdDocument = true;
    }
    bool createdFrame = false;
    if (!m_pFrame) {
        m_pFrame = CreateNewFrame(m_pOnlyDoc.get());
        if (!m_pFrame) {
            // Only a document made by this call is dropped; one that was there before stays.
            if (createdDocument)
                m_pOnlyDoc.reset();
            return nullptr;
        }
        createdFrame = true;
        // The frame becomes the main window only if the application has none yet.
        if (CWinApp* app = AfxGetApp(); app && !app->m_pMainWnd)
            app->m_pMainWnd = m_pFrame.get();
    }
    CDocument* doc = m_pOnlyDoc.get();
    bool ok;
    // An empty path means New, anything else means Open.
    if (path.isEmpty()) {
        SetDefaultTitle(doc);
        ok = doc->OnNewDocument() != FALSE;
    } else {
        ok = doc->OnOpenDocument(path) != FALSE;
        // The path is recorded only after a successful load, so a failed one does not rename the
        // document.
        if (ok)
            doc->SetPathName(path);
    }
    if (!ok) {
        // A frame made for this document goes again; an existing one keeps what it showed.
        if (createdFrame)
            CloseAllDocuments();
        return nullptr;
    }
    // Runs after the document has its contents, for a reused frame as well as a new one.
    m_pFrame->InitialUpdateFrame(doc, bMakeVisible);
    return doc;
}

void CSingleDocTemplate::CloseAllDocuments()
{
    if (m_pFrame) {
        // Cleared before the frame is deleted, so the application keeps no dangling pointer; a
        // different main window is left alone.
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == m_pFrame.get())
            app->m_pMainWnd = nullptr;
        m_pFrame->DestroyWindow();
        m_pFrame.reset();
    }
    // The document outlives the frame, which was created with a pointer to it. Both members end up
    // null, so a repeated call does nothing and OpenDocumentFile can start afresh.
    if (m_pOnlyDoc) {
        m_pOnlyDoc->OnCloseDocument();
        m_pOnlyDoc.reset();
    }
}
