// The simulator's file mode on a named pipe whose writer goes idle: the picture it gave stays,
// and stopping the graph or letting the source go never waits for the writer.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/framework/MessageBox.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/graph/GraphClasses.h"
#include "platform/media/graph/GraphInterfaces.h"
#include "simulator/PushSource.h"
#include "tests/fakes/TestSinkFilter.h"

namespace {
constexpr int kWidth = 4;
constexpr int kHeight = 2;

// Writes nothing more after the frames it was given, and holds its end open until told,
// or for three seconds at most once asked to let go (so that a waiting reader ends).
class IdleWriter {
public:
    explicit IdleWriter(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~IdleWriter() { Close(); }
    bool Ok() const { return m_fd >= 0; }
    void Write(const QByteArray& bytes) { EXPECT_EQ(::write(m_fd, bytes.data(), bytes.size()), bytes.size()); }
    // Closes the end after three seconds unless Cancel comes first.
    void CloseLater()
    {
        m_closer = std::thread([this] {
            for (int i = 0; i < 300 && !m_cancelled; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!m_cancelled)
                Close();
        });
    }
    void Cancel()
    {
        m_cancelled = true;
        if (m_closer.joinable())
            m_closer.join();
    }

private:
    void Close()
    {
        const int fd = m_fd.exchange(-1);
        if (fd >= 0)
            ::close(fd);
    }

    std::atomic<int> m_fd;
    std::atomic<bool> m_cancelled{false};
    std::thread m_closer;
};

TEST(PipeSource, StopAndReleaseReturnAtOnceWhileTheWriterIsIdle)
{
    RegisterGraphClasses();
    message_box::ScopedHandler quiet([](const QString&, const QString&, unsigned) { return IDOK; });
    QTemporaryDir dir;
    const QString path = dir.filePath("frames.raw");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    RawVideoSettings settings;
    settings.fileName = path;
    settings.fourCC = QStringLiteral("Y800");
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fps = 30;
    HRESULT hr = E_FAIL;
    auto source = MakeCom<CPushSource>(settings, &hr);
    ASSERT_EQ(hr, S_OK) << "a named pipe plays as a raw video file";
    IdleWriter writer(path);
    ASSERT_TRUE(writer.Ok());
    writer.Write(QByteArray(kWidth * kHeight, '\x40')); // one frame, then nothing

    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.put_void()),
              S_OK);
    auto sink = MakeCom<TestSinkFilter>();
    ASSERT_EQ(graph->AddFilter(source.get(), L"Video Capture"), S_OK);
    ASSERT_EQ(graph->AddFilter(sink.get(), L"Sink"), S_OK);
    ASSERT_EQ(graph->ConnectDirect(source->Pin(), sink->InputPin(), nullptr), S_OK);
    ComPtr<IMediaControl> control;
    ASSERT_EQ(graph.As(control), S_OK);
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    ASSERT_TRUE(sink->WaitForSamples(1));
    EXPECT_EQ(sink->LastFirstByte(), 0x40);
    // The worker now waits for the writer's next frame, which never comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    writer.CloseLater();
    QElapsedTimer timer;
    timer.start();
    control->Stop();
    const qint64 stopped = timer.elapsed();
    writer.Cancel();
    EXPECT_LT(stopped, 200) << "the stop waited for the writer";
    EXPECT_EQ(sink->Received(), 1);

    // Played again and let go while running, as Exit does.
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    writer.CloseLater();
    timer.restart();
    control->Stop();
    graph->RemoveFilter(sink.get());
    graph->RemoveFilter(source.get());
    control = nullptr;
    graph = nullptr;
    source = nullptr;
    const qint64 released = timer.elapsed();
    writer.Cancel();
    EXPECT_LT(released, 200) << "letting the source go waited for the writer";
}
} // namespace
