// The tree control over QTreeWidget: items with captions, values and bold state; hit tests; deletion
// with one notification per item.
#include "platform/framework/TreeCtrl.h"

#include "platform/framework/AccessibleTreeWidget.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <vector>

namespace {
// Puts a handle-based tree interface over a QTreeWidget: an HTREEITEM is the QTreeWidgetItem
// pointer itself, and the TVI_ constants are markers that must not be dereferenced. The widget is
// made by Create or lent through AttachTree, and m_bOwnsWidget records which. Inserting and
// changing items both end in SetItem(TVITEM*), which writes only the fields its mask names.
// Deletion goes through DeleteTree, which tells m_pNotify about an item before taking it out.
constexpr int kParamRole = Qt::UserRole + 1;

// Null is not among the markers, so callers that need an item test for it separately.
bool IsSpecial(HTREEITEM item) { return item == TVI_ROOT || item == TVI_FIRST || item == TVI_LAST; }

// An item's label is its caption's own width (plus a small margin), not the whole row.
int LabelWidth(const QTreeWidgetItem* item) { return QFontMetrics(item->font(0)).horizontalAdvance(item->text(0)) + 6; }
} // namespace

CTreeCtrl::CTreeCtrl() = default;

CTreeCtrl::~CTreeCtrl()
{
    // A tree view's own widget is destroyed by the view.
    if (!m_bOwnsWidget)
        m_pTree.clear();
    CTreeCtrl::DestroyWindow();
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* tree = new AccessibleTreeWidget(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(true);
    // RECT's right and bottom are exclusive, so left 10 and right 110 give a width of 100.
    tree->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_pTree = tree;
    m_bOwnsWidget = true;
    m_pNotify = pParentWnd;
    SubclassWidget(tree, nID);
    if (dwStyle & WS_VISIBLE)
        tree->show();
    return TRUE;
}

void CTreeCtrl::AttachTree(QTreeWidget* tree, CCmdTarget* pNotify)
{
    // m_pTree is a QPointer and turns null when the view destroys its widget, which is why the
    // methods test it before use.
    m_pTree = tree;
    m_pNotify = pNotify;
    m_bOwnsWidget = false;
}

QTreeWidget* CTreeCtrl::GetTreeWidget() const { return m_pTree.data(); }

QWidget* CTreeCtrl::GetClientWidget() const { return m_pTree ? m_pTree->viewport() : nullptr; }

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, const QString& lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    if (!m_pTree)
        return nullptr;
    auto item = std::make_unique<QTreeWidgetItem>();
    // Stays 0 when nMask lacks TVIF_PARAM, as with the short InsertItem.
    item->setData(0, kParamRole, QVariant::fromValue<qintptr>(0));
    QTreeWidgetItem* raw = item.get();
    if (!hParent || hParent == TVI_ROOT) {
        // Among A, B, C, inserting after B gives index 1 + 1 = 2, between B and C. A null
        // hInsertAfter, or one that is not a sibling at this level, appends at the end; the branch
        // for children follows the same rule.
        if (hInsertAfter == TVI_FIRST)
            m_pTree->insertTopLevelItem(0, item.release());
        else if (hInsertAfter && !IsSpecial(hInsertAfter) && !hInsertAfter->parent())
            m_pTree->insertTopLevelItem(m_pTree->indexOfTopLevelItem(hInsertAfter) + 1, item.release());
        else
            m_pTree->addTopLevelItem(item.release());
    } else {
        if (hInsertAfter == TVI_FIRST)
            hParent->insertChild(0, item.release());
        else if (hInsertAfter && !IsSpecial(hInsertAfter) && hInsertAfter->parent() == hParent)
            hParent->insertChild(hParent->indexOfChild(hInsertAfter) + 1, item.release());
        else
            hParent->addChild(item.release());
    }
    // Set only once the item is in the tree: expansion and selection belong to the view, and a
    // detached item would ignore them.
    SetItem(raw, nMask, lpszItem, nImage, nSelectedImage, nState, nStateMask, lParam);
    return raw;
}

