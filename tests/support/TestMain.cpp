// Test main: a QApplication on the platform CTest chose (offscreen unless told otherwise),
// with private runtime and configuration folders so that no test touches the user's.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VIDMO_SOURCE_DIR", VIDMO_SOURCE_DIR_DEFAULT, 0);
    setenv("VIDMO_BINARY_DIR", VIDMO_BINARY_DIR_DEFAULT, 0);
    QTemporaryDir home;
    const QByteArray runtime = QDir(home.path()).filePath("runtime").toLocal8Bit();
    QDir().mkpath(QString::fromLocal8Bit(runtime));
    QFile::setPermissions(QString::fromLocal8Bit(runtime),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    setenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
