// CDocument: the content behind the views, with its title, file name and file commands.
#pragma once

#include "platform/framework/CmdTarget.h"

#include <QString>
#include <cstdint>
#include <vector>

class CArchive;
class CView;
class CSingleDocTemplate;

// A place in a document's list of views; 0 after the last.
using POSITION = std::uintptr_t;

class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;

    const QString& GetTitle() const { return m_strTitle; }
    // Sets the title and updates the caption of every frame showing the document.
    virtual void SetTitle(const QString& title);
    const QString& GetPathName() const { return m_strPathName; }
    // Remembers the file, takes its name as the title, and adds it to the recent files.
    virtual void SetPathName(const QString& path, BOOL bAddToMRU = TRUE);

    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& rPosition) const;
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    // The steps of New, Open, Save and Close; each returns FALSE when it failed, after telling
    // the user why.
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const QString& path);
    virtual BOOL OnSaveDocument(const QString& path);
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    virtual void Serialize(CArchive& ar);
    // TRUE when the document may be discarded (it asks the user only when it was modified).
    virtual BOOL SaveModified();

    // Save (prompting for a name when the document has none) and Save As (bReplace: the
    // document takes the new name).
    BOOL DoSave(const QString& path, BOOL bReplace = TRUE);
    BOOL DoFileSave();

    BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, AFX_CMDHANDLERINFO* pHandlerInfo = nullptr) override;

private:
    friend class CSingleDocTemplate;

    QString m_strTitle;
    QString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_viewList;
    CSingleDocTemplate* m_pDocTemplate = nullptr;
};