HTREEITEM CTreeCtrl::InsertItem(const QString& lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

BOOL CTreeCtrl::SetItem(TVITEM* pItem)
{
    if (!pItem || !pItem->hItem || IsSpecial(pItem->hItem))
        return FALSE;
    QTreeWidgetItem* item = pItem->hItem;
    if (pItem->mask & TVIF_TEXT) {
        item->setText(0, pItem->pszText);
        item->setData(0, Qt::AccessibleTextRole, pItem->pszText);
    }
    if (pItem->mask & TVIF_PARAM)
        item->setData(0, kParamRole, QVariant::fromValue<qintptr>(pItem->lParam));
    if (pItem->mask & TVIF_STATE) {
        // stateMask picks the bits to change and state gives their values: TVIS_BOLD in stateMask
        // with state 0 removes bold, while TVIS_BOLD in state alone changes nothing.
        if (pItem->stateMask & TVIS_BOLD) {
            // Changes a copy of the item's font, so family and size stay.
            QFont font = item->font(0);
            font.setBold((pItem->state & TVIS_BOLD) != 0);
            item->setFont(0, font);
        }
        if (pItem->stateMask & TVIS_EXPANDED)
            item->setExpanded((pItem->state & TVIS_EXPANDED) != 0);
        if (pItem->stateMask & TVIS_SELECTED)
            item->setSelected((pItem->state & TVIS_SELECTED) != 0);
    }
    return TRUE;
}

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, const QString& lpszItem, int nImage, int nSelectedImage,
                        UINT nState, UINT nStateMask, LPARAM lParam)
{
    TVITEM item;
    item.mask = nMask;
    item.hItem = hItem;
    item.pszText = lpszItem;
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    if (!hItem || IsSpecial(hItem))
        return 0;
    return static_cast<DWORD_PTR>(hItem->data(0, kParamRole).value<qintptr>());
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    // The mask holds TVIF_PARAM alone, so the empty string does not touch the caption.
    return SetItem(hItem, TVIF_PARAM, QString(), 0, 0, 0, 0, static_cast<LPARAM>(dwData));
}

QString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    return hItem && !IsSpecial(hItem) ? hItem->text(0) : QString();
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    if (!hItem || IsSpecial(hItem))
        return 0;
    UINT state = 0;
    if (hItem->font(0).bold())
        state |= TVIS_BOLD;
    if (hItem->isExpanded())
        state |= TVIS_EXPANDED;
    // Selected here means the current item, the one GetSelectedItem returns.
    if (m_pTree && m_pTree->currentItem() == hItem)
        state |= TVIS_SELECTED;
    return state & nStateMask;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const { return hItem && !IsSpecial(hItem) && hItem->childCount() > 0; }

