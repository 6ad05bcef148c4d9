// The recent-file list and its section of the profile.
#include "platform/framework/RecentFileList.h"

#include "platform/framework/FileNames.h"
#include "platform/framework/ProfileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

CRecentFileList::CRecentFileList(const QString& section, const QString& entryFormat, int nSize)
    : m_strSection(section), m_strEntryFormat(entryFormat), m_nSize(nSize)
{
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty() || m_nSize <= 0)
        return;
    const QString full = QFileInfo(path).absoluteFilePath();
    m_files.removeAll(full);
    m_files.prepend(full);
    while (m_files.size() > m_nSize)
        m_files.removeLast();
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex >= 0 && nIndex < m_files.size())
        m_files.removeAt(nIndex);
}

QString CRecentFileList::GetDisplayName(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_files.size())
        return {};
    // Mnemonics 1 to 9, then 0 for the tenth; '&' in the name must not become one.
    const QString number = nIndex < 9 ? QLatin1Char('&') + QString::number(nIndex + 1) : QStringLiteral("1&0");
    QString name = file_names::ForDisplay(QDir::toNativeSeparators(m_files.at(nIndex)));
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return number + QLatin1Char(' ') + name;
}

namespace {
// Whether an entry can be a file's path: not empty, no NUL, and shorter than the system takes a
// path to be. A damaged profile can hold megabytes in one entry, which the File menu would lay out.
bool NamesAFile(const QString& entry)
{
    return !entry.isEmpty() && !entry.contains(QChar(u'\0')) && file_names::ToBytes(entry).size() < PATH_MAX;
}
} // namespace

void CRecentFileList::ReadList()
{
    m_files.clear();
    bool damaged = false;
    for (int i = 0; i < m_nSize; ++i) {
        const QString entry = profile_store::GetString(m_strSection, m_strEntryFormat.arg(i + 1), QString());
        if (NamesAFile(entry) && !m_files.contains(entry))
            m_files << entry;
        else
            damaged = damaged || !entry.isEmpty();
    }
    // Written back at once, as it would be at the end, so that the profile lets go of what the
    // skipped entries held.
    if (damaged)
        WriteList();
}

void CRecentFileList::WriteList() const
{
    std::vector<std::pair<QString, QString>> entries;
    entries.reserve(static_cast<std::size_t>(std::max(m_nSize, 0)));
    for (int i = 0; i < m_nSize; ++i)
        entries.emplace_back(m_strEntryFormat.arg(i + 1), i < m_files.size() ? m_files.at(i) : QString());
    profile_store::WriteStrings(m_strSection, entries);
}
