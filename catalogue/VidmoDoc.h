// CVidmoDoc: the document; its content is the camera tree, which it fills on every New.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "catalogue/record/CameraItem.h"
#include "platform/framework/Document.h"
#include "platform/framework/TreeCtrl.h"
#include "platform/media/com/ComPtr.h"

class CaptureDeviceWatch;
class CameraSettingsStore;
namespace camera_settings {
class ScopedStore;
}
class CCameraView;
class CCmdUI;
struct IEnumMoniker;
class CManagerView;

class CVidmoDoc : public CDocument {
public:
    CVidmoDoc();
    ~CVidmoDoc() override;

    // Clears the tree and fills it again: six bold roots, the capture devices and the
    // simulator under "Local Cameras", which is expanded. FALSE only when the framework's own
    // new-document step fails. The first fill also starts following the devices.
    BOOL OnNewDocument() override;
    // A device search after the capture devices changed: entries of devices gone are deleted
    // (the one shown is stopped first), devices new to the tree get entries in device order
    // before "Camera Simulator"; every other entry, the selection and the session stay. A
    // failed search changes nothing.
    void OnDevicesChanged(HRESULT status, ComPtr<IEnumMoniker> monikers);
    // A camera manager file has no content: nothing is written or read.
    void Serialize(CArchive& ar) override;

    // The document's first view, the camera tree; null when there is none.
    CManagerView* GetManagerView() const;
    // The camera view: the main window's splitter pane at row 0, column 1; null when there is none.
    CCameraView* GetCameraView() const;
    // The record of the tree's selected item; null when nothing is selected.
    CameraItem* GetSelectedItem() const;
    // The caption of the entry selected in the tree, or an empty text.
    QString SelectedCaption() const;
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
    // A device the search found: its name, its node and its moniker.
    struct FoundDevice;
    static std::vector<FoundDevice> ReadDevices(IEnumMoniker* monikers);
    // A capture-device record for a found device, or null when it cannot be bound.
    static std::unique_ptr<CameraItem> MakeDeviceRecord(const FoundDevice& device);
    // Gives a device's entry its node and identity as tool tip and accessible description.
    static void DescribeDevice(HTREEITEM item, const FoundDevice& device);

    // Inserts caption as the last child of hParent and attaches record; the tree then owns it.
    HTREEITEM InsertCameraItem(CTreeCtrl& tree, const QString& caption, std::unique_ptr<CameraItem> record,
                               HTREEITEM hParent, HTREEITEM hInsertAfter = TVI_LAST);

    std::unique_ptr<CaptureDeviceWatch> m_deviceWatch;
    // The cameras' formats and control values live in the profile while the document does.
    std::unique_ptr<CameraSettingsStore> m_cameraSettings;
    std::unique_ptr<camera_settings::ScopedStore> m_cameraSettingsInUse;
};
