// The exchange helpers: decimal integers with ranges, texts, list indices and bound lists.
#include "platform/framework/DataExchange.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <limits>

#include "platform/framework/ComboBox.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/MessageBox.h"

namespace {
// Blanks, an optional sign, then decimal digits and blanks only; the value must fit 32 bits.
bool ParseDecimal(const QString& text, int& value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    int pos = 0;
    bool negative = false;
    if (trimmed[0] == QLatin1Char('+') || trimmed[0] == QLatin1Char('-')) {
        negative = trimmed[0] == QLatin1Char('-');
        pos = 1;
    }
    // A sign with no digits after it is not a number.
    if (pos == trimmed.size())
        return false;
    long long result = 0;
    for (; pos < trimmed.size(); ++pos) {
        const QChar c = trimmed[pos];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        result = result * 10 + (c.unicode() - '0');
        // Checked after each digit, so the sum cannot overflow however long the text is. The limit
        // is one above the largest int because the sign is not applied yet: 2147483648 must pass
        // here for -2147483648 to be readable.
        if (result > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        result = -result;
    // Refuses 2147483648 without a minus, which the loop let through.
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(result);
    return true;
}
} // namespace

CDataExchange::CDataExchange(CDialog* dialog, bool saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
{
}

QWidget* CDataExchange::PrepareCtrl(int id)
{
    QWidget* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    // Stored even when null, so a failure is not reported on the control prepared before this one.
    m_pLastControl = control;
    return control;
}

QWidget* CDataExchange::PrepareEditCtrl(int id) { return PrepareCtrl(id); }

void CDataExchange::Fail(const QString& message)
{
    // Set before the message is shown, so the pass already counts as failed while the box is open.
    m_bFailed = true;
    AfxMessageBox(message, MB_OK | MB_ICONWARNING);
    if (m_pLastControl) {
        m_pLastControl->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(m_pLastControl))
            edit->selectAll();
    }
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    if (pDX->Failed())
        return;
    auto* edit = qobject_cast<QLineEdit*>(pDX->PrepareEditCtrl(id));
    if (!edit)
        return;
    if (pDX->m_bSaveAndValidate) {
        if (!ParseDecimal(edit->text(), value))
            pDX->Fail(QStringLiteral("Enter a whole number."));
    } else {
        const QString text = QString::number(value);
        // Rewriting an equal text would move the caret. A text of 007 for the value 7 does differ
        // and becomes 7.
        if (edit->text() != text)
            edit->setText(text);
    }
}

void DDX_Text(CDataExchange* pDX, int id, QString& value)
{
    if (pDX->Failed())
        return;
    QWidget* control = pDX->PrepareCtrl(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (pDX->m_bSaveAndValidate)
            value = edit->text();
        else if (edit->text() != value) // an unchanged text keeps the caret where the user left it
            edit->setText(value);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        if (pDX->m_bSaveAndValidate)
            value = label->text();
        else
            label->setText(value);
    }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index)
{
    if (pDX->Failed())
        return;
    auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
    if (!combo)
        return;
    // Reading gives -1 when nothing is selected. Writing index 3 to a list of three items clears
    // the selection, since the last valid index is 2.
    if (pDX->m_bSaveAndValidate)
        index = combo->currentIndex();
    else
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void DDX_Control(CDataExchange* pDX, int id, CComboBox& control)
{
    // Works in both directions of the exchange. The binding empties itself when the window is
    // destroyed, so the next showing of the dialog binds to the new list.
    if (pDX->Failed() || control.IsAttached())
        return;
    if (auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id)))
        control.Attach(combo);
}

// Call it straight after the DDX_Text of the same value, because Fail puts the focus on the
// control prepared last. Both limits are allowed: with 1 to 10, 10 passes and 11 fails.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue)
{
    if (pDX->Failed() || !pDX->m_bSaveAndValidate)
        return;
    if (value < minValue || value > maxValue)
        pDX->Fail(QStringLiteral("Enter a whole number from %1 to %2.").arg(minValue).arg(maxValue));
}
