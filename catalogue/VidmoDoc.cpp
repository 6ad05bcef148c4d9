// The camera catalogue document: filling the tree, the device search, and freeing records.
#include "catalogue/VidmoDoc.h"

#include "app/resources/ids/Resource.h"
#include "catalogue/ManagerView.h"
#include "catalogue/ProfileCameraSettings.h"
#include "catalogue/ShowFilterPropertyPages.h"
#include "liveview/CameraView.h"
#include "platform/framework/CmdUI.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/Resources.h"
#include "platform/framework/SplitterWnd.h"
#include "platform/framework/WinApp.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/com/Variant.h"
#include "platform/media/devices/CaptureDeviceError.h"
#include "platform/media/devices/CaptureDeviceWatch.h"
#include "platform/media/devices/DeviceInterfaces.h"
#include "simulator/PushSource.h"
#include "simulator/RawVideoDlg.h"

#include <QTreeWidgetItem>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

namespace {
// A new record, or null when memory is short (the entry is then left out).
std::unique_ptr<CameraItem> MakeRecord(CameraKind kind)
{
    try {
        return std::make_unique<CameraItem>(kind);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The tree keeps the record as a bare pointer in the item's data, and the caller only borrows it.
// The result is null once DeleteCameraItem has set the data to 0.
CameraItem* RecordOf(const CTreeCtrl& tree, HTREEITEM hItem)
{
    return reinterpret_cast<CameraItem*>(tree.GetItemData(hItem));
}

// Reads a string property into text; empty when it cannot be read.
HRESULT ReadText(IPropertyBag& bag, LPCOLESTR property, QString* text)
{
    VARIANT value;
    // The variant must be valid before Read, because VariantClear below runs on failure as well.
    VariantInit(&value);
    const HRESULT hr = bag.Read(property, &value, nullptr);
    *text = SUCCEEDED(hr) && value.vt == VT_BSTR && value.bstrVal ? QString::fromWCharArray(value.bstrVal) : QString();
    // Frees the string the bag returned; text already holds its own copy.
    VariantClear(&value);
    return hr;
}

// The device's friendly name (the status of binding the bag and reading the name), its node and
// its identity.
HRESULT ReadDeviceNames(IMoniker& moniker, QString* name, std::wstring* path, std::wstring* identity)
{
    ComPtr<IPropertyBag> bag;
    HRESULT hr = moniker.BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.put_void());
    // Success without a bag is turned into a failure, so that the code below can use the pointer.
    if (SUCCEEDED(hr) && !bag)
        hr = E_NOINTERFACE;
    // The outputs are emptied before the early return, so a failed device does not hand back names
    // from an earlier one.
    name->clear();
    path->clear();
    identity->clear();
    if (FAILED(hr))
        return hr;
    // Only the friendly name decides the returned status. A device without a path or identity
    // still counts, with those texts left empty.
    hr = ReadText(*bag, L"FriendlyName", name);
    QString text;
    if (SUCCEEDED(ReadText(*bag, L"DevicePath", &text)))
        *path = text.toStdWString();
    if (SUCCEEDED(ReadText(*bag, L"DeviceIdentity", &text)))
        *identity = text.toStdWString();
    return hr;
}

// Tells the user why a capture device would not stream, when it said why: no USB bandwidth
// left for its format, or another program holding it.
void TellStartFailure(const CameraItem& item, const QString& name)
{
    const int error = CaptureDeviceError(item.filter.get());
    // Any other error gives 0, and then no message is shown.
    const UINT text = error == ENOSPC ? IDS_CAMERA_NO_BANDWIDTH : error == EBUSY ? IDS_CAMERA_BUSY : 0;
    if (text)
        AfxMessageBox(Resources::LoadString(text).arg(name), MB_OK | MB_ICONWARNING);
}
} // namespace

// A device as read from the enumerator. It keeps the moniker and not the filter, so that the
// filter is bound only when a new entry is really made.
struct CVidmoDoc::FoundDevice {
    QString name;
    std::wstring path;
    std::wstring identity;
    ComPtr<IMoniker> moniker;
};

// The scoped store is built over *m_cameraSettings, so the settings object must be constructed
// before it and outlive it. Members are initialised in the order of their declaration, whatever
// the order written here.
CVidmoDoc::CVidmoDoc()
    : m_cameraSettings(std::make_unique<ProfileCameraSettings>()),
      m_cameraSettingsInUse(std::make_unique<camera_settings::ScopedStore>(*m_cameraSettings))
{
    MapCommand(ID_VIEW_CAMERA, [this] { OnViewCamera(); });
    MapUpdateCommandUI(ID_VIEW_CAMERA, [this](CCmdUI* pCmdUI) { OnUpdateViewCamera(pCmdUI); });
    MapCommand(ID_PROPERTY, [this] { OnProperty(); });
    MapUpdateCommandUI(ID_PROPERTY, [this](CCmdUI* pCmdUI) { OnUpdateProperty(pCmdUI); });
}
CVidmoDoc::~CVidmoDoc() = default;

void CVidmoDoc::Serialize(CArchive&) {}

// Looks at the first view only, and gives null when that view is of another class. Callers
// therefore check the result before touching the tree.
CManagerView* CVidmoDoc::GetManagerView() const
{
    POSITION pos = GetFirstViewPosition();
    return dynamic_cast<CManagerView*>(GetNextView(pos));
}

// Null when there is no tree view, nothing is selected, or the item no longer has a record. The
// pointer is valid only while the item lives, so it has to be fetched again after a dialog.
CameraItem* CVidmoDoc::GetSelectedItem() const
{
    CManagerView* view = GetManagerView();
    if (!view)
        return nullptr;
    CTreeCtrl& tree = view->GetTreeCtrl();
    HTREEITEM selected = tree.GetNextItem(nullptr, TVGN_CARET);
    return selected ? RecordOf(tree, selected) : nullptr;
}

BOOL CVidmoDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    CManagerView* view = GetManagerView();
    if (!view)
        return TRUE;
    CTreeCtrl& tree = view->GetTreeCtrl();
    // Watching starts before the search, so that no device coming meanwhile is missed.
    if (!m_deviceWatch)
        m_deviceWatch = std::make_unique<CaptureDeviceWatch>(
            [this](HRESULT status, ComPtr<IEnumMoniker> monikers) { OnDevicesChanged(status, std::move(monikers)); });
    // Every old record is released (one notification per item) before a new one is made.
    tree.DeleteItem(TVI_ROOT);
    // The kinds from LocalCamerasRoot to BlackListRoot serve as consecutive numbers: each is also
    // added to kFirstRootCaptionId to find the caption. Enum and string ids must stay in the same
    // order.
    for (std::int32_t kind = LocalCamerasRoot; kind <= BlackListRoot; ++kind) {
        std::unique_ptr<CameraItem> record = MakeRecord(static_cast<CameraKind>(kind));
        if (!record)
            continue;
        const QString caption = Resources::LoadString(kFirstRootCaptionId + static_cast<UINT>(kind));
        if (HTREEITEM root = InsertCameraItem(tree, caption, std::move(record), TVI_ROOT))
            tree.SetItem(root, TVIF_STATE, QString(), 0, 0, TVIS_BOLD, TVIS_BOLD, 0);
    }
    // The capture devices and the simulator go under the first root. OnDevicesChanged looks at the
    // same place and checks that the root is of kind LocalCamerasRoot.
    HTREEITEM first = tree.GetNextItem(nullptr, TVGN_ROOT);
    if (!first)
        return TRUE;
    AddCaptureDevices(first);
    AddCameraSimulator(first);
    if (tree.ItemHasChildren(first))
        tree.Expand(first, TVE_EXPAND);
    return TRUE;
}

