// Loading the toolkit's translations from the system's translation folder.
#include "platform/framework/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {
const QString kTranslatorName = QStringLiteral("vidmo.toolkitTranslations");
} // namespace

bool InstallToolkitTranslations(LANGID language)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // The translator is the application's child; the one installed before goes first.
    delete app->findChild<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly);
    if (language != LANG_CHINESE_PRC)
        return language == LANG_ENGLISH_US;
    auto translator = std::make_unique<QTranslator>(app);
    translator->setObjectName(kTranslatorName);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.release());
    return true;
}
