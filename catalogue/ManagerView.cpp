// The camera tree view: item deletion frees records; clicks select; the "Manager" pop-up menu.
#include "catalogue/ManagerView.h"

#include "app/resources/ids/Resource.h"
#include "catalogue/VidmoDoc.h"
#include "catalogue/record/CameraItem.h"
#include "platform/framework/Menu.h"
#include "platform/framework/Resources.h"

#include <QWidget>

CManagerView::CManagerView()
{
    MapNotify(TVN_DELETEITEM, [this](NMHDR* pNMHDR, LRESULT* pResult) { OnDeleteItem(pNMHDR, pResult); });
}

// The window goes while the object is whole, so that every item's record is freed here.
CManagerView::~CManagerView() { DestroyWindow(); }

CVidmoDoc* CManagerView::GetDocument() const { return dynamic_cast<CVidmoDoc*>(CTreeView::GetDocument()); }

void CManagerView::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* notification = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    if (CVidmoDoc* doc = GetDocument(); doc && doc->GetManagerView() == this) {
        doc->DeleteCameraItem(notification->itemOld.hItem);
    } else {
        // Without its document the view still owns the records of its items.
        std::unique_ptr<CameraItem> record(reinterpret_cast<CameraItem*>(notification->itemOld.lParam));
        GetTreeCtrl().SetItemData(notification->itemOld.hItem, 0);
    }
    if (pResult)
        *pResult = 0;
}

QWidget* CManagerView::CreateViewWidget(QWidget* pParent)
{
    QWidget* tree = CTreeView::CreateViewWidget(pParent);
    tree->setAccessibleName(Resources::LoadString(IDS_NAME_CAMERAS));
    return tree;
}

void CManagerView::SelectItemAt(CPoint point)
{
    CTreeCtrl& tree = GetTreeCtrl();
    UINT flags = 0;
    HTREEITEM item = tree.HitTest(point, &flags);
    if (item && (flags & TVHT_ONITEM))
        tree.Select(item, TVGN_CARET);
}

void CManagerView::OnLButtonDown(UINT nFlags, CPoint point)
{
    SelectItemAt(point);
    CTreeView::OnLButtonDown(nFlags, point);
}

// The tree's own right-button handling does not run.
void CManagerView::OnRButtonDown(UINT, CPoint point) { SelectItemAt(point); }

void CManagerView::OnContextMenu(CWnd* pWnd, CPoint point)
{
    // From the keyboard (Shift+F10, the Menu key) the request has no point: the menu is the
    // selected entry's, at that entry.
    if (point.x == -1 && point.y == -1) {
        CTreeCtrl& tree = GetTreeCtrl();
        HTREEITEM selected = tree.GetSelectedItem();
        RECT label{};
        if (selected && tree.EnsureVisible(selected) && tree.GetItemRect(selected, &label, TRUE)) {
            CPoint below(label.left, label.bottom);
            ClientToScreen(&below);
            ShowManagerMenu(below);
        } else {
            CTreeView::OnContextMenu(pWnd, point);
        }
        return;
    }
    CPoint client = point;
    ScreenToClient(&client);
    UINT flags = 0;
    HTREEITEM item = GetTreeCtrl().HitTest(client, &flags);
    if (item && (flags & TVHT_ONITEM))
        ShowManagerMenu(point);
    else
        CTreeView::OnContextMenu(pWnd, point);
}

void CManagerView::ShowManagerMenu(CPoint screenPoint)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_MANAGER_MENU))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    // The owner is the nearest window that is not a child: the main window.
    CWnd* owner = this;
    while ((owner->GetStyle() & WS_CHILD) && owner->GetParent())
        owner = owner->GetParent();
    if (popup)
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, owner);
    menu.DestroyMenu();
}
