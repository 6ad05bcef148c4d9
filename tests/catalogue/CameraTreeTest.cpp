// The camera tree: filling on New, the device search and its failures, and the records' lifetime.
#include "catalogue/ManagerView.h"
#include "catalogue/VidmoDoc.h"
#include "catalogue/record/CameraItem.h"
#include "platform/framework/CreateContext.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/Resources.h"
#include "tests/fakes/FakeDeviceSearch.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {
const QStringList kRootCaptions = {"Local Cameras",        "Camera Groups",
                                   "Contact Groups",       "Quarnel Support Contacts",
                                   "Quarnel Demo Cameras", "Black List"};

class CameraTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceSet set;
        set.language = LANG_ENGLISH_US;
        // Caption i becomes string 64000 + i, so "Local Cameras" is 64000 and "Black List" is
        // 64005.
        for (int i = 0; i < kRootCaptions.size(); ++i)
            set.strings[64000 + static_cast<UINT>(i)] = kRootCaptions[i];
        Resources::Install(std::move(set));
        m_view = std::make_unique<CManagerView>();
        CCreateContext context;
        // The context ties the view to m_doc, so that OnNewDocument on the document can fill this
        // view's tree. It has to be set before Create.
        context.m_pCurrentDoc = &m_doc;
        ASSERT_TRUE(m_view->Create(nullptr, 0, &context));
    }
    void TearDown() override
    {
        // The view goes first, while its document and the strings still exist.
        m_view.reset();
        Resources::Clear();
    }

    CTreeCtrl& Tree() { return m_view->GetTreeCtrl(); }
    // The pointer is good only as long as the item's record: after another Fill it must be fetched
    // again.
    CameraItem* Record(HTREEITEM item) { return reinterpret_cast<CameraItem*>(Tree().GetItemData(item)); }

    QStringList Captions(HTREEITEM parent)
    {
        QStringList captions;
        // A null parent stands for the top level, so the walk starts at the first root instead of
        // a first child.
        for (HTREEITEM item = parent ? Tree().GetChildItem(parent) : Tree().GetRootItem(); item;
             item = Tree().GetNextSiblingItem(item))
            captions << Tree().GetItemText(item);
        return captions;
    }

    // Fills the tree with the scripted devices; returns the message boxes shown.
    QStringList Fill(const fake_devices::Script& script)
    {
        QStringList shown;
        message_box::ScopedHandler boxes([&](const QString& caption, const QString& text, unsigned type) {
            EXPECT_EQ(caption, message_box::Caption());
            // The low four bits hold the button set; masking leaves the icon free to differ.
            EXPECT_EQ(type & 0xF, MB_OK);
            shown << text;
            return IDOK;
        });
        // The search and the message handler last until Fill returns, so both cover the whole of
        // OnNewDocument and nothing after it.
        fake_devices::ScopedDeviceSearch search(script);
        EXPECT_TRUE(m_doc.OnNewDocument());
        return shown;
    }

    // Declared before m_view and so destroyed after it.
    CVidmoDoc m_doc;
    std::unique_ptr<CManagerView> m_view;
};

