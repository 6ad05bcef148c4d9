// The application profile: sections of integers and texts in the user's configuration folder
// (an INI file at Quarnel/Vidmo.conf), each read with a default when absent. The first write
// that cannot be stored is told to the user in a message box naming the file and the reason,
// once for the profile; the program goes on.
#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace profile_store {
// Where the profile lives: organisation (the registry key) and application name. A new
// location may tell its own write failure again.
void SetLocation(const QString& organisation, const QString& application);

int GetInt(const QString& section, const QString& key, int defaultValue);
QString GetString(const QString& section, const QString& key, const QString& defaultValue);
bool WriteInt(const QString& section, const QString& key, int value);
bool WriteString(const QString& section, const QString& key, const QString& value);
// Several keys of one section in one write of the file.
bool WriteStrings(const QString& section, const std::vector<std::pair<QString, QString>>& values);
// Shows the write failure not yet shown, if any. It shows from the event loop by itself; the
// application calls this once its loop has ended, for failures met while its windows closed.
void ShowPendingReport();
// The file behind the profile (for tests and the user documentation).
QString FilePath();
} // namespace profile_store
