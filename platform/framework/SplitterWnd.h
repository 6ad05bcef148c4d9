// CSplitterWnd: a static splitter whose panes are views, with a bar the user can drag.
#pragma once

#include "platform/framework/Wnd.h"

#include <memory>
#include <vector>

struct CRuntimeClass;
struct CCreateContext;
class CView;
class QSplitter;

class CSplitterWnd : public CWnd {
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    // A splitter of nRows by nCols panes inside pParentWnd (one of the two must be 1 here).
    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    // Makes the pane at row, col as a view of pViewClass, sizeInit pixels wide (or high).
    BOOL CreateView(int row, int col, const CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);
    // The window of the pane at row, col, or null.
    CWnd* GetPane(int row, int col) const;
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    UINT IdFromRowCol(int row, int col) const;
    // Moves the focus and the frame's active view to the next (or previous) pane.
    void ActivateNext(BOOL bPrev = FALSE);
    // The current width (or height) of each pane, in pixels.
    std::vector<int> GetPaneSizes() const;

    // The pane views go first, last pane first.
    BOOL DestroyWindow() override;

private:
    QSplitter* SplitterWidget() const;
    int Index(int row, int col) const { return row * m_nCols + col; }

    int m_nRows = 0;
    int m_nCols = 0;
    std::vector<std::unique_ptr<CView>> m_panes;
    std::vector<int> m_initialSizes;
};