// Takes over the record in every case: on success it passes to the tree item, and when the
// insertion fails the unique_ptr frees it and the result is null.
HTREEITEM CVidmoDoc::InsertCameraItem(CTreeCtrl& tree, const QString& caption, std::unique_ptr<CameraItem> record,
                                      HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    HTREEITEM item = tree.InsertItem(TVIF_TEXT, caption, 0, 0, 0, 0, 0, hParent, hInsertAfter);
    if (!item)
        return nullptr;
    // From here the item owns the record, until its deletion brings the pointer back to
    // DeleteCameraItem. The release comes only after the insertion has succeeded, so a failed one
    // leaks nothing.
    tree.SetItem(item, TVIF_PARAM, QString(), 0, 0, 0, 0, reinterpret_cast<LPARAM>(record.release()));
    return item;
}

void CVidmoDoc::AddCaptureDevices(HTREEITEM hParent)
{
    CManagerView* view = GetManagerView();
    if (!view)
        return;
    CTreeCtrl& tree = view->GetTreeCtrl();

    ComPtr<ICreateDevEnum> devEnum;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                devEnum.put_void())) ||
        !devEnum) {
        AfxMessageBox(QStringLiteral("Get ICreateDevEnum failed"), MB_OK);
        return;
    }
    ComPtr<IEnumMoniker> monikers;
    if (FAILED(devEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.put(), 0))) {
        AfxMessageBox(QStringLiteral("Get IEnumMoniker failed"), MB_OK);
        return;
    }
    // Success without an enumerator (the category holds no device) gives an empty list.
    for (const FoundDevice& device : ReadDevices(monikers.get())) {
        // A device whose filter cannot be bound gets no entry. The list goes on with the next one.
        if (std::unique_ptr<CameraItem> record = MakeDeviceRecord(device))
            DescribeDevice(InsertCameraItem(tree, device.name, std::move(record), hParent), device);
    }
}

