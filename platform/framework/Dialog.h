// CDialog: a modal dialog built from a template, with data exchange and notifications by control.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/ScopedOverride.h"
#include "platform/framework/DialogTemplate.h"
#include "platform/framework/MessageBox.h"

class QWidget;
class QDialog;
class CDataExchange;

// Control notifications a handler can be bound to.
inline constexpr int BN_CLICKED = 0;    // a push button was pressed
inline constexpr int CBN_SELCHANGE = 1; // the selection of a list changed
inline constexpr int EN_CHANGE = 0x300; // the text of an edit changed

class CDialog {
public:
    explicit CDialog(DialogTemplate dialogTemplate, QWidget* parent = nullptr);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Shows the dialog and returns IDOK or IDCANCEL (or the code given to EndDialog).
    // Runs on the user-interface thread.
    int DoModal();
    // Closes the dialog with result; DoModal then returns it.
    void EndDialog(int result);
    // The code the dialog was ended with, or -1 while it is open (or not yet ended).
    int Result() const { return m_result; }

    // Runs one exchange pass: controls to fields (saveAndValidate) or fields to controls.
    // False when a field failed: it was reported and focused, and the pass stopped there.
    // Change notifications from the controls are not handled while the pass runs.
    bool UpdateData(bool saveAndValidate = true);

    // The control of that number, or null (also before the dialog has been shown).
    QWidget* GetDlgItem(int id) const;
    // The window while the dialog is shown, else null.
    QDialog* Window() const { return m_window.get(); }
    const DialogTemplate& Template() const { return m_template; }

protected:
    // The framework's opening: writes the fields to the controls. True puts the focus on the
    // first control in the tab order.
    virtual bool OnInitDialog();
    // Reads the controls and closes with IDOK when they read well.
    virtual void OnOK();
    // Closes with IDCANCEL; Escape and the close box come here too.
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);

    // Binds handler to a notification of control id. Bindings to IDOK and IDCANCEL clicked
    // replace the default OnOK and OnCancel.
    void OnNotify(int id, int notification, std::function<void()> handler);

private:
    friend class DialogWindow;
    void Dispatch(int id, int notification);
    void BuildWindow();

    DialogTemplate m_template;
    QWidget* m_pParent;
    std::unique_ptr<QDialog> m_window;
    std::map<int, QWidget*> m_controls;
    std::map<std::pair<int, int>, std::function<void()>> m_handlers;
    int m_exchangeDepth = 0;
    int m_result = -1;
};

namespace dialog_driver {
// What a test does with a dialog while it is shown: set control texts, click buttons, and so
// on. The dialog is already initialised and visible when the driver runs.
using Driver = std::function<void(CDialog& dialog)>;

// Puts a value in the seam and returns the one it replaced.
Driver SwapDriver(Driver value);
// While the object lives, DoModal runs no nested event loop: it shows the dialog, calls the
// driver, and returns the code the dialog was ended with, or IDCANCEL if the driver left it open.
using ScopedDriver = ScopedOverride<Driver, &SwapDriver>;
} // namespace dialog_driver
