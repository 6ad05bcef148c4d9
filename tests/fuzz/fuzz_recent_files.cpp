// Fuzzes the reading of the recent-file list from the profile: entries of any length and bytes,
// one per line, against the rule that only entries able to name a file are listed, each once.
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <climits>
#include <cstdlib>

#include "platform/framework/ProfileStore.h"
#include "platform/framework/RecentFileList.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
constexpr int kEntries = 10;
const QString kSection = QStringLiteral("Recent File List");
const QString kOrganisation = QStringLiteral("VidmoFuzz");
const QString kApplication = QStringLiteral("RecentFiles");

bool CanNameAFile(const QString& entry)
{
    return !entry.isEmpty() && !entry.contains(QChar(u'\0')) && QFile::encodeName(entry).size() <= PATH_MAX - 1;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A profile of its own, never the user's.
    static const QTemporaryDir config;
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData(), 1);
    fuzz_support::Start();
    profile_store::SetLocation(kOrganisation, kApplication);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split(QLatin1Char('\n'));
    {
        // The profile's own file, written once for all entries.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
        for (int i = 0; i < kEntries; ++i)
            settings.setValue(kSection + QStringLiteral("/File%1").arg(i + 1), i < lines.size() ? lines[i] : QString());
    }
    QStringList expected;
    for (int i = 0; i < kEntries; ++i) {
        // What the profile gives back is what the list must judge.
        const QString stored = profile_store::GetString(kSection, QStringLiteral("File%1").arg(i + 1), QString());
        if (CanNameAFile(stored) && !expected.contains(stored))
            expected << stored;
    }
    CRecentFileList list(kSection, QStringLiteral("File%1"), kEntries);
    list.ReadList();
    if (list.GetCount() != expected.size())
        std::abort();
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list[i] != expected[i] || !list.GetDisplayName(i).endsWith(QString(list[i]).replace('&', "&&")))
            std::abort();
    }
    return 0;
}