void CVidmoDoc::DescribeDevice(HTREEITEM item, const FoundDevice& device)
{
    // InsertCameraItem gives null when the tree took no item, and its result is passed here
    // unchecked.
    if (!item)
        return;
    // Two cameras of one card name read the same in the tree: node and identity tell them apart.
    const QString text = Resources::LoadString(IDS_CAMERA_DESCRIPTION)
                             .arg(QString::fromStdWString(device.path), QString::fromStdWString(device.identity));
    item->setToolTip(0, text);
    item->setData(0, Qt::AccessibleDescriptionRole, text);
}

// Binds the device's filter and puts it with the node and identity into a new record. Null when
// either the binding or the allocation fails; both callers then leave the device out.
std::unique_ptr<CameraItem> CVidmoDoc::MakeDeviceRecord(const FoundDevice& device)
{
    ComPtr<IBaseFilter> filter;
    if (FAILED(device.moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.put_void())) || !filter)
        return nullptr;
    std::unique_ptr<CameraItem> record = MakeRecord(CaptureDevice);
    if (record) {
        record->filter = std::move(filter);
        record->devicePath = device.path;
        record->deviceIdentity = device.identity;
    }
    return record;
}

// Reads the enumerator to its end, for the first fill as well as for later changes. A null
// enumerator means no devices and gives an empty list.
std::vector<CVidmoDoc::FoundDevice> CVidmoDoc::ReadDevices(IEnumMoniker* monikers)
{
    std::vector<FoundDevice> found;
    if (!monikers)
        return found;
    ComPtr<IMoniker> moniker;
    ULONG fetched = 0;
    // One moniker is asked for at a time; any status other than S_OK, such as S_FALSE at the end,
    // stops the loop.
    while (monikers->Next(1, moniker.put(), &fetched) == S_OK && moniker) {
        FoundDevice device;
        if (SUCCEEDED(ReadDeviceNames(*moniker, &device.name, &device.path, &device.identity)) &&
            !device.name.isEmpty()) {
            // The reference moves into the list entry and leaves moniker empty for the next call
            // to Next.
            device.moniker = std::exchange(moniker, ComPtr<IMoniker>());
            found.push_back(std::move(device));
        }
        // A skipped device, with unreadable or empty name, still holds its moniker here; it is
        // released before the pointer is filled again.
        moniker.reset();
    }
    return found;
}

