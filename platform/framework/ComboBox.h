// CComboBox: a dialog's drop-down list reached through an object of the dialog.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QString>

class CComboBox {
public:
    // Binds the object to a list; it stays bound until that list is destroyed with its window.
    void Attach(QComboBox* control) { m_pControl = control; }
    bool IsAttached() const { return m_pControl != nullptr; }
    QComboBox* Control() const { return m_pControl; }

    // The index of the selected item, or -1 (also when unbound).
    int GetCurSel() const;
    int GetCount() const;
    // The text of item index; an empty text for an index outside the list.
    void GetLBText(int index, QString& text) const;

private:
    QPointer<QComboBox> m_pControl;
};
