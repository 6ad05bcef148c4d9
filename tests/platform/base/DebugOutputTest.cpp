// The debug output stream against a reader that stops reading or goes away: the writer never
// waits, the lines that come through are whole and in order, and the dropped ones are counted.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/base/DebugLineWriter.h"
#include "platform/base/DebugOutput.h"

namespace {
constexpr int kLines = 20000; // about 560 KB: many times what the pipe and the queue hold

struct Tally {
    int lines = 0;         // flood lines that came through
    long long dropped = 0; // the sum of the "N debug lines dropped" lines
    int notices = 0;
    bool inOrder = true; // each flood line after the one before
};

std::string FloodLine(int i)
{
    char line[64];
    std::snprintf(line, sizeof line, "flood line %05d of the test\n", i);
    return line;
}

// Reads the pipe until every flood line is accounted for (came through or told as dropped),
// or nothing came for two seconds.
Tally ReadUntilAccounted(int fd)
{
    Tally tally;
    std::string pending;
    int last = -1;
    char buffer[8192];
    while (tally.lines + tally.dropped < kLines) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 2000) <= 0)
            break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t end = 0;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end + 1);
            pending.erase(0, end + 1);
            int index = 0;
            long long dropped = 0;
            if (std::sscanf(line.c_str(), "flood line %d", &index) == 1 && line == FloodLine(index)) {
                tally.inOrder = tally.inOrder && index > last;
                last = index;
                ++tally.lines;
            } else if (std::sscanf(line.c_str(), "%lld", &dropped) == 1 &&
                       line == std::to_string(dropped) + " debug lines dropped\n") {
                tally.dropped += dropped;
                ++tally.notices;
            }
        }
    }
    return tally;
}

// Standard error on a pipe while the object lives.
class StandardErrorOnAPipe {
public:
    StandardErrorOnAPipe()
    {
        if (::pipe2(m_pipe, O_CLOEXEC) != 0)
            return;
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_pipe[1], STDERR_FILENO);
    }
    ~StandardErrorOnAPipe()
    {
        debug_output::Flush();
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    bool Ok() const { return m_saved >= 0; }
    int ReadEnd() const { return m_pipe[0]; }

private:
    int m_pipe[2] = {-1, -1};
    int m_saved = -1;
};

TEST(DebugOutput, AFloodIntoAPipeNobodyReadsLeavesTheUiThreadAnsweringAndTellsWhatWasDropped)
{
    StandardErrorOnAPipe pipe;
    ASSERT_TRUE(pipe.Ok());

    // The UI thread writes the flood in bursts, as datagrams would, while a timer beside it
    // notes the longest wait for its turn. Nobody reads the pipe until the flood is over, or
    // until the UI thread has been stuck for three seconds (so that a blocking stream ends).
    std::atomic<bool> floodOver{false};
    Tally tally;
    std::thread reader([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!floodOver && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        tally = ReadUntilAccounted(pipe.ReadEnd());
    });

    QElapsedTimer sinceProbe;
    qint64 longestGap = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceProbe.restart()); });
    int next = 0;
    QTimer burst;
    burst.setInterval(2);
    QObject::connect(&burst, &QTimer::timeout, [&] {
        for (int i = 0; i < 200 && next < kLines; ++i)
            OutputDebugString(std::string_view(FloodLine(next++)));
    });
    sinceProbe.start();
    probe.start();
    burst.start();
    while (next < kLines)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    longestGap = std::max(longestGap, sinceProbe.elapsed());
    floodOver = true;
    reader.join();

    EXPECT_LT(longestGap, 200) << "the UI thread did not answer for " << longestGap << " ms";
    EXPECT_TRUE(tally.inOrder);
    EXPECT_GT(tally.lines, 0);
    EXPECT_GT(tally.notices, 0);
    EXPECT_EQ(tally.lines + tally.dropped, kLines)
        << tally.lines << " lines came, " << tally.dropped << " told dropped";
}

// A writer of its own over a pipe: flushing and ending never hang, whatever the reader does.
TEST(DebugLineWriter, FlushAndEndGiveUpOnAPipeThatIsFullOrHasNoReader)
{
    for (const bool readerGone : {false, true}) {
        SCOPED_TRACE(readerGone ? "reader gone" : "reader not reading");
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
        if (readerGone) {
            ::close(fds[0]);
        } else {
            // Full before the writer starts, so nothing it queues can go out.
            const std::string filler(4096, 'x');
            while (::write(fds[1], filler.data(), filler.size()) > 0) {}
        }
        QElapsedTimer timer;
        timer.start();
        {
            DebugLineWriter writer(fds[1], 4096);
            for (int i = 0; i < kLines; ++i)
                writer.Write(FloodLine(i));
            if (readerGone)
                writer.Flush(); // the lines are lost, but nothing waits and nothing dies of SIGPIPE
            else
                EXPECT_FALSE(writer.Flush()); // gave up: the pipe stays full
        }
        // Flush gives up after a quarter of a second without progress, and so does the end:
        // the bound only tells "gave up" from "waited for a reader that never comes".
        EXPECT_LT(timer.elapsed(), 10000);
        if (!readerGone)
            ::close(fds[0]);
        ::close(fds[1]);
    }
}
} // namespace
