// CComboBox over QComboBox.
#include "platform/framework/ComboBox.h"

#include <QComboBox>

// Each query tests the pointer first, so an object without a list answers like an empty list with
// nothing selected.
int CComboBox::GetCurSel() const { return m_pControl ? m_pControl->currentIndex() : -1; }

int CComboBox::GetCount() const { return m_pControl ? m_pControl->count() : 0; }

void CComboBox::GetLBText(int index, QString& text) const
{
    text = m_pControl && index >= 0 && index < m_pControl->count() ? m_pControl->itemText(index) : QString();
}
