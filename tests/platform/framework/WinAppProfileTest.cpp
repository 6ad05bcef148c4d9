// The application profile through the application object, and the recent-file list it keeps there.
#include "platform/framework/ProfileStore.h"
#include "platform/framework/RecentFileList.h"
#include "platform/framework/WinApp.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
TEST(WinAppProfileTest, WrittenValuesReadBackAndMissingKeysGiveTheDefault)
{
    CWinApp app(QStringLiteral("Vidmo"));
    app.SetRegistryKey(QStringLiteral("Quarnel"));
    EXPECT_TRUE(profile_store::FilePath().contains(QStringLiteral("/Quarnel/Vidmo."))) << profile_store::FilePath().toStdString();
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
    EXPECT_EQ(list.GetDisplayName(0), "&1 " + dir.filePath("f5.cam"));
    EXPECT_EQ(list.GetDisplayName(9), "1&0 " + dir.filePath("f2.cam"));
}
} // namespace