TEST_F(CameraTreeTest, WithoutDevicesShowsBoldRootsAndOnlyTheSimulator)
{
    fake_devices::Script script;
    // Having no enumerator is not treated as an error: no message box appears, unlike with the
    // failing createStatus further down.
    script.noEnumerator = true;
    EXPECT_TRUE(Fill(script).isEmpty());

    EXPECT_EQ(Captions(nullptr), kRootCaptions);
    int kind = 0;
    // kind counts along with the siblings, so this ties each root's place to its record's kind,
    // from 0 for "Local Cameras" to 5 for "Black List".
    for (HTREEITEM root = Tree().GetRootItem(); root; root = Tree().GetNextSiblingItem(root), ++kind) {
        EXPECT_EQ(Tree().GetItemState(root, TVIS_BOLD), TVIS_BOLD);
        ASSERT_NE(Record(root), nullptr);
        EXPECT_EQ(Record(root)->kind, kind);
        EXPECT_FALSE(Record(root)->filter);
        if (kind > 0) {
            EXPECT_FALSE(Tree().ItemHasChildren(root)) << kRootCaptions[kind].toStdString();
        }
    }
    HTREEITEM local = Tree().GetRootItem();
    EXPECT_EQ(Captions(local), QStringList{"Camera Simulator"});
    EXPECT_EQ(Tree().GetItemState(local, TVIS_EXPANDED), TVIS_EXPANDED);
    CameraItem* simulator = Record(Tree().GetChildItem(local));
    ASSERT_NE(simulator, nullptr);
    EXPECT_EQ(simulator->kind, CameraSimulator);
    EXPECT_EQ(simulator->active, 0);
    EXPECT_FALSE(simulator->filter);
    EXPECT_EQ(simulator->width, 176);
    EXPECT_EQ(simulator->height, 144);
    EXPECT_EQ(Tree().GetItemState(Tree().GetChildItem(local), TVIS_BOLD), 0u);
    EXPECT_EQ(m_doc.GetSelectedItem(), nullptr);
}

TEST_F(CameraTreeTest, ListsUsableDevicesInEnumerationOrderBeforeTheSimulator)
{
    fake_devices::Script script;
    script.devices.resize(6);
    script.devices[0].name = L"USB Camera B";
    script.devices[1].name = L""; // empty name: skipped
    script.devices[2].name = L"No bag";
    script.devices[2].bagStatus = E_FAIL;
    script.devices[3].name = L"Unreadable";
    script.devices[3].readStatus = E_INVALIDARG;
    script.devices[4].name = L"Unbindable";
    script.devices[4].bindStatus = HRESULT_FROM_WIN32(16);
    script.devices[5].name = L"USB Camera A";
    EXPECT_TRUE(Fill(script).isEmpty());

    HTREEITEM local = Tree().GetRootItem();
    EXPECT_EQ(Captions(local), (QStringList{"USB Camera B", "USB Camera A", "Camera Simulator"}));
    HTREEITEM first = Tree().GetChildItem(local);
    CameraItem* device = Record(first);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->kind, CaptureDevice);
    EXPECT_EQ(device->filter.get(), static_cast<IBaseFilter*>(script.devices[0].filter.get()));
    EXPECT_EQ(device->width, 176);
    EXPECT_EQ(device->height, 144);
    // The script and the record hold one reference each; the skipped devices none beyond the script's.
    EXPECT_EQ(script.devices[0].filter->RefCountForTesting(), 2u);
    EXPECT_EQ(script.devices[5].filter->RefCountForTesting(), 2u);
    EXPECT_EQ(script.devices[4].filter->RefCountForTesting(), 1u);
    EXPECT_EQ(Tree().GetItemState(local, TVIS_EXPANDED), TVIS_EXPANDED);

    Tree().SelectItem(first);
    EXPECT_EQ(m_doc.GetSelectedItem(), device);
}

TEST_F(CameraTreeTest, TwoDevicesOfOneNameGetTwoItems)
{
    fake_devices::Script script;
    script.devices.resize(2);
    script.devices[0].name = L"Webcam";
    script.devices[1].name = L"Webcam";
    Fill(script);
    // A caption is no key: merging by name would leave two children here instead of three.
    EXPECT_EQ(Captions(Tree().GetRootItem()), (QStringList{"Webcam", "Webcam", "Camera Simulator"}));
}

// One way for the search to fail. The status that is not S_OK marks the failing step, message is
// the one box expected, and name becomes the test's suffix.
struct EnumeratorFailure {
    const char* name;
    HRESULT createStatus;
    HRESULT classEnumStatus;
    const char* message;
};

// Takes Fill and the tree helpers from the fixture and GetParam from the parameter interface.
class CameraTreeFailureTest : public CameraTreeTest, public ::testing::WithParamInterface<EnumeratorFailure> {};

