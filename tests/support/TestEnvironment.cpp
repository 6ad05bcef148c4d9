// Paths and small helpers shared by the tests.
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_env {
QString SourcePath(const QString& relative)
{
    const QByteArray root = qgetenv("VIDMO_SOURCE_DIR");
    return QDir(QString::fromLocal8Bit(root)).filePath(relative);
}

bool HasRealDisplay() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

unsigned FreeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t length = sizeof address;
    unsigned port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Each pass sleeps until an event comes: a posted event, a window's, or at the latest this
    // timer's, since done() may read what another thread changes without posting anything.
    // (processEvents with a time limit never sleeps, so a loop of it spins a core.)
    QTimer lookAgain;
    lookAgain.start(5);
    QEventLoop loop;
    while (!done() && timer.elapsed() < timeoutMs)
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}
} // namespace test_env
