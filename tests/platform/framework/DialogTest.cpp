// CDialog and DialogTemplate: dialog units, controls in tab order, names, routing, Escape and Enter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/framework/DataExchange.h"
#include "platform/framework/Dialog.h"

namespace {
// Runs one sample dialog through DoModal while a ScopedDriver callback plays the user inside the
// modal call. The callback sets edits, clicks buttons or sends keys, and SampleDialog's handlers
// and exchange count what reached them, so a test can compare counters, fields and the DoModal
// result. A driver has to be in place before DoModal, which returns only once the dialog has
// ended. A callback that ends nothing itself still gets its test out, with IDCANCEL as the result.
DialogTemplate SampleTemplate()
{
    DialogTemplate t;
    t.id = 900;
    t.caption = QStringLiteral("Sample");
    // In dialog units, like the control rectangles below: a quarter of the average character width
    // across, an eighth of the font height down.
    t.size = QSize(200, 100);
    // The order matters twice: it is the tab order, and each label stands directly before the edit
    // that takes its accessible name, without the ampersand and the colon.
    t.controls = {
        {ControlKind::DefPushButton, IDOK, QStringLiteral("OK"), QRect(140, 80, 50, 14)},
        {ControlKind::PushButton, IDCANCEL, QStringLiteral("Cancel"), QRect(80, 80, 50, 14)},
        {ControlKind::Label, IDC_STATIC, QStringLiteral("&Count:"), QRect(7, 10, 40, 8)},
        {ControlKind::Edit, 10, QString(), QRect(50, 8, 40, 14), kStyleBorder},
        {ControlKind::Label, IDC_STATIC, QStringLiteral("Name:"), QRect(7, 30, 40, 8)},
        {ControlKind::Edit, 11, QString(), QRect(7, 42, 150, 14), kStyleBorder},
        {ControlKind::DropDownList,
         12,
         QString(),
         QRect(100, 8, 60, 80),
         0,
         {QStringLiteral("a"), QStringLiteral("b")}},
        {ControlKind::PushButton, 13, QStringLiteral("Go"), QRect(7, 80, 50, 14)},
    };
    return t;
}

class SampleDialog : public CDialog {
public:
    SampleDialog() : CDialog(SampleTemplate())
    {
        // The handlers are registered by control and notification code before any window exists,
        // so they serve every later DoModal on this object.
        OnNotify(11, EN_CHANGE, [this] { ++nameChanges; });
        OnNotify(13, BN_CLICKED, [this] { ++goClicks; });
    }
    // These starting values are what the edits must show on opening, and what must survive a
    // cancel.
    int count = 7;
    QString name = QStringLiteral("seven");
    int nameChanges = 0;
    int goClicks = 0;
    // Counts exchange passes in both directions, the opening one included.
    int exchanges = 0;

protected:
    // One body serves both directions: opening and UpdateData(false) fill the edits from the
    // fields, and OK fills the fields from the edits.
    void DoDataExchange(CDataExchange* pDX) override
    {
        ++exchanges;
        DDX_Text(pDX, 10, count);
        DDX_Text(pDX, 11, name);
    }
};

// Gives null when the control is absent or is no line edit. Callers dereference the result
// unchecked, so use it only while the window is up.
QLineEdit* Edit(CDialog& dialog, int id) { return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id)); }

// sendEvent delivers before it returns, so the effect of the key can be checked on the next line.
void Press(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

TEST(DialogTest, DialogUnitsComeFromTheAverageWidthAndHeightOfTheDialogFont)
{
    const DialogTemplate t = SampleTemplate();
    QFont expected = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    expected.setPointSize(8);
    EXPECT_EQ(t.Font().family(), expected.family());
    EXPECT_EQ(t.Font().pointSize(), 8);
    const QFontMetrics metrics(expected);
    // Rounds the mean width of the 52 letters to the nearest pixel: an advance of 312 gives (12 +
    // 1) / 2 = 6, and 338, a mean of 6.5, gives (13 + 1) / 2 = 7.
    const int average =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) /
        2;
    EXPECT_EQ(t.BaseUnits(), QSize(average, metrics.height()));
    // With an average of 6 and a height of 13 this maps to x 60, y 26, width 120 and height 39.
    // The tolerance of one pixel leaves the rounding open.
    const QRect mapped = t.MapDialogRect(QRect(40, 16, 80, 24));
    EXPECT_NEAR(mapped.x(), 40 * average / 4.0, 1);
    EXPECT_NEAR(mapped.y(), 16 * metrics.height() / 8.0, 1);
    EXPECT_NEAR(mapped.width(), 80 * average / 4.0, 1);
    EXPECT_NEAR(mapped.height(), 24 * metrics.height() / 8.0, 1);
    EXPECT_EQ(t.PixelSize(), t.MapDialogRect(QRect(0, 0, 200, 100)).size());
}

