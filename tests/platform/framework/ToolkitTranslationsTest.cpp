// The toolkit's own texts follow the resources' language.
#include "platform/framework/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <gtest/gtest.h>

namespace {
// The standard buttons' text, as the toolkit's dialogs and message boxes show it.
QString CancelText() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

TEST(ToolkitTranslationsTest, ChineseResourcesBringChineseToolkitTextsAndEnglishTakesThemAway)
{
    const QDir folder(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (!folder.exists(QStringLiteral("qtbase_zh_CN.qm")))
        GTEST_SKIP() << "the toolkit's translations are not installed in " << folder.path().toStdString()
                     << " (scripts/setup.sh installs them)";
    ASSERT_TRUE(InstallToolkitTranslations(LANG_CHINESE_PRC));
    EXPECT_EQ(CancelText(), QString::fromUtf8("取消"));
    // Installing again replaces the translation rather than stacking a second one.
    ASSERT_TRUE(InstallToolkitTranslations(LANG_CHINESE_PRC));
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QObject*>(QStringLiteral("vidmo.toolkitTranslations")).size(),
              1);
    EXPECT_TRUE(InstallToolkitTranslations(LANG_ENGLISH_US));
    EXPECT_EQ(CancelText(), "Cancel");
}
} // namespace
