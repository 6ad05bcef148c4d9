// The modal dialog: its window from the template, the notification routing and the exchange pass.
#include "platform/framework/Dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "platform/base/ModalRun.h"
#include "platform/framework/DataExchange.h"

namespace {
// Runs a dialog from start to end inside DoModal: the window is built from the template,
// OnInitDialog fills the controls, and then an event loop, or the driver held here, works them.
// Control signals go through Dispatch to bound handlers or to OnOK and OnCancel, which finish
// through EndDialog. The result ties these together: -1 means still open, and another value stops
// further dispatch. The window is destroyed before DoModal returns, so controls must be read into
// fields before that.
dialog_driver::Driver g_driver;
} // namespace

// The window of a shown dialog: Escape and the close box go to the dialog's OnCancel.
class DialogWindow : public QDialog {
public:
    DialogWindow(CDialog& owner, QWidget* parent) : QDialog(parent), m_owner(owner) {}
    // QDialog's own reject is not called, so an OnCancel override that never reaches EndDialog
    // keeps the dialog open.
    void reject() override { m_owner.OnCancel(); }

private:
    CDialog& m_owner;
};

CDialog::CDialog(DialogTemplate dialogTemplate, QWidget* parent)
    : m_template(std::move(dialogTemplate)), m_pParent(parent)
{
}

CDialog::~CDialog() = default;

void CDialog::BuildWindow()
{
    QWidget* parent = m_pParent ? m_pParent : QApplication::activeWindow();
    auto window = std::make_unique<DialogWindow>(*this, parent);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (m_template.closeBox)
        flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    window->setWindowFlags(flags);
    window->setWindowTitle(m_template.caption);
    window->setModal(true);

    const std::vector<QWidget*> widgets = m_template.CreateControls(window.get());
    window->setFixedSize(m_template.PixelSize());
    m_controls.clear();
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        // Relies on CreateControls returning the widgets in the order of the template's controls.
        const int id = m_template.controls[i].id;
        QWidget* widget = widgets[i];
        if (id == IDC_STATIC)
            continue;
        m_controls[id] = widget;
        if (auto* button = qobject_cast<QPushButton*>(widget))
            QObject::connect(button, &QPushButton::clicked, window.get(), [this, id] { Dispatch(id, BN_CLICKED); });
        else if (auto* check = qobject_cast<QCheckBox*>(widget))
            QObject::connect(check, &QCheckBox::clicked, window.get(), [this, id] { Dispatch(id, BN_CLICKED); });
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            QObject::connect(edit, &QLineEdit::textChanged, window.get(), [this, id] { Dispatch(id, EN_CHANGE); });
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            QObject::connect(combo, &QComboBox::currentIndexChanged, window.get(),
                             [this, id] { Dispatch(id, CBN_SELCHANGE); });
    }
    m_window = std::move(window);
}

int CDialog::DoModal()
{
    BuildWindow();
    m_result = -1;
    if (OnInitDialog()) {
        for (QWidget* widget : m_window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (widget->focusPolicy() == Qt::StrongFocus && widget->isEnabled()) {
                widget->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    // OnInitDialog may already have ended the dialog; then the window is never shown and that
    // result is returned.
    if (m_result == -1) {
        // Whoever must close the main window ends this run first, as Cancel would.
        const ModalRun run([this] { EndDialog(IDCANCEL); });
        if (g_driver) {
            m_window->show();
            g_driver(*this);
        } else {
            m_window->exec();
        }
    }
    const int result = m_result == -1 ? IDCANCEL : m_result;
    // The map holds plain pointers to widgets the window owns, so it is emptied before the window
    // goes.
    m_controls.clear();
    m_window.reset();
    return result;
}

void CDialog::EndDialog(int result)
{
    // Stored before the window closes, so notifications raised while closing are dropped by
    // Dispatch.
    m_result = result;
    if (m_window)
        m_window->done(result);
}

bool CDialog::UpdateData(bool saveAndValidate)
{
    // A counter and not a flag, so a pass started inside another does not let notifications
    // through when it ends. Fields read before a failing one keep their new values.
    ++m_exchangeDepth;
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    --m_exchangeDepth;
    return !exchange.Failed();
}

QWidget* CDialog::GetDlgItem(int id) const
{
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnNotify(int id, int notification, std::function<void()> handler)
{
    m_handlers[{id, notification}] = std::move(handler);
}

void CDialog::Dispatch(int id, int notification)
{
    // Writing a control's text raises the same signal as typing, so this test keeps handlers from
    // running on half-filled controls.
    if (m_exchangeDepth > 0 || m_result != -1)
        return;
    const auto it = m_handlers.find({id, notification});
    if (it != m_handlers.end()) {
        it->second();
    } else if (notification == BN_CLICKED && id == IDOK) {
        OnOK();
    } else if (notification == BN_CLICKED && id == IDCANCEL) {
        OnCancel();
    }
}

namespace dialog_driver {
Driver SwapDriver(Driver value) { return std::exchange(g_driver, std::move(value)); }
} // namespace dialog_driver
