// The application profile: sections of integers and texts in the user's configuration folder
// (an INI file at Quarnel/Vidmo.conf), each read with a default when absent.
#pragma once

#include <QString>

namespace profile_store {
// Where the profile lives: organisation (the registry key) and application name.
void SetLocation(const QString& organisation, const QString& application);

int GetInt(const QString& section, const QString& key, int defaultValue);
QString GetString(const QString& section, const QString& key, const QString& defaultValue);
bool WriteInt(const QString& section, const QString& key, int value);
bool WriteString(const QString& section, const QString& key, const QString& value);
// The file behind the profile (for tests and the user documentation).
QString FilePath();
} // namespace profile_store
