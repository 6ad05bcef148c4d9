// CSingleDocTemplate: makes and keeps the one document, its frame and the frame's views.
#pragma once

#include "platform/framework/CmdTarget.h"

#include <QString>
#include <memory>

struct CRuntimeClass;
class CDocument;
class CFrameWnd;

class CSingleDocTemplate : public CCmdTarget {
public:
    // The fields of the document string (the string numbered nIDResource), '\n' apart.
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    CSingleDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                       const CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;

    BOOL GetDocString(QString& rString, DocStringIndex index) const;

    // New (path empty) or Open: makes the document and the frame when they do not exist yet,
    // runs the document's new or open step, and shows the frame. Returns the document, or null
    // when a step failed; a frame made by this call is then destroyed again.
    virtual CDocument* OpenDocumentFile(const QString& path, BOOL bMakeVisible = TRUE);
    CDocument* GetDocument() const { return m_pOnlyDoc.get(); }
    CFrameWnd* GetFrame() const { return m_pFrame.get(); }
    // Destroys the frame (its views go first), then closes and frees the document.
    void CloseAllDocuments();
    void SetDefaultTitle(CDocument* pDocument);

private:
    std::unique_ptr<CFrameWnd> CreateNewFrame(CDocument* pDoc);

    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    // The document outlives the frame: the views tell it about their last moments.
    std::unique_ptr<CDocument> m_pOnlyDoc;
    std::unique_ptr<CFrameWnd> m_pFrame;
};
