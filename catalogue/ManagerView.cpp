// The camera tree view: item deletion frees records.
#include "catalogue/ManagerView.h"

#include "catalogue/CameraItem.h"
#include "catalogue/VidmoDoc.h"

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
