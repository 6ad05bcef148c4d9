// The cost of presenting a 720x576 YUY2 frame in a 1280x720 window with each drawing path
// (the software paths scale it up), and on the streaming side a 1920x1080 one (scaled down);
// the scaling step alone against the library's own.

// Streaming side: Deliver; UI side: a delivered frame's way through the event loop to the
// display. Needs a real X display (xvfb-run).
#include <cstring>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <libyuv/scale_argb.h>

#include "platform/media/render/BilinearScaler.h"
#include "platform/media/render/GlVideoSurface.h"
#include "platform/media/render/RasterVideoSurface.h"
#include "platform/media/render/X11ShmVideoSurface.h"
#include "support/AllocationCounter.h"

namespace {
constexpr LONG kFrameWidth = 720;
constexpr LONG kFrameHeight = 576;
constexpr LONG kHdWidth = 1920;
constexpr LONG kHdHeight = 1080;
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;

std::vector<BYTE> GreyRamp(const VideoFormat& format)
{
    std::vector<BYTE> frame(format.FrameBytes());
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<BYTE>(i % 2 ? 128 : 16 + (i / 2) % 220);
    return frame;
}

enum class Path { Raster, X11Shm, OpenGl };

std::unique_ptr<VideoSurface> MakeSurface(Path path)
{
    switch (path) {
    case Path::Raster:
        return std::make_unique<RasterVideoSurface>();
    case Path::X11Shm:
        return X11ShmVideoSurface::Create();
    case Path::OpenGl:
        return GlVideoSurface::IsSupported() ? std::make_unique<GlVideoSurface>() : nullptr;
    }
    return nullptr;
}

// A surface attached to a shown 1280x720 window, fed YUY2 frames (720x576 unless told).
struct Rig {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<VideoSurface> surface;
    VideoFormat format;
    std::vector<BYTE> frame;

    explicit Rig(Path path, LONG frameWidth = kFrameWidth, LONG frameHeight = kFrameHeight)
        : surface(MakeSurface(path)), format{FOURCC_YUY2, frameWidth, frameHeight}, frame(GreyRamp(format))
    {
        if (!surface)
            return;
        window->resize(kWindowWidth, kWindowHeight);
        window->show();
        surface->SetFormat(format);
        surface->Attach(window.get(), RECT{0, 0, kWindowWidth, kWindowHeight});
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        // The first frames size every buffer, one a slot of the mailbox (each painted, so the
        // next goes into another slot); after them nothing is allocated.
        for (int i = 0; i < FrameMailbox::kSlots; ++i) {
            surface->Deliver(frame.data(), frame.size());
            surface->Widget()->repaint();
        }
    }
};

void Streaming(benchmark::State& state, Path path, LONG frameWidth = kFrameWidth, LONG frameHeight = kFrameHeight)
{
    Rig rig(path, frameWidth, frameHeight);
    if (!rig.surface) {
        state.SkipWithError("this display cannot run the path");
        return;
    }
    // This thread stands in for the streaming thread; the display's own threads are not it.
    allocation_counter::CountThisThreadAsStreaming();
    allocation_counter::Window allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.surface->Deliver(rig.frame.data(), rig.frame.size()));
    }
    allocations.Report(state);
    allocation_counter::CountThisThreadAsStreaming(false);
    QApplication::processEvents();
}

void UiPaint(benchmark::State& state, Path path)
{
    Rig rig(path);
    if (!rig.surface) {
        state.SkipWithError("this display cannot run the path");
        return;
    }
    allocation_counter::Window allocations;
    for (auto _ : state) {
        state.PauseTiming();
        const int shown = rig.surface->FramesShown();
        // This thread stands in for the streaming thread while it delivers: that share of the
        // allocations is counted apart from the UI thread's.
        allocation_counter::CountThisThreadAsStreaming();
        rig.surface->Deliver(rig.frame.data(), rig.frame.size());
        allocation_counter::CountThisThreadAsStreaming(false);
        QElapsedTimer waited;
        waited.start();
        state.ResumeTiming();
        // What a frame costs the UI thread: its notification, the widget's update, the paint
        // with the new frame and the flush to the display.
        while (rig.surface->FramesShown() == shown && waited.elapsed() < 2000)
            QCoreApplication::processEvents();
        if (rig.surface->FramesShown() == shown) {
            state.SkipWithError("a frame was not shown");
            break;
        }
    }
    allocations.Report(state);
    QApplication::processEvents();
}

// For scale: one copy of the 900x720 picture the raster path blits on the UI thread.
void PictureMemcpy(benchmark::State& state)
{
    std::vector<BYTE> from(900 * 720 * 4, 1);
    std::vector<BYTE> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PictureMemcpy)->Unit(benchmark::kMillisecond);

// The software paths' scaling step alone, on a converted picture: the library's whole-picture
// bilinear scale, which allocates its rows on every call, and the scaler over rows it keeps.
enum class Scaler { Library, KeptRows };

void BilinearScale(benchmark::State& state, Scaler scaler, int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    std::vector<BYTE> from(static_cast<std::size_t>(srcWidth) * srcHeight * 4);
    for (std::size_t i = 0; i < from.size(); ++i)
        from[i] = static_cast<BYTE>(i * 7 + i / 4096);
    std::vector<BYTE> to(static_cast<std::size_t>(dstWidth) * dstHeight * 4);
    BilinearScaler kept;
    kept.Scale(from.data(), srcWidth * 4, srcWidth, srcHeight, to.data(), dstWidth * 4, dstWidth, dstHeight);
    allocation_counter::Window allocations;
    for (auto _ : state) {
        if (scaler == Scaler::Library)
            libyuv::ARGBScale(from.data(), srcWidth * 4, srcWidth, srcHeight, to.data(), dstWidth * 4, dstWidth,
                              dstHeight, libyuv::kFilterBilinear);
        else
            kept.Scale(from.data(), srcWidth * 4, srcWidth, srcHeight, to.data(), dstWidth * 4, dstWidth, dstHeight);
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
}

BENCHMARK_CAPTURE(Streaming, vmr9_raster, Path::Raster)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(UiPaint, vmr9_raster, Path::Raster)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Streaming, vmr7_x11shm, Path::X11Shm)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(UiPaint, vmr7_x11shm, Path::X11Shm)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Streaming, evr_opengl, Path::OpenGl)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(UiPaint, evr_opengl, Path::OpenGl)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Streaming, vmr9_raster_1080p, Path::Raster, kHdWidth, kHdHeight)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Streaming, vmr7_x11shm_1080p, Path::X11Shm, kHdWidth, kHdHeight)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

BENCHMARK_CAPTURE(BilinearScale, library_up, Scaler::Library, kFrameWidth, kFrameHeight, 900, 720)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BilinearScale, kept_rows_up, Scaler::KeptRows, kFrameWidth, kFrameHeight, 900, 720)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BilinearScale, library_down, Scaler::Library, kHdWidth, kHdHeight, kWindowWidth, kWindowHeight)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BilinearScale, kept_rows_down, Scaler::KeptRows, kHdWidth, kHdHeight, kWindowWidth, kWindowHeight)
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