// Brings the tree in line with the devices present without rebuilding it, so that cameras that
// stayed keep their items, records and running sessions. Entries without a device are removed
// first, then missing ones are added. With entries A and B and devices B and C, A is deleted, B is
// left alone and C goes in after B.
void CVidmoDoc::OnDevicesChanged(HRESULT status, ComPtr<IEnumMoniker> monikers)
{
    CManagerView* view = GetManagerView();
    // After a failed search the tree stays as it is; an empty list would otherwise remove every
    // camera.
    if (FAILED(status) || !view)
        return;
    CTreeCtrl& tree = view->GetTreeCtrl();
    HTREEITEM local = tree.GetNextItem(nullptr, TVGN_ROOT);
    const CameraItem* root = local ? RecordOf(tree, local) : nullptr;
    if (!root || root->kind != LocalCamerasRoot)
        return;
    const std::vector<FoundDevice> found = ReadDevices(monikers.get());
    // The simulator sits under the same root and has no device, so without this check the first
    // loop would delete it.
    const auto isDevice = [&](HTREEITEM item) {
        const CameraItem* record = RecordOf(tree, item);
        return record && record->kind == CaptureDevice;
    };
    // The same camera at the same node: another camera that took the node meanwhile gets an
    // entry of its own, with its own settings.
    const auto matches = [&](HTREEITEM item, const FoundDevice& device) {
        // Identity, node and name must all agree. A camera that comes back at another node thus
        // loses its old entry and gets a new one.
        const CameraItem* record = isDevice(item) ? RecordOf(tree, item) : nullptr;
        return record && record->deviceIdentity == device.identity && record->devicePath == device.path &&
               tree.GetItemText(item) == device.name;
    };

    // Entries whose device went: deleting one shown ends its session first (DeleteCameraItem).
    for (HTREEITEM item = tree.GetChildItem(local); item;) {
        // The sibling is fetched before the deletion, after which item can no longer be asked for
        // it.
        HTREEITEM next = tree.GetNextSiblingItem(item);
        if (isDevice(item) &&
            std::none_of(found.begin(), found.end(), [&](const FoundDevice& device) { return matches(item, device); }))
            tree.DeleteItem(item);
        item = next;
    }
    // New devices, each after the entry of the device before it (first when there is none).
    HTREEITEM previous = TVI_FIRST;
    for (const FoundDevice& device : found) {
        HTREEITEM existing = nullptr;
        for (HTREEITEM item = tree.GetChildItem(local); item && !existing; item = tree.GetNextSiblingItem(item))
            if (matches(item, device))
                existing = item;
        if (!existing) {
            if (std::unique_ptr<CameraItem> record = MakeDeviceRecord(device)) {
                existing = InsertCameraItem(tree, device.name, std::move(record), local, previous);
                DescribeDevice(existing, device);
            }
        }
        // A device that got no entry leaves previous unchanged, so the next one goes after the
        // last device that does have an entry.
        if (existing)
            previous = existing;
    }
}

// The record starts without a filter; OnProperty builds the source once its settings have been
// chosen.
void CVidmoDoc::AddCameraSimulator(HTREEITEM hParent)
{
    CManagerView* view = GetManagerView();
    if (!view)
        return;
    if (std::unique_ptr<CameraItem> record = MakeRecord(CameraSimulator))
        InsertCameraItem(view->GetTreeCtrl(), QStringLiteral("Camera Simulator"), std::move(record), hParent);
}

// Reached from CManagerView::OnDeleteItem for each item the tree deletes, whether by a refill of
// the tree or a device that went. It takes the record back from the item and frees it on return.
void CVidmoDoc::DeleteCameraItem(HTREEITEM hItem)
{
    CManagerView* view = GetManagerView();
    if (!view || !hItem)
        return;
    CTreeCtrl& tree = view->GetTreeCtrl();
    std::unique_ptr<CameraItem> record(RecordOf(tree, hItem));
    if (!record)
        return;
    // The data is cleared before anything else runs, so that a lookup or a second notification
    // finds no record and not a pointer about to be freed.
    tree.SetItemData(hItem, 0);
    // A session showing the entry ends before the record goes.
    if (CCameraView* camera = GetCameraView())
        camera->ForgetItem(record.get());
    // The record's one reference to its source goes with it.
    record->filter.reset();
}

// Searches the main window's descendants for the first splitter and takes its pane in row 0,
// column 1. The search ends at that splitter, so null comes back when the pane is of another
// class.
CCameraView* CVidmoDoc::GetCameraView() const
{
    CWnd* main = AfxGetMainWnd();
    QWidget* window = main ? main->GetSafeHwnd() : nullptr;
    if (!window)
        return nullptr;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (auto* splitter = dynamic_cast<CSplitterWnd*>(CWnd::FromHandle(child)))
            return dynamic_cast<CCameraView*>(splitter->GetPane(0, 1));
    }
    return nullptr;
}

