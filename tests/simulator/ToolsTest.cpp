// The feeding tools: usage on bad arguments, the generated file, the sender's size limit and its frames.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <unistd.h>

#include "platform/base/DebugOutput.h"
#include "simulator/RawFrameLayout.h"
#include "simulator/UdpRecvSocket.h"
#include "tests/support/PeerTestSupport.h"

namespace {
// Runs the raw file generator and the UDP sender as child processes and checks their exit codes,
// error text and output. In the delivery test the generated file feeds the sender, and a receiver
// in this process reports what arrives through debug lines. REQUIRE_TOOL finds a tool's path and
// skips the test when there is none; it declares a variable and GTEST_SKIP returns, so it belongs
// directly in a test body, before the first use of that path.
#define REQUIRE_TOOL(var, name)                                                                                        \
    const QString var = peer_test::Tool(name);                                                                         \
    if (var.isEmpty())                                                                                                 \
        GTEST_SKIP() << name " is not built in this build's tools folder";

TEST(ToolsTest, BadArgumentsGiveTheUsageLineAndAFailure)
{
    REQUIRE_TOOL(rawgen, "vidmo-rawgen");
    REQUIRE_TOOL(udpsend, "vidmo-udpsend");
    const struct {
        QString tool;
        QStringList arguments;
    } cases[] = {
        {rawgen, {}},
        {rawgen, {"--fourcc", "NV12", "out.raw"}},
        {rawgen, {"--size", "0x10", "out.raw"}},
        {rawgen, {"--size", "10", "out.raw"}},
        {rawgen, {"--frames", "-1", "out.raw"}},
        {rawgen, {"--bogus", "out.raw"}},
        {udpsend, {"file.raw"}},
        {udpsend, {"--port", "70000", "file.raw"}},
        {udpsend, {"--port", "5000", "--fps", "0", "file.raw"}},
        {udpsend, {"--port", "5000"}},
    };
    for (const auto& c : cases) {
        QByteArray errors;
        // Exit code 2 stands for bad arguments; a well-formed call whose file cannot be sent ends
        // with 1, as the size limit test below expects.
        EXPECT_EQ(peer_test::Run(c.tool, c.arguments, &errors), 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(errors.contains("usage: ")) << errors.toStdString();
    }
}

TEST(ToolsTest, RawGenWritesTheHeaderAndFramesThatMove)
{
    REQUIRE_TOOL(rawgen, "vidmo-rawgen");
    QTemporaryDir dir;
    // All four formats write to the same path, so the size check also fails if a round adds to the
    // previous file instead of replacing it.
    for (const char* fourCC : {"YV12", "IYUV", "Y800", "YUY2"}) {
        const QString path = dir.filePath(QStringLiteral("bars.raw"));
        ASSERT_EQ(
            peer_test::Run(rawgen, {"--fourcc", fourCC, "--size", "33x17", "--frames", "3", "--head", "10", path}), 0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The expected size comes from the simulator's own layout class, so the tool and the
        // simulator have to agree on how odd widths and heights are rounded.
        const std::size_t frame = RawFrameLayout{LayoutFromFourCC(fourCC), 33, 17}.FrameSize();
        ASSERT_EQ(static_cast<std::size_t>(bytes.size()), 10 + 3 * frame) << fourCC;
        // Frames start after the 10 bytes asked for with --head, so the second one begins at 10 +
        // frame.
        const QByteArray first = bytes.mid(10, static_cast<qsizetype>(frame));
        const QByteArray second = bytes.mid(10 + static_cast<qsizetype>(frame), static_cast<qsizetype>(frame));
        EXPECT_NE(first, second) << fourCC << ": the bars and the counter move";
    }
}

TEST(ToolsTest, UdpSendRefusesFramesLargerThanADatagram)
{
    REQUIRE_TOOL(udpsend, "vidmo-udpsend");
    QTemporaryDir dir;
    const QString path = dir.filePath("big.raw");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 320 x 240 x 3 / 2 = 115200 bytes, one 4:2:0 frame. An IPv4 datagram carries at most 65535 -
    // 20 - 8 = 65507 bytes.
    file.write(QByteArray(115200, '\0'));
    // Closing flushes the buffered bytes, so the tool finds the whole file.
    file.close();
    QByteArray errors;
    EXPECT_EQ(peer_test::Run(udpsend, {"--size", "320x240", "--port", "5000", path}, &errors), 1);
    EXPECT_TRUE(errors.contains("115200 bytes")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("65507")) << errors.toStdString();
}

TEST(ToolsTest, UdpSendDeliversEachFrameWholeToTheReceiver)
{
    REQUIRE_TOOL(rawgen, "vidmo-rawgen");
    REQUIRE_TOOL(udpsend, "vidmo-udpsend");
    // An odd-width YUY2 frame goes in rows of whole pixel pairs: 176 x 2 bytes per row.
    const struct {
        const char* fourCC;
        const char* size;
        // 176 x 144 = 25344 and 352 x 143 = 50336; both stay below 65507, so a frame fits in one
        // datagram.
        int frameBytes;
    } cases[] = {{"Y800", "176x144", 25344}, {"YUY2", "175x143", 50336}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("bars.raw");
        ASSERT_EQ(
            peer_test::Run(rawgen, {"--fourcc", c.fourCC, "--size", c.size, "--frames", "4", "--head", "7", path}), 0);

        std::mutex lock;
        std::vector<std::string> lines;
        // Declared after lock and lines, so it is destroyed before them and its callback never
        // refers to dead objects.
        debug_output::ScopedCapture capture([&](const std::string& line) {
            std::lock_guard guard(lock);
            lines.push_back(line);
        });
        // Takes the lock itself, so it must not be called while the lock is held: std::mutex is
        // not recursive.
        const auto count = [&] {
            std::lock_guard guard(lock);
            return lines.size();
        };
        CUdpRecvSocket receiver;
        // Port 0 lets the system choose a free port, which GetSockName then reads back for the
        // sender.
        ASSERT_TRUE(receiver.Init(0, c.frameBytes));
        QString address;
        unsigned port = 0;
        ASSERT_TRUE(receiver.GetSockName(address, port));
        // --head has to repeat the 7 given to the generator, or each frame would start at the
        // wrong byte.
        peer_test::Child sender(udpsend, {"--fourcc", c.fourCC, "--size", c.size, "--head", "7", "--fps", "30",
                                          "--port", QString::number(port), path});
        ASSERT_TRUE(sender.Started());
        peer_test::PumpUntil([&] { return sender.Finished(); }, 20000);
        // The result is not asserted, because UDP may drop datagrams; the test insists on at least
        // one line and checks the size in each line that came.
        peer_test::PumpUntil([&] { return count() >= 4; }, 2000);
        EXPECT_EQ(sender.ExitCode(), 0) << sender.Errors().toStdString();
        std::lock_guard guard(lock);
        ASSERT_FALSE(lines.empty()) << c.fourCC;
        const std::string whole = std::to_string(c.frameBytes) + " bytes data from ";
        // rfind with position 0 matches only at the start of the line, so a frame sent in pieces
        // would show a smaller number and fail.
        for (const std::string& line : lines)
            EXPECT_EQ(line.rfind(whole, 0), 0u) << line;
    }
}
} // namespace
