// CVidmoDoc: the document; its content is the camera tree, which it fills on every New.
#pragma once

#include "catalogue/CameraItem.h"
#include "platform/framework/Document.h"
#include "platform/framework/TreeCtrl.h"

class CCameraView;
class CCmdUI;
class CManagerView;

class CVidmoDoc : public CDocument {
public:
    CVidmoDoc();
    ~CVidmoDoc() override;

    // Clears the tree and fills it again: six bold roots, the capture devices and the
    // simulator under "Local Cameras", which is expanded. FALSE only when the framework's own
    // new-document step fails.
    BOOL OnNewDocument() override;
    // A camera manager file has no content: nothing is written or read.
    void Serialize(CArchive& ar) override;

    // The document's first view, the camera tree; null when there is none.
    CManagerView* GetManagerView() const;
    // The camera view: the main window's splitter pane at row 0, column 1; null when there is none.
    CCameraView* GetCameraView() const;
    // The record of the tree's selected item; null when nothing is selected.
    CameraItem* GetSelectedItem() const;
    // Appends one item per usable video-capture device under hParent, in enumeration order.
    void AddCaptureDevices(HTREEITEM hParent);
    // Appends the "Camera Simulator" item under hParent.
    void AddCameraSimulator(HTREEITEM hParent);
    // Releases what the record of hItem holds, and frees the record (the camera view first lets
    // go of it when it shows it).
    void DeleteCameraItem(HTREEITEM hItem);

    // View Camera (32771): starts or stops showing the selected entry in the camera view; the
    // simulator first rewinds its source, or asks for its settings when it has none.
    void OnViewCamera();
    void OnUpdateViewCamera(CCmdUI* pCmdUI);
    // Property (32772): a capture device's own pages, or the simulator's Raw Video File dialog,
    // whose OK gives the simulator its size and a new source.
    void OnProperty();
    void OnUpdateProperty(CCmdUI* pCmdUI);

private:
    // Inserts caption as the last child of hParent and attaches record; the tree then owns it.
    HTREEITEM InsertCameraItem(CTreeCtrl& tree, const QString& caption, std::unique_ptr<CameraItem> record,
                               HTREEITEM hParent);
};
