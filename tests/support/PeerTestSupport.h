// Helpers for tests that run outside programs: finding them, running them, and pumping events.
// Programs start through posix_spawn, which the thread sanitizer follows where it cannot follow
// the toolkit's own process start.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/TestEnvironment.h"

extern char** environ;

namespace peer_test {
// The full path of a program on PATH, or empty.
inline QString FindProgram(const QString& name) { return QStandardPaths::findExecutable(name); }

// The tool of this build (VIDMO_BINARY_DIR, else the folder above the test program), or empty.
inline QString Tool(const char* name)
{
    const QByteArray binary = qgetenv("VIDMO_BINARY_DIR");
    const QString build = binary.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..")
                                           : QString::fromLocal8Bit(binary);
    const QString path = QDir(build).filePath(QStringLiteral("tools/") + name);
    return QFileInfo(path).isExecutable() ? QFileInfo(path).canonicalFilePath() : QString();
}

// A started program whose standard error is collected.
class Child {
public:
    Child(const QString& program, const QStringList& arguments)
    {
        std::vector<QByteArray> storage{program.toLocal8Bit()};
        for (const QString& argument : arguments)
            storage.push_back(argument.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& item : storage)
            argv.push_back(item.data());
        argv.push_back(nullptr);
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        m_errors = pipeFds[0];
    }
    ~Child()
    {
        if (m_pid > 0 && !Finished()) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_errors >= 0)
            ::close(m_errors);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_pid > 0; }
    // True once the program has ended; reads what it wrote to standard error so far.
    bool Finished()
    {
        Drain(0);
        if (m_done || m_pid <= 0)
            return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_done = true;
            m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            Drain(0);
        }
        return m_done;
    }
    // Waits for the end, at most timeout milliseconds; the exit code or -1.
    int Wait(int timeout = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!Finished() && timer.elapsed() < timeout)
            Drain(50); // waits on the pipe, not a sleep
        return m_done ? m_code : -1;
    }
    int ExitCode() const { return m_code; }
    const QByteArray& Errors() const { return m_errorText; }

private:
    void Drain(int timeout)
    {
        if (m_errors < 0)
            return;
        pollfd fd{m_errors, POLLIN, 0};
        while (::poll(&fd, 1, timeout) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(m_errors, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(m_errors);
                m_errors = -1;
                return;
            }
            m_errorText.append(buffer, n);
            timeout = 0;
        }
    }

    pid_t m_pid = -1;
    int m_errors = -1;
    bool m_done = false;
    int m_code = -1;
    QByteArray m_errorText;
};

// Runs program to its end (at most 60 s); its exit code, or -1 when it did not finish.
inline int Run(const QString& program, const QStringList& arguments, QByteArray* errors = nullptr)
{
    Child child(program, arguments);
    const int code = child.Wait();
    if (errors)
        *errors = child.Errors();
    return code;
}

// Runs the event loop until done() or timeout milliseconds have passed.
inline bool PumpUntil(const std::function<bool()>& done, int timeout = 10000)
{
    return test_env::PumpUntil(done, timeout);
}
} // namespace peer_test
