// Paths and small helpers shared by the tests.
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QGuiApplication>

namespace test_env {
QString SourcePath(const QString& relative)
{
    const QByteArray root = qgetenv("VIDMO_SOURCE_DIR");
    return QDir(QString::fromLocal8Bit(root)).filePath(relative);
}

bool HasRealDisplay() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
} // namespace test_env
