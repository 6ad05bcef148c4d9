// The profile on QSettings, INI format, one group per section.
#include "platform/framework/ProfileStore.h"

#include <QSettings>

namespace {
QString g_organisation = QStringLiteral("Quarnel");
QString g_application = QStringLiteral("Vidmo");

// The native format on Linux is an INI file named Vidmo.conf.
QSettings Open() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, g_organisation, g_application); }

QString KeyPath(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }
} // namespace

namespace profile_store {
void SetLocation(const QString& organisation, const QString& application)
{
    g_organisation = organisation;
    g_application = application;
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
    return value.isValid() ? value.toString() : defaultValue;
}

bool WriteInt(const QString& section, const QString& key, int value)
{
    QSettings settings = Open();
    settings.setValue(KeyPath(section, key), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool WriteString(const QString& section, const QString& key, const QString& value)
{
    QSettings settings = Open();
    settings.setValue(KeyPath(section, key), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString FilePath() { return Open().fileName(); }
} // namespace profile_store
