// CRecentFileList: the most recently opened or saved files, newest first, kept in the profile.
#pragma once

#include "platform/base/WinTypes.h"

#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    // nSize entries at most, stored in section as "File1", "File2", ...
    CRecentFileList(const QString& section, const QString& entryFormat, int nSize);

    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_files.size()); }
    const QString& operator[](int nIndex) const { return m_files.at(nIndex); }
    // Puts path first (moving it when listed, dropping the oldest when full).
    void Add(const QString& path);
    void Remove(int nIndex);
    // The menu text of entry nIndex: "&1 name".
    QString GetDisplayName(int nIndex) const;

    // Takes the entries from the profile, skipping those that name no file (empty, holding a
    // NUL, or of PATH_MAX bytes or more) and repeats; when it skipped any, writes the list back.
    void ReadList();
    void WriteList() const;

private:
    QString m_strSection;
    QString m_strEntryFormat;
    int m_nSize;
    QStringList m_files;
};
