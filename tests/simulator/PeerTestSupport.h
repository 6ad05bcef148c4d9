// Helpers for tests that run outside programs: finding them, running them, and pumping events.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <functional>

namespace peer_test {
// The full path of a program on PATH, or empty.
inline QString FindProgram(const QString& name) { return QStandardPaths::findExecutable(name); }

// Runs program to its end (at most 60 s); its exit code, or -1 when it did not finish.
inline int Run(const QString& program, const QStringList& arguments, QByteArray* errors = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (errors)
        *errors = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Runs the event loop until done() or timeout milliseconds have passed.
inline bool PumpUntil(const std::function<bool()>& done, int timeout = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeout)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}
} // namespace peer_test
