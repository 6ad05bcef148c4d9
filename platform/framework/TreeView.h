// CTreeView: a view whose window is a tree control.
#pragma once

#include "platform/framework/TreeCtrl.h"
#include "platform/framework/View.h"

class CTreeView : public CView {
public:
    CTreeView();
    ~CTreeView() override;

    // The tree control of the view's window; its notifications come to this view.
    CTreeCtrl& GetTreeCtrl() const { return m_treeCtrl; }

    void OnDraw(CDC* pDC) override;
    // Deletes every item, with its notifications, while the view is still whole.
    void OnDestroy() override;

protected:
    QWidget* CreateViewWidget(QWidget* pParent) override;
    QWidget* GetClientWidget() const override;

private:
    mutable CTreeCtrl m_treeCtrl;
};
