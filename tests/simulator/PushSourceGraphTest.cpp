// The push source in a running graph: the source-stream worker delivers the file's frames, looped
// and stamped, through the Sample Grabber to a renderer until the graph stops.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/framework/MessageBox.h"
#include "platform/media/MediaPlatform.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/filters/SampleGrabberInterfaces.h"
#include "platform/media/graph/GraphInterfaces.h"
#include "simulator/PushSource.h"

namespace {
// Notes the first luma byte, length and start time of each sample, on the streaming thread.
class Recorder final : public ISampleGrabberCB {
public:
    // Hands out the pointer without counting a reference, which fits the constant counts below.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = iid == IID_IUnknown || iid == IID_ISampleGrabberCB ? static_cast<ISampleGrabberCB*>(this) : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    // The recorder is a local variable of the test, so Release must not delete it. The constant
    // counts mean that it has to outlive its use by the grabber.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SampleCB(double, IMediaSample*) override { return S_OK; }
    HRESULT BufferCB(double time, BYTE* buffer, LONG length) override
    {
        // The streaming thread writes these vectors while the test thread waits on them, so both
        // sides take the lock. Values are copied because the buffer belongs to the sample.
        std::lock_guard guard(lock);
        luma.push_back(buffer[0]);
        lengths.push_back(length);
        times.push_back(time);
        arrived.notify_all();
        return S_OK;
    }
    bool WaitFor(std::size_t count)
    {
        // The condition is tested before waiting, so samples that came earlier count too. The
        // result is false if count is not reached within 10 s.
        std::unique_lock guard(lock);
        return arrived.wait_for(guard, std::chrono::seconds(10), [&] { return luma.size() >= count; });
    }

    std::mutex lock;
    std::condition_variable arrived;
    std::vector<int> luma;
    std::vector<LONG> lengths;
    std::vector<double> times;
};

TEST(PushSourceGraphTest, AGraphPlaysTheFileInALoopWithRisingTimes)
{
    // CoCreateInstance below finds the graph and grabber classes through this registration, so it
    // has to come first.
    RegisterMediaPlatform();
    message_box::ScopedHandler quiet([](const QString&, const QString&, unsigned) { return IDOK; });
    QTemporaryDir dir;
    // Three grey 4 x 2 frames after a 4-byte header.
    const QString path = dir.filePath("three.raw");
    {
        // The inner block closes the file before the source opens it exclusively.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4, '\xFF'));
        for (const char value : {'\x10', '\x20', '\x30'})
            file.write(QByteArray(8, value));
    }
    RawVideoSettings settings;
    settings.fileName = path;
    settings.fourCC = QStringLiteral("Y800(Y8/GREY)");
    settings.width = 4;
    settings.height = 2;
    settings.fps = 30;
    settings.head = 4;
    HRESULT hr = E_FAIL;
    auto source = MakeCom<CPushSource>(settings, &hr);
    ASSERT_EQ(hr, S_OK);
    source->Rewind();

    QWidget window;
    window.resize(64, 32);
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.put_void()),
              S_OK);
    ComPtr<IBaseFilter> grabberFilter;
    ASSERT_EQ(
        CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, grabberFilter.put_void()),
        S_OK);
    ASSERT_EQ(graph->AddFilter(source.get(), L"Video Capture"), S_OK);
    ASSERT_EQ(graph->AddFilter(grabberFilter.get(), L"Sample Grabber"), S_OK);
    ComPtr<ISampleGrabber> grabber;
    ASSERT_EQ(grabberFilter.As(grabber), S_OK);
    Recorder recorder;
    // The 1 selects BufferCB; 0 would select SampleCB, which records nothing.
    ASSERT_EQ(grabber->SetCallback(&recorder, 1), S_OK);
    ASSERT_EQ(graph->Render(source->Pin()), S_OK);
    ComPtr<IMediaControl> control;
    ASSERT_EQ(graph.As(control), S_OK);
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    // Seven samples are two passes through three frames and the start of a third. The result is
    // kept and checked after the graph is taken down, since a failed ASSERT returns at once.
    const bool enough = recorder.WaitFor(7);
    // The recorder is declared after the grabber and destroyed before it, so streaming must end
    // here, before the test returns.
    control->Stop();
    graph->RemoveFilter(grabberFilter.get());
    graph->RemoveFilter(source.get());
    ASSERT_TRUE(enough) << "fewer than 7 samples in 10 s";
    std::lock_guard guard(recorder.lock);
    // The graph may deliver more than seven samples before it stops, so just the first seven are
    // compared.
    EXPECT_EQ(std::vector<int>(recorder.luma.begin(), recorder.luma.begin() + 7),
              (std::vector<int>{0x10, 0x20, 0x30, 0x10, 0x20, 0x30, 0x10}));
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(recorder.lengths[i], 16);
        // The callback gets seconds: a step of 333333 units of 100 ns is 0.0333333 s, so sample 6
        // is due at 0.1999998.
        EXPECT_NEAR(recorder.times[i], static_cast<double>(i) * 0.0333333, 1e-6);
    }
}
} // namespace