void CVidmoDoc::OnUpdateViewCamera(CCmdUI* pCmdUI)
{
    const CameraItem* item = GetSelectedItem();
    const bool camera = item && (item->kind == CaptureDevice || item->kind == CameraSimulator);
    pCmdUI->Enable(camera);
    // The check mark shows that the selected camera is active; root entries are neither enabled
    // nor checked.
    pCmdUI->SetCheck(camera && item->active ? 1 : 0);
}

void CVidmoDoc::OnUpdateProperty(CCmdUI* pCmdUI)
{
    const CameraItem* item = GetSelectedItem();
    bool enabled = false;
    // A capture device needs a filter that offers property pages. The simulator must be idle,
    // because OnProperty replaces its source.
    if (item && item->kind == CaptureDevice)
        enabled = item->filter && QueryAs<ISpecifyPropertyPages>(item->filter.get());
    else if (item && item->kind == CameraSimulator)
        enabled = item->active == 0;
    pCmdUI->Enable(enabled);
}

// An idle simulator first needs a source: an existing one is rewound, otherwise the settings
// dialog builds one. The camera view then gets the record, and a capture device that is still idle
// afterwards has its reason told.
void CVidmoDoc::OnViewCamera()
{
    CameraItem* item = GetSelectedItem();
    if (!item)
        return;
    if (item->kind == CameraSimulator && item->active == 0) {
        if (item->filter) {
            if (auto* source = dynamic_cast<CPushSource*>(item->filter.get()))
                source->Rewind();
        } else {
            OnProperty();
            // The dialog may have been cancelled, or the source could not be built.
            item = GetSelectedItem();
            // The item is fetched again because the modal dialog handles events, during which the
            // selection or the tree may change.
            if (!item || !item->filter)
                return;
        }
    }
    CCameraView* camera = GetCameraView();
    if (!camera)
        return;
    // Noted before ViewCamera, which can change the state. Without it, a camera that was active
    // and is now stopped would be taken for one that failed to start.
    const bool starting = item->active == 0;
    const QString caption = SelectedCaption();
    camera->ViewCamera(*item, caption);
    if (starting && item->kind == CaptureDevice && item->active == 0)
        TellStartFailure(*item, caption);
}

QString CVidmoDoc::SelectedCaption() const
{
    CManagerView* view = GetManagerView();
    if (!view)
        return {};
    CTreeCtrl& tree = view->GetTreeCtrl();
    HTREEITEM selected = tree.GetNextItem(nullptr, TVGN_CARET);
    return selected ? tree.GetItemText(selected) : QString();
}

// For a capture device this shows the filter's own pages. For the simulator it asks for the stream
// settings and replaces the source, leaving the record untouched when the dialog is cancelled.
void CVidmoDoc::OnProperty()
{
    CameraItem* item = GetSelectedItem();
    if (!item)
        return;
    CWnd* main = AfxGetMainWnd();
    QWidget* owner = main ? main->GetSafeHwnd() : nullptr;
    if (item->kind == CaptureDevice) {
        ShowFilterPropertyPages(item->filter.get(), owner);
        return;
    }
    if (item->kind != CameraSimulator)
        return;
    CRawVideoDlg dialog(owner);
    if (dialog.DoModal() != IDOK)
        return;
    // The pointer from before the dialog may be stale, and another entry may be selected by now,
    // so both item and kind are checked again.
    item = GetSelectedItem();
    if (!item || item->kind != CameraSimulator)
        return;
    // A stream that describes itself brings its own size.
    const RawVideoSettings settings = dialog.Settings();
    item->width = settings.width;
    item->height = settings.height;
    // The old source lets go of its file or port before the new one opens it.
    item->filter.reset();
    // The constructor reports through hr. On failure the record stays without a filter, so
    // OnViewCamera stops there and the next attempt opens the dialog again.
    HRESULT hr = S_OK;
    ComPtr<CPushSource> source = MakeCom<CPushSource>(settings, &hr);
    if (SUCCEEDED(hr))
        item->filter = ComPtr<IBaseFilter>(source.get());
}
