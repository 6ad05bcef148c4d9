// The tree control: insertion order, item data and state, hit tests, and one notification per deleted item.
#include "platform/framework/TreeView.h"

#include <QApplication>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {
// A tree view that records every deletion notice with the item's value.
class RecordingTreeView : public CTreeView {
public:
    // Records the item's text and value at the moment of the deletion notice. The text is fetched
    // through the item handle, so this only works while the item still exists, whereas the value
    // comes with the notice itself.
    RecordingTreeView()
    {
        MapNotify(TVN_DELETEITEM, [this](NMHDR* header, LRESULT* result) {
            auto* notice = reinterpret_cast<NMTREEVIEW*>(header);
            // The item is still in the tree when the notice comes.
            deleted.push_back(GetTreeCtrl().GetItemText(notice->itemOld.hItem));
            values.push_back(notice->itemOld.lParam);
            *result = 0;
        });
    }
    // The window has to go while the two vectors still exist. Left to the base destructor, the
    // notices would come after these members had been destroyed.
    ~RecordingTreeView() override { DestroyWindow(); }

    // Both vectors grow together, so equal indices describe the same item.
    std::vector<QString> deleted;
    std::vector<LPARAM> values;
};

class TreeCtrlTest : public ::testing::Test {
protected:
    // Showing the view and processing events lays out the rows, which the hit tests need. The size
    // of 300 by 200 is what their points at x + 280 and y = 190 depend on.
    void SetUp() override
    {
        ASSERT_TRUE(m_view.Create(nullptr, 0, nullptr));
        m_view.GetSafeHwnd()->resize(300, 200);
        m_view.GetSafeHwnd()->show();
        QApplication::processEvents();
    }
    CTreeCtrl& Tree() { return m_view.GetTreeCtrl(); }
    // Inserts with text only, then sets the value in a second call. The empty string passed there
    // does not erase the text, because the mask names TVIF_PARAM alone.
    HTREEITEM Add(const QString& text, HTREEITEM parent, LPARAM value)
    {
        HTREEITEM item = Tree().InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, TVI_LAST);
        Tree().SetItem(item, TVIF_PARAM, QString(), 0, 0, 0, 0, value);
        return item;
    }

    RecordingTreeView m_view;
};

TEST_F(TreeCtrlTest, InsertsLastAndNavigates)
{
    HTREEITEM a = Add("A", TVI_ROOT, 1);
    HTREEITEM b = Add("B", TVI_ROOT, 2);
    HTREEITEM a1 = Add("A1", a, 11);
    HTREEITEM a2 = Add("A2", a, 12);
    // Goes in last but is placed first, so the children of A read A0, A1, A2. It is added without
    // a value, hence the 0 expected from GetItemData.
    HTREEITEM first = Tree().InsertItem("A0", a, TVI_FIRST);
    EXPECT_EQ(Tree().GetNextItem(nullptr, TVGN_ROOT), a);
    EXPECT_EQ(Tree().GetNextSiblingItem(a), b);
    EXPECT_EQ(Tree().GetChildItem(a), first);
    EXPECT_EQ(Tree().GetNextSiblingItem(first), a1);
    EXPECT_EQ(Tree().GetNextSiblingItem(a1), a2);
    EXPECT_EQ(Tree().GetParentItem(a2), a);
    EXPECT_TRUE(Tree().ItemHasChildren(a));
    EXPECT_FALSE(Tree().ItemHasChildren(b));
    EXPECT_EQ(Tree().GetItemData(a2), 12u);
    EXPECT_EQ(Tree().GetItemData(first), 0u);
    EXPECT_EQ(Tree().GetCount(), 5u);

    // Inserting items selects none of them.
    EXPECT_EQ(Tree().GetNextItem(nullptr, TVGN_CARET), nullptr);
    Tree().SelectItem(b);
    EXPECT_EQ(Tree().GetSelectedItem(), b);
    // The mask limits the change to the bold bit. Expanding then adds its own bit, and the query
    // for both must return both.
    Tree().SetItem(a, TVIF_STATE, QString(), 0, 0, TVIS_BOLD, TVIS_BOLD, 0);
    Tree().Expand(a, TVE_EXPAND);
    EXPECT_EQ(Tree().GetItemState(a, TVIS_BOLD | TVIS_EXPANDED), TVIS_BOLD | TVIS_EXPANDED);
    EXPECT_EQ(Tree().GetItemState(b, TVIS_BOLD), 0u);
}

