// CManagerView: the camera tree pane; it frees each entry's record when the tree deletes the item.
#pragma once

#include "platform/framework/TreeView.h"

class CVidmoDoc;

class CManagerView : public CTreeView {
public:
    CManagerView();
    ~CManagerView() override;

    CVidmoDoc* GetDocument() const;

    // The tree deleted an item (TVN_DELETEITEM): its record goes with it.
    void OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);

    // A click on an item selects it first; the left button then does what the tree does.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    // Over an item, the "Manager" menu at the mouse; elsewhere no menu. From the keyboard,
    // the menu of the selected entry, below its caption; none while nothing is selected.
    void OnContextMenu(CWnd* pWnd, CPoint point) override;

protected:
    QWidget* CreateViewWidget(QWidget* pParent) override;

private:
    // Selects the item under point (client coordinates) when the point is on it.
    void SelectItemAt(CPoint point);
    void ShowManagerMenu(CPoint screenPoint);
};