UINT CTreeCtrl::GetCount() const
{
    if (!m_pTree)
        return 0;
    UINT count = 0;
    // An explicit stack replaces recursion. Each item is pushed once by its parent or by the
    // top-level loop, so collapsed children count too.
    std::vector<QTreeWidgetItem*> pending;
    pending.reserve(static_cast<std::size_t>(m_pTree->topLevelItemCount()));
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
        pending.push_back(m_pTree->topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        ++count;
        for (int i = 0; i < item->childCount(); ++i)
            pending.push_back(item->child(i));
    }
    return count;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    if (!m_pTree)
        return nullptr;
    // These two relations ignore hItem, so they are answered before it is checked.
    switch (nCode) {
    case TVGN_ROOT:
        return m_pTree->topLevelItemCount() > 0 ? m_pTree->topLevelItem(0) : nullptr;
    case TVGN_CARET:
        return m_pTree->currentItem();
    default:
        break;
    }
    // TVI_ROOT has a first child, the first top-level item; other relations from a marker or null
    // give null.
    if (!hItem || IsSpecial(hItem))
        return nCode == TVGN_CHILD && hItem == TVI_ROOT ? GetNextItem(nullptr, TVGN_ROOT) : nullptr;
    // A top-level item's parent is null, so its siblings come from the widget. TVGN_PARENT
    // likewise gives null for it, not TVI_ROOT.
    QTreeWidgetItem* parent = hItem->parent();
    const int index = parent ? parent->indexOfChild(hItem) : m_pTree->indexOfTopLevelItem(hItem);
    const int siblings = parent ? parent->childCount() : m_pTree->topLevelItemCount();
    auto sibling = [&](int i) { return parent ? parent->child(i) : m_pTree->topLevelItem(i); };
    switch (nCode) {
    case TVGN_NEXT:
        return index + 1 < siblings ? sibling(index + 1) : nullptr;
    case TVGN_PREVIOUS:
        return index > 0 ? sibling(index - 1) : nullptr;
    case TVGN_PARENT:
        return parent;
    case TVGN_CHILD:
        return hItem->childCount() > 0 ? hItem->child(0) : nullptr;
    default:
        return nullptr;
    }
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    if (!hItem || IsSpecial(hItem))
        return FALSE;
    // Only the low two bits choose the action: 0x8001 collapses, and a value with both bits clear
    // fails.
    switch (nCode & 0x3) {
    case TVE_EXPAND:
        hItem->setExpanded(true);
        return TRUE;
    case TVE_COLLAPSE:
        hItem->setExpanded(false);
        return TRUE;
    case TVE_TOGGLE:
        hItem->setExpanded(!hItem->isExpanded());
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }

BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode)
{
    if (!m_pTree || nCode != TVGN_CARET || IsSpecial(hItem))
        return FALSE;
    // Qt keeps the current item and the selection apart, so both are cleared.
    if (!hItem) {
        m_pTree->setCurrentItem(nullptr);
        m_pTree->clearSelection();
        return TRUE;
    }
    m_pTree->setCurrentItem(hItem);
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    UINT flags = TVHT_NOWHERE;
    HTREEITEM hit = nullptr;
    if (m_pTree) {
        QWidget* viewport = m_pTree->viewport();
        const QPoint at(pt.x, pt.y);
        // Above and below are tested before left and right, so (-5, -5) reports TVHT_ABOVE alone.
        // A point inside the viewport but on no item keeps TVHT_NOWHERE.
        if (at.y() < 0)
            flags = TVHT_ABOVE;
        else if (at.y() >= viewport->height())
            flags = TVHT_BELOW;
        else if (at.x() < 0)
            flags = TVHT_TOLEFT;
        else if (at.x() >= viewport->width())
            flags = TVHT_TORIGHT;
        else if (QTreeWidgetItem* item = m_pTree->itemAt(at)) {
            const QRect row = m_pTree->visualItemRect(item);
            const int labelWidth = LabelWidth(item);
            hit = item;
            // With row.left() 40 and a label 56 wide, x 30 is the indent, 40 to 95 the label, and
            // 96 onwards the right part.
            if (at.x() < row.left())
                flags = TVHT_ONITEMINDENT;
            else if (at.x() < row.left() + labelWidth)
                flags = TVHT_ONITEMLABEL;
            else
                flags = TVHT_ONITEMRIGHT;
        }
    }
    if (pFlags)
        *pFlags = flags;
    return hit;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, RECT* lpRect, BOOL bTextOnly) const
{
    if (!m_pTree || !hItem || !lpRect || hItem->treeWidget() != m_pTree)
        return FALSE;
    const QRect row = m_pTree->visualItemRect(hItem);
    if (row.isEmpty())
        return FALSE;
    // QRect's right() and bottom() are the last pixels inside, RECT's the first outside: a row
    // from 0 with width 100 has right() 99 and gives 100.
    const int right = bTextOnly ? row.left() + LabelWidth(hItem) : row.right() + 1;
    *lpRect = RECT{row.left(), row.top(), right, row.bottom() + 1};
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    if (!m_pTree || !hItem || hItem->treeWidget() != m_pTree)
        return FALSE;
    // Starts at the parent, so hItem's own expansion is left alone.
    for (QTreeWidgetItem* parent = hItem->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    m_pTree->scrollToItem(hItem);
    return TRUE;
}

// Runs while hItem is still in the tree, so the receiver can read its caption and value. The
// result is dropped: a receiver cannot stop the deletion.
void CTreeCtrl::NotifyDeleted(HTREEITEM hItem)
{
    if (!m_pNotify)
        return;
    NMTREEVIEW notification;
    notification.hdr.hwndFrom = this;
    notification.hdr.idFrom = GetDlgCtrlID();
    notification.hdr.code = TVN_DELETEITEM;
    notification.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    notification.itemOld.hItem = hItem;
    notification.itemOld.lParam = static_cast<LPARAM>(GetItemData(hItem));
    LRESULT result = 0;
    m_pNotify->OnNotifyMsg(TVN_DELETEITEM, &notification.hdr, &result);
}

void CTreeCtrl::DeleteTree(HTREEITEM hItem)
{
    // Takes child 0 each time because the recursive call removes it and the rest move up; counting
    // an index upwards would skip items. For A with children B and C the notices go out as B, C,
    // A.
    while (hItem->childCount() > 0)
        DeleteTree(hItem->child(0));
    NotifyDeleted(hItem);
    // The view may otherwise make a neighbouring row current while this one is being removed.
    if (m_pTree && m_pTree->currentItem() == hItem)
        m_pTree->setCurrentItem(nullptr);
    // The take calls detach the item without deleting it and hand over ownership, so owned frees
    // it at the end of the function.
    std::unique_ptr<QTreeWidgetItem> owned(hItem->parent()
                                               ? hItem->parent()->takeChild(hItem->parent()->indexOfChild(hItem))
                                               : m_pTree->takeTopLevelItem(m_pTree->indexOfTopLevelItem(hItem)));
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    if (!m_pTree || !hItem || hItem == TVI_FIRST || hItem == TVI_LAST)
        return FALSE;
    if (hItem == TVI_ROOT) {
        // m_pTree is tested again each round, since a notification handler may have destroyed the
        // widget.
        while (m_pTree && m_pTree->topLevelItemCount() > 0)
            DeleteTree(m_pTree->topLevelItem(0));
        return TRUE;
    }
    DeleteTree(hItem);
    return TRUE;
}

void CTreeCtrl::OnDestroy()
{
    // Comes before the base class's part because DeleteItem needs a live m_pTree; once that is
    // null it returns FALSE and sends no notices.
    DeleteAllItems();
    CWnd::OnDestroy();
}
