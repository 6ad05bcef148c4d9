// Long runs of the simulator's pin in file mode and in UDP mode: every frame right, memory steady.
// VIDMO_SOAK_FRAMES sets the count (10,000 unless given; the memory-checker lane runs fewer).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/base/DebugOutput.h"
#include "platform/framework/MessageBox.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/MemAllocator.h"
#include "simulator/PushSource.h"
#include "tests/support/TestEnvironment.h"

namespace {
constexpr int kWidth = 176;
constexpr int kHeight = 144;
constexpr int kLuma = kWidth * kHeight;
constexpr int kFrameBytes = kLuma * 3 / 2; // YV12
constexpr LONG kSampleBytes = kLuma * 2;
constexpr int kFramesInFile = 7;
// Growth of the peak resident size allowed between a tenth of the run and its end.
constexpr long kSteadyKiB = 4096;

int SoakFrames()
{
    const char* given = std::getenv("VIDMO_SOAK_FRAMES");
    const int frames = given ? std::atoi(given) : 10000;
    return frames >= 100 ? frames : 100;
}

long PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Frame n: luma n + 1 everywhere, U 100 + n, V 200 - n.
void FillFrame(std::vector<char>& frame, int n)
{
    std::fill_n(frame.begin(), kLuma, static_cast<char>(n + 1));
    std::fill_n(frame.begin() + kLuma, kLuma / 4, static_cast<char>(200 - n)); // YV12: V first
    std::fill_n(frame.begin() + kLuma + kLuma / 4, kLuma / 4, static_cast<char>(100 + n));
}

// True when the YUY2 sample is frame n of FillFrame.
bool IsFrame(const BYTE* yuy2, int n)
{
    for (LONG i = 0; i < kSampleBytes; i += 4)
        if (yuy2[i] != n + 1 || yuy2[i + 1] != 100 + n || yuy2[i + 2] != n + 1 || yuy2[i + 3] != 200 - n)
            return false;
    return true;
}

class Soak : public ::testing::Test {
protected:
    void SetUp() override
    {
        ALLOCATOR_PROPERTIES request{2, kSampleBytes, 1, 0};
        ALLOCATOR_PROPERTIES actual{};
        ASSERT_EQ(m_allocator->SetProperties(&request, &actual), S_OK);
        ASSERT_EQ(m_allocator->Commit(), S_OK);
    }
    void TearDown() override { m_allocator->Decommit(); }

    RawVideoSettings Settings() const
    {
        RawVideoSettings s;
        s.fourCC = QStringLiteral("YV12");
        s.width = kWidth;
        s.height = kHeight;
        s.fps = 30;
        return s;
    }
    // Fills one sample; false when the pin fails or the frame is not frame n.
    bool Next(CPushSource& source, int n, REFERENCE_TIME index)
    {
        ComPtr<IMediaSample> sample;
        if (m_allocator->GetBuffer(sample.put(), nullptr, nullptr, 0) != S_OK ||
            source.Pin()->FillBuffer(sample.get()) != S_OK)
            return false;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        REFERENCE_TIME start = 0, stop = 0;
        sample->GetTime(&start, &stop);
        return start == index * 333333 && IsFrame(data, n);
    }

    const int m_frames = SoakFrames();
    ComPtr<CMemAllocator> m_allocator = MakeCom<CMemAllocator>();
    int m_lines = 0;
    debug_output::ScopedCapture m_capture{[this](const std::string&) { ++m_lines; }};
    message_box::ScopedHandler m_boxes{[](const QString&, const QString&, unsigned) { return IDOK; }};
};

TEST_F(Soak, FileModeLoopsEveryFrameRightWithSteadyMemory)
{
    QTemporaryDir dir;
    RawVideoSettings s = Settings();
    s.fileName = dir.filePath("loop.raw");
    s.head = 12;
    {
        QFile file(s.fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(s.head, '\x55'));
        std::vector<char> frame(kFrameBytes);
        for (int n = 0; n < kFramesInFile; ++n) {
            FillFrame(frame, n);
            file.write(frame.data(), kFrameBytes);
        }
    }
    HRESULT hr = E_FAIL;
    auto source = MakeCom<CPushSource>(s, &hr);
    ASSERT_EQ(hr, S_OK);
    long early = 0;
    int wrong = 0;
    for (int i = 0; i < m_frames; ++i) {
        if (!Next(*source, i % kFramesInFile, i))
            ++wrong;
        if (i == m_frames / 10)
            early = PeakKiB();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(m_lines, 0);
    EXPECT_LE(PeakKiB() - early, kSteadyKiB)
        << "peak resident KiB at a tenth " << early << ", at the end " << PeakKiB();
}

TEST_F(Soak, UdpModeTakesEveryDatagramRightWithSteadyMemory)
{
    // Y800 frames of 176 x 144 fit one datagram; a YV12 frame of that size does too.
    RawVideoSettings s = Settings();
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    socklen_t size = sizeof to;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&to), &size);
    ::close(fd); // the port is now free for the receiver
    s.port = ntohs(to.sin_port);
    s.fileName = QStringLiteral("udp:%1").arg(s.port);
    HRESULT hr = E_FAIL;
    auto source = MakeCom<CPushSource>(s, &hr);
    ASSERT_EQ(hr, S_OK);
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    std::vector<std::vector<char>> frames(kFramesInFile, std::vector<char>(kFrameBytes));
    for (int n = 0; n < kFramesInFile; ++n)
        FillFrame(frames[static_cast<std::size_t>(n)], n);
    long early = 0;
    int wrong = 0;
    int lost = 0;
    for (int i = 0; i < m_frames; ++i) {
        const int n = i % kFramesInFile;
        const int before = m_lines;
        ::sendto(sender, frames[static_cast<std::size_t>(n)].data(), kFrameBytes, 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
        // Each datagram gives the receiver one debug line once taken in.
        test_env::PumpUntil([&] { return m_lines != before; }, 2000);
        if (m_lines == before) {
            ++lost;
            continue;
        }
        if (!Next(*source, n, i - lost))
            ++wrong;
        if (i == m_frames / 10)
            early = PeakKiB();
    }
    ::close(sender);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(PeakKiB() - early, kSteadyKiB)
        << "peak resident KiB at a tenth " << early << ", at the end " << PeakKiB();
}
} // namespace
