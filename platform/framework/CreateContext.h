// CCreateContext: what a frame needs to make its views: their class and their document.
#pragma once

struct CRuntimeClass;
class CDocument;
class CSingleDocTemplate;
class CView;

struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CSingleDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
};
