// The "Send Video" dialog: where to send the pane's video, and the description a receiver needs.
#pragma once

#include <functional>

#include <QDialog>
#include <QString>

#include "platform/framework/DatagramSender.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// The host is looked up on a helper thread; the dialog stays responsive meanwhile. Once the
// address is known, start is called with it and answers the session description to show (or,
// when it could not start, the reason, with an empty description).
class SendVideoDialog : public QDialog {
    Q_OBJECT
public:
    struct Started {
        QString sdp;
        QString error;
    };
    using Start = std::function<Started(const DatagramAddress& destination)>;

    SendVideoDialog(QWidget* parent, Start start);

    static constexpr unsigned kDefaultPort = 5004;

    QLineEdit* Host() const { return m_host; }
    QSpinBox* Port() const { return m_port; }
    QPushButton* StartButton() const { return m_start; }
    // The description shown, or empty while nothing is being sent.
    QString Sdp() const { return m_sdp; }
    QString Status() const;

    // Writes the description to path with CRLF line ends; false (and why) when it could not.
    bool SaveSdp(const QString& path, QString* error) const;

private:
    void ShowStatus(const QString& text);
    void OnStart();
    void OnResolved(const HostLookupResult& result, const QString& host);
    void OnSave();

    Start m_startSending;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QPushButton* m_start;
    QLabel* m_status;
    QPlainTextEdit* m_description;
    QPushButton* m_save;
    QString m_sdp;
};
