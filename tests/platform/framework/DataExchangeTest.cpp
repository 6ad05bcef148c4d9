// The data exchange: integers and ranges, the stop at the first failing field, lists and bound lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <vector>

#include "platform/framework/ComboBox.h"
#include "platform/framework/DataExchange.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/MessageBox.h"
#include "tests/fakes/MessageBoxRecorder.h"

namespace {
// Runs a small dialog modally while a driver callback works its controls from inside the run, then
// checks what moved between the controls and the dialog's members. This template supplies the
// controls, and FieldsDialog ties their ids to members in one DoDataExchange that serves both
// directions: UpdateData(true) reads the controls, UpdateData(false) fills them. The order of
// calls in that function decides which members a failing field leaves untouched. The fixture
// records message boxes, so the tests can count and read the complaints.
DialogTemplate ThreeFields()
{
    DialogTemplate t;
    t.caption = QStringLiteral("Fields");
    t.size = QSize(200, 100);
    t.controls = {
        {ControlKind::DefPushButton, IDOK, QStringLiteral("OK"), QRect(140, 80, 50, 14)},
        {ControlKind::Edit, 20, QString(), QRect(7, 7, 40, 14)},
        {ControlKind::Edit, 21, QString(), QRect(7, 27, 40, 14)},
        {ControlKind::Edit, 22, QString(), QRect(7, 47, 40, 14)},
        {ControlKind::DropDownList,
         23,
         QString(),
         QRect(60, 7, 60, 60),
         0,
         {QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two")}},
    };
    return t;
}

class FieldsDialog : public CDialog {
public:
    FieldsDialog() : CDialog(ThreeFields())
    {
        OnNotify(22, EN_CHANGE, [this] { ++textChanges; });
    }
    int first = 1;
    int ranged = 5;
    QString text = QStringLiteral("old");
    int index = 1;
    CComboBox list;
    int textChanges = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 20, first);
        DDX_Text(pDX, 21, ranged);
        // Must come after the DDX_Text for the same field, because it checks the member that call
        // has just stored: 31 in field 21 is already in ranged when the 1 to 30 check fails.
        DDV_MinMaxInt(pDX, ranged, 1, 30);
        DDX_Text(pDX, 22, text);
        DDX_CBIndex(pDX, 23, index);
        // The exchange runs several times in a dialog's life, so this line must cope with a list
        // that is already bound.
        DDX_Control(pDX, 23, list);
    }
};

QLineEdit* Edit(CDialog& d, int id) { return qobject_cast<QLineEdit*>(d.GetDlgItem(id)); }

class DataExchangeTest : public ::testing::Test {
protected:
    MessageBoxRecorder m_boxes;
};

struct IntegerCase {
    const char* text;
    bool reads;
    // Ignored when reads is false; the member must then keep its initial 1.
    int value;
};

class IntegerTextTest : public DataExchangeTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerTextTest, ReadsDecimalIntegersOnly)
{
    const IntegerCase c = GetParam();
    FieldsDialog dialog;
    dialog_driver::ScopedDriver driver([&](CDialog& d) {
        Edit(d, 20)->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(d.UpdateData(true), c.reads);
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.first, c.reads ? c.value : 1);
    // Exactly one box for a bad text also shows that ending the dialog does not read the fields,
    // and complain, a second time.
    EXPECT_EQ(m_boxes.Texts().size(), c.reads ? 0u : 1u);
}

// The cases sit on both edges of a 32-bit int: 2147483647 reads and 2147483648 fails. Spaces
// around a number are accepted, but not inside it. The minimum is written as -2147483647 - 1
// because the literal 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerTextTest,
    ::testing::Values(IntegerCase{"12", true, 12}, IntegerCase{" 12 ", true, 12}, IntegerCase{"+5", true, 5},
                      IntegerCase{"-3", true, -3}, IntegerCase{"2147483647", true, 2147483647},
                      IntegerCase{"-2147483648", true, -2147483647 - 1}, IntegerCase{"2147483648", false, 0},
                      IntegerCase{"99999999999", false, 0}, IntegerCase{"", false, 0}, IntegerCase{"abc", false, 0},
                      IntegerCase{"12x", false, 0}, IntegerCase{"1 2", false, 0}, IntegerCase{"-", false, 0}));

TEST_F(DataExchangeTest, TheFirstFailingFieldIsReportedFocusedAndStopsThePass)
{
    FieldsDialog dialog;
    dialog_driver::ScopedDriver driver([&](CDialog& d) {
        Edit(d, 20)->setText(QStringLiteral("8"));
        Edit(d, 21)->setText(QStringLiteral("31"));
        Edit(d, 22)->setText(QStringLiteral("new"));
        EXPECT_FALSE(d.UpdateData(true));
        EXPECT_EQ(d.Window()->focusWidget(), d.GetDlgItem(21));
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.first, 8);                    // before the failure: read
    EXPECT_EQ(dialog.ranged, 31);                  // stored, then found out of range
    EXPECT_EQ(dialog.text, QStringLiteral("old")); // after it: untouched
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_TRUE(m_boxes.Texts()[0].contains(QStringLiteral("1")) && m_boxes.Texts()[0].contains(QStringLiteral("30")))
        << m_boxes.Texts()[0].toStdString();
}

TEST_F(DataExchangeTest, ListIndicesOutsideTheListSelectNothingAndTheListIsBoundOnce)
{
    FieldsDialog dialog;
    // The list has indices 0 to 2, so the first fill of the controls has nothing to select for 7.
    dialog.index = 7;
    dialog_driver::ScopedDriver driver([&](CDialog& d) {
        auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(23));
        EXPECT_EQ(combo->currentIndex(), -1);
        ASSERT_TRUE(dialog.list.IsAttached());
        EXPECT_EQ(dialog.list.Control(), combo);
        combo->setCurrentIndex(2);
        EXPECT_TRUE(d.UpdateData(true));
        EXPECT_EQ(dialog.index, 2);
        QString text;
        dialog.list.GetLBText(dialog.list.GetCurSel(), text);
        EXPECT_EQ(text, QStringLiteral("two"));
        // text still holds "two" here, so an empty result proves that an index past the end clears
        // the string.
        dialog.list.GetLBText(5, text);
        EXPECT_TRUE(text.isEmpty());
    });
    dialog.DoModal();
    EXPECT_FALSE(dialog.list.IsAttached()); // its window has gone
}

TEST_F(DataExchangeTest, WritingAnUnchangedTextLeavesTheEditAndSendsNoNotification)
{
    FieldsDialog dialog;
    dialog_driver::ScopedDriver driver([&](CDialog& d) {
        QLineEdit* edit = Edit(d, 22);
        // Serves as a probe: setting the text of a line edit moves its cursor to the end, here 3
        // for "old", so a cursor still at 1 means the text was not set again.
        edit->setCursorPosition(1);
        // Taken as a baseline, since the first fill of the edit may already have been counted.
        const int before = dialog.textChanges;
        d.UpdateData(false);
        EXPECT_EQ(edit->cursorPosition(), 1);
        EXPECT_EQ(dialog.textChanges, before);
    });
    dialog.DoModal();
}
} // namespace