TEST_P(CameraTreeFailureTest, ReportsTheFailureAndStillAddsTheSimulator)
{
    fake_devices::Script script;
    script.createStatus = GetParam().createStatus;
    script.classEnumStatus = GetParam().classEnumStatus;
    // A usable device is scripted on purpose: its absence from the tree, and its count of 1 at the
    // end, show that the search stopped before reaching it.
    script.devices.resize(1);
    script.devices[0].name = L"Never listed";
    EXPECT_EQ(Fill(script), QStringList{GetParam().message});
    HTREEITEM local = Tree().GetRootItem();
    EXPECT_EQ(Captions(nullptr), kRootCaptions);
    EXPECT_EQ(Captions(local), QStringList{"Camera Simulator"});
    EXPECT_EQ(Tree().GetItemState(local, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_EQ(script.devices[0].filter->RefCountForTesting(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CameraTreeFailureTest,
    ::testing::Values(EnumeratorFailure{"NoDeviceEnumerator", REGDB_E_CLASSNOTREG, S_OK, "Get ICreateDevEnum failed"},
                      EnumeratorFailure{"ClassEnumeratorFails", S_OK, E_OUTOFMEMORY, "Get IEnumMoniker failed"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(CameraTreeTest, NewReleasesExactlyTheOneReferenceEachRecordHeld)
{
    fake_devices::Script script;
    script.devices.resize(2);
    script.devices[0].name = L"One";
    script.devices[1].name = L"Two";
    Fill(script);
    // The simulator's source, as its Property command would leave it.
    HTREEITEM simulatorItem = Tree().GetChildItem(Tree().GetRootItem());
    // Devices come before the simulator, so with two of them it is the third child and has to be
    // looked for.
    while (simulatorItem && Tree().GetItemText(simulatorItem) != "Camera Simulator")
        simulatorItem = Tree().GetNextSiblingItem(simulatorItem);
    ASSERT_NE(simulatorItem, nullptr);
    ComPtr<StandInFilter> source = MakeCom<StandInFilter>();
    // The record takes a reference of its own beside the test's, hence the 2 below.
    Record(simulatorItem)->filter = ComPtr<IBaseFilter>(source.get());
    EXPECT_EQ(source->RefCountForTesting(), 2u);

    // The second device is unplugged before New: its filter keeps only the test's reference.
    ComPtr<StandInFilter> unplugged = script.devices[1].filter;
    // Three held this filter: the script, the record and unplugged. Erasing the script's entry
    // leaves 2.
    script.devices.erase(script.devices.begin() + 1);
    EXPECT_EQ(unplugged->RefCountForTesting(), 2u);
    Fill(script);
    EXPECT_EQ(source->RefCountForTesting(), 1u);
    EXPECT_EQ(unplugged->RefCountForTesting(), 1u);
    // The old record's reference went and the new record's came: 3 would mean a leak, 1 a record
    // without its filter.
    EXPECT_EQ(script.devices[0].filter->RefCountForTesting(), 2u);
    EXPECT_EQ(Captions(Tree().GetRootItem()), (QStringList{"One", "Camera Simulator"}));
    // Six roots, "One" and the simulator make 8, so no item of the first fill is left.
    EXPECT_EQ(Tree().GetCount(), 8u);
}

TEST_F(CameraTreeTest, DestroyingTheTreeWindowReleasesEveryRecord)
{
    fake_devices::Script script;
    script.devices.resize(1);
    script.devices[0].name = L"Only";
    Fill(script);
    ASSERT_EQ(script.devices[0].filter->RefCountForTesting(), 2u);
    // m_view itself lives on until TearDown, so the fall to 1 shows that the records go with the
    // window and do not wait for the view's destructor.
    m_view->DestroyWindow();
    EXPECT_EQ(script.devices[0].filter->RefCountForTesting(), 1u);
}
} // namespace
