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
};
