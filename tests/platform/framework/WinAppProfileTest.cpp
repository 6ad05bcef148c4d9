// The application profile through the application object, and the recent-file list it keeps there.
#include "platform/framework/ProfileStore.h"
#include "platform/framework/RecentFileList.h"
#include "platform/framework/WinApp.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iterator>

namespace {
// Drives the application profile on disk through short-lived CWinApp objects: one writes, and a
// later one with the same name and registry key reads back what the next run would see. Name and
// key together choose the profile's path, so each object calls SetRegistryKey before it reads or
// writes. The recent-file tests call LoadStdProfileSettings next, since the list is filled there.
// The last test plants raw entries through profile_store, beneath the application object, and then
// loads them. Each test has its own application name, so their values do not mix.
TEST(WinAppProfileTest, WrittenValuesReadBackAndMissingKeysGiveTheDefault)
{
    CWinApp app(QStringLiteral("Vidmo"));
    app.SetRegistryKey(QStringLiteral("Quarnel"));
    EXPECT_TRUE(profile_store::FilePath().contains(QStringLiteral("/Quarnel/Vidmo.")))
        << profile_store::FilePath().toStdString();
    EXPECT_EQ(app.GetProfileInt("CameraView", "Missing", 7), 7);
    EXPECT_EQ(app.GetProfileString("RawVideoDlg", "Missing", "dflt"), "dflt");
    EXPECT_TRUE(app.WriteProfileInt("CameraView", "RendererType", 2));
    EXPECT_TRUE(app.WriteProfileString("RawVideoDlg", "Name", QStringLiteral("/tmp/a b/视频.yuv")));
    EXPECT_TRUE(app.WriteProfileInt("RawVideoDlg", "Width", -1));

    CWinApp later(QStringLiteral("Vidmo"));
    later.SetRegistryKey(QStringLiteral("Quarnel"));
    EXPECT_EQ(later.GetProfileInt("CameraView", "RendererType", 0), 2);
    EXPECT_EQ(later.GetProfileString("RawVideoDlg", "Name"), QStringLiteral("/tmp/a b/视频.yuv"));
    EXPECT_EQ(later.GetProfileInt("RawVideoDlg", "Width", 0), -1);
}

TEST(WinAppProfileTest, RecentFilesKeepTheNewestTenAcrossRuns)
{
    QTemporaryDir dir;
    {
        CWinApp app(QStringLiteral("RecentTest"));
        app.SetRegistryKey(QStringLiteral("Quarnel"));
        app.LoadStdProfileSettings(10);
        // f0 to f11 are twelve names for ten places, so f0 and f1 drop out. Adding f5 again moves
        // it to the front without a second entry, and the count stays ten.
        for (int i = 0; i < 12; ++i)
            app.AddToRecentFileList(dir.filePath(QStringLiteral("f%1.cam").arg(i)));
        app.AddToRecentFileList(dir.filePath(QStringLiteral("f5.cam")));
        ASSERT_EQ(app.GetRecentFileList()->GetCount(), 10);
    }
    CWinApp later(QStringLiteral("RecentTest"));
    later.SetRegistryKey(QStringLiteral("Quarnel"));
    later.LoadStdProfileSettings(10);
    CRecentFileList& list = *later.GetRecentFileList();
    ASSERT_EQ(list.GetCount(), 10);
    EXPECT_EQ(list[0], dir.filePath("f5.cam"));
    EXPECT_EQ(list[1], dir.filePath("f11.cam"));
    // f5 moved to the front, so the oldest kept is f2.
    EXPECT_EQ(list[9], dir.filePath("f2.cam"));
    // The ampersand marks the menu mnemonic: the first entry answers to 1, the tenth to its last
    // digit, 0.
    EXPECT_EQ(list.GetDisplayName(0), "&1 " + dir.filePath("f5.cam"));
    EXPECT_EQ(list.GetDisplayName(9), "1&0 " + dir.filePath("f2.cam"));
}

TEST(WinAppProfileTest, RecentEntriesThatCannotNameAFileAreIgnoredWhenRead)
{
    const QString longest = QStringLiteral("/") + QString(4094, QLatin1Char('p')); // 4,095 bytes
    // The limit counts UTF-8 bytes: the row of U+00E9 has 5 + 2 x 2,100 = 4,205 bytes and is
    // refused, although its 2,105 characters are fewer than the limit.
    const struct {
        QString entry;
        bool kept;
    } cases[] = {
        {QStringLiteral("/tmp/a.cam"), true},
        {QString(), false},
        {QStringLiteral("/tmp/a\0b.cam"), false},
        {longest, true},
        {longest + QLatin1Char('p'), false},                               // 4,096 bytes: no path is that long
        {QStringLiteral("/tmp/") + QString(2100, QChar(0x00E9)), false},   // 4,205 bytes, 2,105 characters
        {QStringLiteral("/") + QString(1 << 20, QLatin1Char('x')), false}, // 1 MB
        {QStringLiteral("/tmp/a.cam"), false},                             // listed already
        {QStringLiteral("/tmp/视频.cam"), true},
    };
    CWinApp app(QStringLiteral("RecentLimits"));
    app.SetRegistryKey(QStringLiteral("Quarnel"));
    QStringList expected;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        profile_store::WriteString(QStringLiteral("Recent File List"), QStringLiteral("File%1").arg(i + 1),
                                   cases[i].entry);
        if (cases[i].kept)
            expected << cases[i].entry;
    }
    // Three of the nine entries are kept. Loading also rewrites the profile: File4 to File10 must
    // then read as empty text, not as the default "-".
    app.LoadStdProfileSettings(10);
    const CRecentFileList& list = *app.GetRecentFileList();
    QStringList read;
    for (int i = 0; i < list.GetCount(); ++i)
        read << list[i];
    // Compared as a bool, with the text cut to 400 characters, because a failure would otherwise
    // print paths thousands of characters long.
    EXPECT_TRUE(read == expected) << read.join('|').left(400).toStdString();
    // The profile holds the list as read, and the skipped entries no longer.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(
            profile_store::GetString(QStringLiteral("Recent File List"), QStringLiteral("File%1").arg(i + 1), "-"),
            i < expected.size() ? expected[i] : QString())
            << "File" << i + 1;
    QFile::remove(profile_store::FilePath());
}
} // namespace
