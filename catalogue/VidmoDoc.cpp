// The camera catalogue document: filling the tree, the device search, and freeing records.
#include "catalogue/VidmoDoc.h"

#include "app/resources/Resource.h"
#include "catalogue/ManagerView.h"
#include "catalogue/ShowFilterPropertyPages.h"
#include "liveview/CameraView.h"
#include "platform/framework/CmdUI.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/Resources.h"
#include "platform/framework/SplitterWnd.h"
#include "platform/framework/WinApp.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/com/Variant.h"
#include "platform/media/devices/DeviceInterfaces.h"
#include "simulator/PushSource.h"
#include "simulator/RawVideoDlg.h"

#include <QWidget>
#include <new>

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

CameraItem* RecordOf(const CTreeCtrl& tree, HTREEITEM hItem)
{
    return reinterpret_cast<CameraItem*>(tree.GetItemData(hItem));
}
} // namespace

CVidmoDoc::CVidmoDoc()
{
    MapCommand(ID_VIEW_CAMERA, [this] { OnViewCamera(); });
    MapUpdateCommandUI(ID_VIEW_CAMERA, [this](CCmdUI* pCmdUI) { OnUpdateViewCamera(pCmdUI); });
    MapCommand(ID_PROPERTY, [this] { OnProperty(); });
    MapUpdateCommandUI(ID_PROPERTY, [this](CCmdUI* pCmdUI) { OnUpdateProperty(pCmdUI); });
}
CVidmoDoc::~CVidmoDoc() = default;

void CVidmoDoc::Serialize(CArchive&) {}

CManagerView* CVidmoDoc::GetManagerView() const
{
    POSITION pos = GetFirstViewPosition();
    return dynamic_cast<CManagerView*>(GetNextView(pos));
}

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
    // Every old record is released (one notification per item) before a new one is made.
    tree.DeleteItem(TVI_ROOT);
    for (std::int32_t kind = LocalCamerasRoot; kind <= BlackListRoot; ++kind) {
        std::unique_ptr<CameraItem> record = MakeRecord(static_cast<CameraKind>(kind));
        if (!record)
            continue;
        const QString caption = Resources::LoadString(kFirstRootCaptionId + static_cast<UINT>(kind));
        if (HTREEITEM root = InsertCameraItem(tree, caption, std::move(record), TVI_ROOT))
            tree.SetItem(root, TVIF_STATE, QString(), 0, 0, TVIS_BOLD, TVIS_BOLD, 0);
    }
    HTREEITEM first = tree.GetNextItem(nullptr, TVGN_ROOT);
    if (!first)
        return TRUE;
    AddCaptureDevices(first);
    AddCameraSimulator(first);
    if (tree.ItemHasChildren(first))
        tree.Expand(first, TVE_EXPAND);
    return TRUE;
}

HTREEITEM CVidmoDoc::InsertCameraItem(CTreeCtrl& tree, const QString& caption, std::unique_ptr<CameraItem> record,
                                      HTREEITEM hParent)
{
    HTREEITEM item = tree.InsertItem(TVIF_TEXT, caption, 0, 0, 0, 0, 0, hParent, TVI_LAST);
    if (!item)
        return nullptr;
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
    // Success without an enumerator: the category holds no device.
    if (!monikers)
        return;

    ComPtr<IMoniker> moniker;
    ULONG fetched = 0;
    while (monikers->Next(1, moniker.put(), &fetched) == S_OK && moniker) {
        VARIANT name;
        VariantInit(&name);
        ComPtr<IPropertyBag> bag;
        HRESULT hr = moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.put_void());
        if (SUCCEEDED(hr) && bag)
            hr = bag->Read(L"FriendlyName", &name, nullptr);
        else if (SUCCEEDED(hr))
            hr = E_NOINTERFACE;
        const QString friendlyName = SUCCEEDED(hr) && name.vt == VT_BSTR && name.bstrVal
                                         ? QString::fromWCharArray(name.bstrVal)
                                         : QString();
        if (SUCCEEDED(hr) && !friendlyName.isEmpty()) {
            ComPtr<IBaseFilter> filter;
            if (SUCCEEDED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.put_void())) && filter) {
                if (std::unique_ptr<CameraItem> record = MakeRecord(CaptureDevice)) {
                    record->filter = std::move(filter);
                    InsertCameraItem(tree, friendlyName, std::move(record), hParent);
                }
            }
        }
        VariantClear(&name);
        bag.reset();
        moniker.reset();
    }
}

void CVidmoDoc::AddCameraSimulator(HTREEITEM hParent)
{
    CManagerView* view = GetManagerView();
    if (!view)
        return;
    if (std::unique_ptr<CameraItem> record = MakeRecord(CameraSimulator))
        InsertCameraItem(view->GetTreeCtrl(), QStringLiteral("Camera Simulator"), std::move(record), hParent);
}

void CVidmoDoc::DeleteCameraItem(HTREEITEM hItem)
{
    CManagerView* view = GetManagerView();
    if (!view || !hItem)
        return;
    CTreeCtrl& tree = view->GetTreeCtrl();
    std::unique_ptr<CameraItem> record(RecordOf(tree, hItem));
    if (!record)
        return;
    tree.SetItemData(hItem, 0);
    // A session showing the entry ends before the record goes.
    if (CCameraView* camera = GetCameraView())
        camera->ForgetItem(record.get());
    // The record's one reference to its source goes with it.
    record->filter.reset();
}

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
    pCmdUI->SetCheck(camera && item->active ? 1 : 0);
}

void CVidmoDoc::OnUpdateProperty(CCmdUI* pCmdUI)
{
    const CameraItem* item = GetSelectedItem();
    bool enabled = false;
    if (item && item->kind == CaptureDevice)
        enabled = item->filter && QueryAs<ISpecifyPropertyPages>(item->filter.get());
    else if (item && item->kind == CameraSimulator)
        enabled = item->active == 0;
    pCmdUI->Enable(enabled);
}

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
            if (!item || !item->filter)
                return;
        }
    }
    if (CCameraView* camera = GetCameraView())
        camera->ViewCamera(*item);
}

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
    item = GetSelectedItem();
    if (!item || item->kind != CameraSimulator)
        return;
    item->width = dialog.m_nWidth;
    item->height = dialog.m_nHeight;
    // The old source lets go of its file or port before the new one opens it.
    item->filter.reset();
    HRESULT hr = S_OK;
    ComPtr<CPushSource> source = MakeCom<CPushSource>(dialog.Settings(), &hr);
    if (SUCCEEDED(hr))
        item->filter = ComPtr<IBaseFilter>(source.get());
}
