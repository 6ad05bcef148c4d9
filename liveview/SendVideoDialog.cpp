// The Send Video dialog's layout, its asynchronous look-up and saving the description.
#include "liveview/SendVideoDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/resources/ids/Resource.h"
#include "platform/framework/FileDialog.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/Resources.h"

// Lets the user enter a host and port, has the host looked up and hands the address to the start
// callback, whose answer decides what the dialog shows. Control runs from OnStart through
// DatagramSender::ResolveLater to OnResolved, which either reopens the inputs after a failure or
// keeps the session description in m_sdp. Saving works from m_sdp, so Save stays disabled until a
// start has succeeded. Progress and errors all go through ShowStatus, which also keeps the dialog
// tall enough.
SendVideoDialog::SendVideoDialog(QWidget* parent, Start start) : QDialog(parent), m_startSending(std::move(start))
{
    setWindowTitle(Resources::LoadString(IDS_SEND_TITLE));
    m_host = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    m_port = new QSpinBox(this);
    // The range has to come before the value: a new QSpinBox ends at 99 and would clamp 5004 to
    // that.
    m_port->setRange(1, 65535);
    m_port->setValue(static_cast<int>(kDefaultPort));
    m_start = new QPushButton(Resources::LoadString(IDS_SEND_START), this);
    // As the default button, Start also answers Enter pressed in the host field.
    m_start->setDefault(true);
    m_status = new QLabel(this);
    // A resolver's message or a host name is shown as it stands, never as markup.
    m_status->setTextFormat(Qt::PlainText);
    m_description = new QPlainTextEdit(this);
    m_description->setReadOnly(true);
    m_description->setMinimumSize(440, 150);
    m_save = new QPushButton(Resources::LoadString(IDS_SEND_SAVE_SDP), this);
    m_save->setEnabled(false);
    auto* buttons = new QDialogButtonBox(this);
    // ActionRole buttons do not close the dialog, so it stays open to show the result; only the
    // RejectRole button leads to reject().
    buttons->addButton(m_start, QDialogButtonBox::ActionRole);
    buttons->addButton(m_save, QDialogButtonBox::ActionRole);
    buttons->addButton(Resources::LoadString(IDS_SEND_CLOSE), QDialogButtonBox::RejectRole);

    auto* form = new QFormLayout;
    auto* hostLabel = new QLabel(Resources::LoadString(IDS_SEND_HOST), this);
    hostLabel->setBuddy(m_host);
    auto* portLabel = new QLabel(Resources::LoadString(IDS_SEND_PORT), this);
    portLabel->setBuddy(m_port);
    form->addRow(hostLabel, m_host);
    form->addRow(portLabel, m_port);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(m_description);
    layout->addWidget(buttons);

    connect(m_start, &QPushButton::clicked, this, [this] { OnStart(); });
    connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString SendVideoDialog::Status() const { return m_status->text(); }

void SendVideoDialog::ShowStatus(const QString& text)
{
    m_status->setText(text);
    // The status may take more lines than before: the dialog grows to show them whole.
    layout()->activate();
    // Activating the layout first makes sizeHint() count the new text at once. Only the height
    // changes, and it never shrinks back after a shorter status.
    if (height() < sizeHint().height())
        resize(width(), sizeHint().height());
}

void SendVideoDialog::OnStart()
{
    const QString host = m_host->text().trimmed();
    if (host.isEmpty()) {
        ShowStatus(Resources::LoadString(IDS_SEND_NO_HOST));
        return;
    }
    // The inputs are locked before the look-up starts, so a second click cannot begin another one.
    // Only a failure in OnResolved unlocks them; after a success they stay locked.
    m_start->setEnabled(false);
    m_host->setEnabled(false);
    m_port->setEnabled(false);
    ShowStatus(Resources::LoadString(IDS_SEND_RESOLVING).arg(host));
    DatagramSender::ResolveLater(host, static_cast<unsigned>(m_port->value()), this,
                                 [this, host](const HostLookupResult& result) { OnResolved(result, host); });
}

void SendVideoDialog::OnResolved(const HostLookupResult& result, const QString& host)
{
    // Both strings start empty, so a failed look-up and a refused start meet in the one test
    // below.
    Started started;
    if (result.address.IsValid())
        started = m_startSending(result.address);
    else
        started.error = result.error;
    // An empty description counts as failure even without an error text, and an error counts even
    // when a description came with it.
    if (!started.error.isEmpty() || started.sdp.isEmpty()) {
        // The two-argument arg() fills both places in one pass, so a "%2" typed in the host is not
        // taken for a place marker.
        ShowStatus(Resources::LoadString(IDS_SEND_FAILED).arg(host, started.error));
        m_start->setEnabled(true);
        m_host->setEnabled(true);
        m_port->setEnabled(true);
        return;
    }
    m_sdp = started.sdp;
    ShowStatus(Resources::LoadString(IDS_SEND_SENDING).arg(result.address.HostText()).arg(result.address.Port()));
    m_description->setPlainText(m_sdp);
    m_save->setEnabled(true);
}

bool SendVideoDialog::SaveSdp(const QString& path, QString* error) const
{
    QFile file(path);
    QString text = m_sdp;
    // Every LF gains a CR, so m_sdp must hold bare LF line ends. The file is opened without
    // QIODevice::Text, which leaves these bytes as they are on every platform.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // flush() pushes out Qt's buffer now, so that a write error such as a full disk is reported
    // here and not lost when the file closes in its destructor.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void SendVideoDialog::OnSave()
{
    CFileDialog dialog(false, QStringLiteral("sdp"), QStringLiteral("vidmo.sdp"),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, Resources::LoadString(IDS_SDP_FILTER), this);
    if (dialog.DoModal() != IDOK)
        return;
    QString error;
    if (!SaveSdp(dialog.GetPathName(), &error))
        AfxMessageBox(Resources::LoadString(IDS_SDP_SAVE_FAILED).arg(dialog.GetPathName(), error), MB_ICONERROR);
}