TEST(DialogTest, ControlsFollowTheTemplateInTabOrderWithNamesFromTheirLabels)
{
    SampleDialog dialog;
    dialog_driver::ScopedDriver driver([](CDialog& d) {
        QDialog* window = d.Window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Sample"));
        EXPECT_EQ(window->size(), d.Template().PixelSize());
        // OK is first in the tab order and has the focus.
        EXPECT_EQ(d.Window()->focusWidget(), d.GetDlgItem(IDOK));
        // The list ends with OK, where the walk began, so the chain is also checked to close on
        // itself.
        QWidget* expected[] = {d.GetDlgItem(IDCANCEL), d.GetDlgItem(10), d.GetDlgItem(11),
                               d.GetDlgItem(12),       d.GetDlgItem(13), d.GetDlgItem(IDOK)};
        QWidget* current = d.GetDlgItem(IDOK);
        for (QWidget* next : expected) {
            current = current->nextInFocusChain();
            // Labels and other widgets that take no strong focus are in Qt's focus chain too and
            // have to be stepped over.
            while (current->focusPolicy() != Qt::StrongFocus)
                current = current->nextInFocusChain();
            EXPECT_EQ(current, next);
        }
        EXPECT_EQ(d.GetDlgItem(10)->accessibleName(), QStringLiteral("Count"));
        EXPECT_EQ(d.GetDlgItem(11)->accessibleName(), QStringLiteral("Name"));
        EXPECT_TRUE(qobject_cast<QPushButton*>(d.GetDlgItem(IDOK))->isDefault());
        EXPECT_FALSE(qobject_cast<QPushButton*>(d.GetDlgItem(IDCANCEL))->isDefault());
        // The list holds "a" and "b", but filling it selects neither.
        EXPECT_EQ(qobject_cast<QComboBox*>(d.GetDlgItem(12))->currentIndex(), -1);
        EXPECT_EQ(d.GetDlgItem(999), nullptr);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetDlgItem(IDOK), nullptr); // the window goes with DoModal
}

TEST(DialogTest, OpeningWritesTheFieldsWithoutChangeNotifications)
{
    SampleDialog dialog;
    dialog_driver::ScopedDriver driver([](CDialog& d) {
        EXPECT_EQ(Edit(d, 10)->text(), QStringLiteral("7"));
        EXPECT_EQ(Edit(d, 11)->text(), QStringLiteral("seven"));
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.nameChanges, 0);
}

TEST(DialogTest, NotificationsReachTheirHandlersByControlAndKind)
{
    SampleDialog dialog;
    dialog_driver::ScopedDriver driver([&](CDialog& d) {
        // Setting the text from code counts as a change just as typing does, hence the single
        // notification expected below.
        Edit(d, 11)->setText(QStringLiteral("typed"));
        qobject_cast<QPushButton*>(d.GetDlgItem(13))->click();
        qobject_cast<QPushButton*>(d.GetDlgItem(13))->click();
        EXPECT_EQ(dialog.nameChanges, 1);
        EXPECT_EQ(dialog.goClicks, 2);
        // A pass that writes the controls notifies nothing.
        dialog.name = QStringLiteral("written");
        d.UpdateData(false);
        EXPECT_EQ(dialog.nameChanges, 1);
    });
    dialog.DoModal();
}

TEST(DialogTest, EscapeAndTheCloseBoxCancelWithoutAnExchange)
{
    // Each round builds a new dialog, so count is 7 again whatever the round before did.
    for (const bool useEscape : {true, false}) {
        SampleDialog dialog;
        dialog_driver::ScopedDriver driver([&](CDialog& d) {
            Edit(d, 10)->setText(QStringLiteral("99"));
            // Opening has already run an exchange, so the count is compared with this value and
            // not with zero.
            const int before = dialog.exchanges;
            if (useEscape)
                Press(d.Window(), Qt::Key_Escape);
            else
                d.Window()->close();
            EXPECT_EQ(dialog.exchanges, before);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << (useEscape ? "Escape" : "close box");
        // The edit held 99 when the dialog ended, so 7 shows that nothing was read back.
        EXPECT_EQ(dialog.count, 7);
    }
}

TEST(DialogTest, EnterInAnEditPressesTheDefaultButtonWhichReadsTheControls)
{
    SampleDialog dialog;
    dialog_driver::ScopedDriver driver([](CDialog& d) {
        Edit(d, 10)->setText(QStringLiteral("42"));
        Edit(d, 10)->setFocus();
        // The key goes to the edit, not to the OK button; OK is reached only as the template's
        // default button.
        Press(Edit(d, 10), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.count, 42);
}

TEST(DialogTest, ADialogCanBeShownAgainWithFreshControls)
{
    SampleDialog dialog;
    {
        // The inner block ends this driver before the next one is set up for the second showing.
        dialog_driver::ScopedDriver driver([](CDialog& d) {
            Edit(d, 10)->setText(QStringLiteral("5"));
            qobject_cast<QPushButton*>(d.GetDlgItem(IDOK))->click();
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    // The first window is gone, so the 5 can only come from the count field that OK filled.
    dialog_driver::ScopedDriver driver([](CDialog& d) { EXPECT_EQ(Edit(d, 10)->text(), QStringLiteral("5")); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}
} // namespace
