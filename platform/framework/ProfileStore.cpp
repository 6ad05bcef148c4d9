// The profile on QSettings, INI format, one group per section; a failure to store it is told
// to the user once.
#include "platform/framework/ProfileStore.h"

#include "platform/framework/FileNames.h"
#include "platform/framework/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace {
QString g_organisation = QStringLiteral("Quarnel");
QString g_application = QStringLiteral("Vidmo");
// Whether this profile's write failure was told already, and the text not yet shown.
bool g_failureTold = false;
QString g_pendingReport;

// The native format on Linux is an INI file named Vidmo.conf.
QSettings Open() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, g_organisation, g_application); }

QString KeyPath(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }

// Text as text; a file name with bytes that are not UTF-8 as those bytes, which the profile keeps
// exactly (text would lose them).
QVariant Storable(const QString& value)
{
    if (file_names::HasRawBytes(value))
        return file_names::ToBytes(value);
    return value;
}

// Why the file at path cannot be written, in the system's words where it has them.
QString WriteFailureReason(const QString& path, QSettings::Status status)
{
    // QSettings makes missing folders on its way; the nearest one that exists tells why not.
    QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        while (!QFileInfo::exists(folder) && folder != QDir::rootPath())
            folder = QFileInfo(folder).absolutePath();
        if (!QFileInfo(folder).isDir())
            return QString::fromLocal8Bit(std::strerror(ENOTDIR));
        if (access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
    }
    // The file is replaced through a new file beside it, as QSettings does.
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    probe.cancelWriting();
    return status == QSettings::FormatError ? QStringLiteral("its contents are not in the profile's format")
                                            : QStringLiteral("it could not be written");
}

// Stores each value at its key and syncs once; on failure tells the user, once for this profile.
// The box waits for the event loop: a failing write may come from a dialog closing or a window
// going.
bool Store(const std::vector<std::pair<QString, QVariant>>& values)
{
    QSettings settings = Open();
    for (const auto& [key, value] : values)
        settings.setValue(key, value);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (!g_failureTold) {
        g_failureTold = true;
        g_pendingReport = QStringLiteral("Vidmo cannot save its settings in \"%1\": %2. Changes made while it runs "
                                         "will be lost when it ends.")
                              .arg(settings.fileName(), WriteFailureReason(settings.fileName(), settings.status()));
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { profile_store::ShowPendingReport(); }, Qt::QueuedConnection);
    }
    return false;
}
} // namespace

namespace profile_store {
void SetLocation(const QString& organisation, const QString& application)
{
    g_organisation = organisation;
    g_application = application;
    g_failureTold = false;
    g_pendingReport.clear();
}

int GetInt(const QString& section, const QString& key, int defaultValue)
{
    const QVariant value = Open().value(KeyPath(section, key));
    bool ok = false;
    const int parsed = value.toInt(&ok);
    return value.isValid() && ok ? parsed : defaultValue;
}

QString GetString(const QString& section, const QString& key, const QString& defaultValue)
{
    const QVariant value = Open().value(KeyPath(section, key));
    if (value.typeId() == QMetaType::QByteArray)
        return file_names::FromBytes(value.toByteArray());
    return value.isValid() ? value.toString() : defaultValue;
}

bool WriteInt(const QString& section, const QString& key, int value) { return Store({{KeyPath(section, key), value}}); }

bool WriteString(const QString& section, const QString& key, const QString& value)
{
    return Store({{KeyPath(section, key), Storable(value)}});
}

bool WriteStrings(const QString& section, const std::vector<std::pair<QString, QString>>& values)
{
    std::vector<std::pair<QString, QVariant>> keyed;
    keyed.reserve(values.size());
    for (const auto& [key, value] : values)
        keyed.emplace_back(KeyPath(section, key), Storable(value));
    return Store(keyed);
}

void ShowPendingReport()
{
    if (!g_pendingReport.isEmpty())
        AfxMessageBox(std::exchange(g_pendingReport, QString()), MB_OK | MB_ICONWARNING);
}

QString FilePath() { return Open().fileName(); }
} // namespace profile_store
