// CDataExchange: one exchange pass between a dialog's fields and its controls, with the DDX/DDV helpers.
#pragma once

#include <QString>

class CDialog;
class CComboBox;
class QWidget;

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, bool saveAndValidate);

    // True when controls are read into fields (and checked); false when fields are written.
    bool m_bSaveAndValidate;
    CDialog* m_pDlgWnd;

    // The control of that number, remembered as the one a failing check reports.
    QWidget* PrepareCtrl(int id);
    QWidget* PrepareEditCtrl(int id);
    // Reports message for the control last prepared, puts the focus there and stops the pass:
    // every helper after it does nothing.
    void Fail(const QString& message);
    bool Failed() const { return m_bFailed; }

private:
    QWidget* m_pLastControl = nullptr;
    bool m_bFailed = false;
};

// An edit and an integer: the text in decimal. Reading a text that is not a decimal integer
// (surrounding blanks allowed) leaves value unchanged and fails.
void DDX_Text(CDataExchange* pDX, int id, int& value);
// An edit or a label and a text.
void DDX_Text(CDataExchange* pDX, int id, QString& value);
// A list and the index of its selection (-1 for none; an index beyond the list selects nothing).
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
// Binds the combo-box object to list id, once.
void DDX_Control(CDataExchange* pDX, int id, CComboBox& control);
// After reading: fails, naming the range, when value lies outside min..max.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue);