TEST_F(TreeCtrlTest, DeletingAllNotifiesOncePerItemChildrenFirst)
{
    HTREEITEM a = Add("A", TVI_ROOT, 1);
    Add("A1", a, 11);
    Add("A2", a, 12);
    Add("B", TVI_ROOT, 2);
    // Deletion then has to cope with the selected item as well, and no selection may remain
    // afterwards.
    Tree().SelectItem(a);
    // TVI_ROOT stands for the whole tree. Each branch goes bottom up: A1 and A2 before A, and only
    // then B.
    EXPECT_TRUE(Tree().DeleteItem(TVI_ROOT));
    EXPECT_EQ(m_view.deleted, (std::vector<QString>{"A1", "A2", "A", "B"}));
    EXPECT_EQ(m_view.values, (std::vector<LPARAM>{11, 12, 1, 2}));
    EXPECT_EQ(Tree().GetCount(), 0u);
    EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
}

TEST_F(TreeCtrlTest, DestroyingTheWindowDeletesEveryItemWithItsNotice)
{
    HTREEITEM a = Add("A", TVI_ROOT, 1);
    Add("A1", a, 11);
    // The destructor calls DestroyWindow once more when the test ends, so a second call on a view
    // without a window has to be harmless.
    m_view.DestroyWindow();
    EXPECT_EQ(m_view.deleted, (std::vector<QString>{"A1", "A"}));
    EXPECT_EQ(m_view.GetSafeHwnd(), nullptr);
}

TEST_F(TreeCtrlTest, HitTestTellsTheLabelFromTheEmptySpace)
{
    HTREEITEM a = Add("Local Cameras", TVI_ROOT, 1);
    Add("B", TVI_ROOT, 2);
    QTreeWidget* tree = Tree().GetTreeWidget();
    const QRect row = tree->visualItemRect(a);
    UINT flags = 0;
    // Four pixels into the row still lies on the label. The label flag is one of the bits in
    // TVHT_ONITEM, so both checks hold.
    EXPECT_EQ(Tree().HitTest(CPoint(row.left() + 4, row.center().y()), &flags), a);
    EXPECT_EQ(flags, TVHT_ONITEMLABEL);
    EXPECT_NE(flags & TVHT_ONITEM, 0u);

    // The same row but well past the end of the text: the item is still returned, yet the flag
    // shares no bit with TVHT_ONITEM.
    EXPECT_EQ(Tree().HitTest(CPoint(row.left() + 280, row.center().y()), &flags), a);
    EXPECT_EQ(flags, TVHT_ONITEMRIGHT);
    EXPECT_EQ(flags & TVHT_ONITEM, 0u);

    // Two rows end far above y = 190, so the point lies in the empty part of the view.
    EXPECT_EQ(Tree().HitTest(CPoint(10, 190), &flags), nullptr);
    EXPECT_EQ(flags, TVHT_NOWHERE);
}

// The rectangle forms move each corner as the point forms do, and back again.
TEST_F(TreeCtrlTest, ARectGoesToTheScreenAndBackCornerByCorner)
{
    // Away from the origin, client and screen coordinates differ; at the corner a conversion that
    // did nothing could pass.
    m_view.GetSafeHwnd()->move(120, 90);
    QApplication::processEvents();
    POINT topLeft{5, 7};
    POINT bottomRight{45, 37};
    // The point form supplies the expected corners, so the rectangle form is checked against it
    // and not against fixed screen positions.
    Tree().ClientToScreen(&topLeft);
    Tree().ClientToScreen(&bottomRight);
    ASSERT_NE(topLeft.x, 5) << "the window must be away from the screen's corner";

    RECT rect{5, 7, 45, 37};
    Tree().ClientToScreen(&rect);
    EXPECT_EQ(rect, (RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}));
    Tree().ScreenToClient(&rect);
    EXPECT_EQ(rect, (RECT{5, 7, 45, 37}));
}
} // namespace
