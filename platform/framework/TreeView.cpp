// Tree views: a view whose window is the tree control itself.
#include "platform/framework/TreeView.h"

#include "platform/framework/AccessibleTreeWidget.h"

#include <QTreeWidget>

// Builds the tree widget as the view's window and binds the member tree control to it with the
// view as notification target; teardown empties the tree first.
CTreeView::CTreeView() = default;

// Called here because the virtual OnDestroy still reaches this class and m_treeCtrl still exists;
// in the base destructor neither would hold.
CTreeView::~CTreeView() { CTreeView::DestroyWindow(); }

QWidget* CTreeView::CreateViewWidget(QWidget* pParent)
{
    auto* tree = new AccessibleTreeWidget(pParent);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated(false);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_treeCtrl.AttachTree(tree, this);
    return tree;
}

QWidget* CTreeView::GetClientWidget() const
{
    QTreeWidget* tree = m_treeCtrl.GetTreeWidget();
    return tree ? tree->viewport() : nullptr;
}

void CTreeView::OnDraw(CDC*) {}

void CTreeView::OnDestroy()
{
    m_treeCtrl.DeleteAllItems();
    CView::OnDestroy();
}
