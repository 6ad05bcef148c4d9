// Static splitters over QSplitter: panes made by dynamic creation, pane sizes, next-pane moves.
#include "platform/framework/SplitterWnd.h"

#include "platform/framework/CreateContext.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/ResourceIds.h"
#include "platform/framework/Resources.h"
#include "platform/framework/RuntimeClass.h"
#include "platform/framework/View.h"

#include <QSplitter>
#include <algorithm>

// Lays out views in a single row or column of a QSplitter and owns them. CreateStatic makes the
// splitter with empty slots, and CreateView then fills each slot at most once, in whatever order
// the caller likes. Slots and initial sizes are two vectors that share one index, row by row, so
// they must keep the same length. ActivateNext walks the filled slots, and DestroyWindow empties
// them before the splitter itself goes.
CSplitterWnd::CSplitterWnd() = default;

// Called here because a vector's own destructor does not promise the last-to-first order that
// DestroyWindow keeps.
CSplitterWnd::~CSplitterWnd() { CSplitterWnd::DestroyWindow(); }

QSplitter* CSplitterWnd::SplitterWidget() const { return static_cast<QSplitter*>(GetSafeHwnd()); }

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    // A QSplitter has one direction, so 1 by 3 is accepted and 2 by 2 refused.
    if (GetSafeHwnd() || nRows < 1 || nCols < 1 || (nRows > 1 && nCols > 1))
        return FALSE;
    auto* splitter = new QSplitter(nCols > 1 ? Qt::Horizontal : Qt::Vertical,
                                   pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
    splitter->setChildrenCollapsible(false);
    splitter->setAccessibleName(Resources::LoadStringOr(IDS_NAME_PANES, QStringLiteral("Panes")));
    m_nRows = nRows;
    m_nCols = nCols;
    m_panes.clear();
    m_panes.resize(static_cast<std::size_t>(nRows) * static_cast<std::size_t>(nCols));
    m_initialSizes.assign(m_panes.size(), 0);
    SubclassWidget(splitter, nID);
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd))
        frame->SetClientWidget(splitter);
    splitter->setVisible((dwStyle & WS_VISIBLE) != 0);
    return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* pViewClass, SIZE sizeInit,
                              CCreateContext* pContext)
{
    QSplitter* splitter = SplitterWidget();
    if (!splitter || !pViewClass || row < 0 || col < 0 || row >= m_nRows || col >= m_nCols)
        return FALSE;
    const int index = Index(row, col);
    if (m_panes[static_cast<std::size_t>(index)])
        return FALSE;
    std::unique_ptr<CView> view = pViewClass->CreateAs<CView>();
    if (!view || !view->Create(this, IdFromRowCol(row, col), pContext))
        return FALSE;
    QWidget* widget = view->GetSafeHwnd();
    // Panes sit in row/column order whatever order they are made in.
    int position = 0;
    // Counts only the filled slots ahead: with panes 0 and 2 made, pane 1 goes in at position 1.
    for (int i = 0; i < index; ++i) {
        if (m_panes[static_cast<std::size_t>(i)])
            ++position;
    }
    splitter->insertWidget(position, widget);
    splitter->setStretchFactor(position, index == 0 ? 0 : 1);
    m_initialSizes[static_cast<std::size_t>(index)] = m_nCols > 1 ? sizeInit.cx : sizeInit.cy;
    m_panes[static_cast<std::size_t>(index)] = std::move(view);
    // The first pane keeps its initial size; the others share what is left.
    QList<int> sizes;
    // Empty slots are skipped so that the list matches the splitter's widgets one to one. Every
    // pane's initial size is applied again here, so adding a pane undoes earlier dragging.
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i])
            sizes << std::max(1, m_initialSizes[i]);
    }
    splitter->setSizes(sizes);
    return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols)
        return nullptr;
    return m_panes[static_cast<std::size_t>(Index(row, col))].get();
}

UINT CSplitterWnd::IdFromRowCol(int row, int col) const
{
    // Each row has 16 numbers, so row 1, column 2 is AFX_IDW_PANE_FIRST + 18; numbers stay
    // distinct up to 16 columns.
    return AFX_IDW_PANE_FIRST + static_cast<UINT>(row * 16 + col);
}

void CSplitterWnd::ActivateNext(BOOL bPrev)
{
    std::vector<CView*> views;
    for (const auto& pane : m_panes) {
        if (pane)
            views.push_back(pane.get());
    }
    if (views.empty())
        return;
    CFrameWnd* frame = GetParentFrame();
    CView* active = frame ? frame->GetActiveView() : nullptr;
    auto it = std::find(views.begin(), views.end(), active);
    // Stays 0 when there is no frame or its active view is not one of these panes, so the move
    // goes to the first pane in either direction.
    std::size_t next = 0;
    if (it != views.end()) {
        const std::size_t at = static_cast<std::size_t>(it - views.begin());
        // Adding the size before taking 1 keeps the unsigned value from wrapping: from pane 0 of
        // 3, back is (0 + 3 - 1) % 3 = 2.
        next = bPrev ? (at + views.size() - 1) % views.size() : (at + 1) % views.size();
    }
    if (frame)
        frame->SetActiveView(views[next]);
    views[next]->SetFocus();
}

std::vector<int> CSplitterWnd::GetPaneSizes() const
{
    std::vector<int> sizes;
    if (QSplitter* splitter = SplitterWidget()) {
        for (int size : splitter->sizes())
            sizes.push_back(size);
    }
    return sizes;
}

BOOL CSplitterWnd::DestroyWindow()
{
    // Last pane first, each object whole while its window goes: a pane that shows what an
    // earlier one owns lets go of it before that goes.
    while (!m_panes.empty())
        m_panes.pop_back();
    // Comes after the panes because deleting a QSplitter also deletes the widgets still inside it.
    return CWnd::DestroyWindow();
}
