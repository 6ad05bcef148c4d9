// The renderer tests' harness.
#include "tests/platform/media/render_display/RendererHarness.h"

#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/render/RendererClasses.h"
#include "tests/fakes/FilterHarness.h"
#include "tests/support/TestEnvironment.h"

// Puts one windowless renderer into a grey top-level window, joins a push source to it without a
// graph, and lets a test run, feed and photograph the pair. The constructor goes from window to
// filter to configuration to connection and stops at the first failure, leaving its text in the
// error string, so a test has to look at Error() before it uses the rest. Frames travel from the
// source straight into the renderer and are counted by its surface once drawn. The destructor
// stops and disconnects both filters before it lets go of the interfaces.
std::string KindName(RendererKind kind)
{
    switch (kind) {
    case RendererKind::Enhanced:
        return "evr";
    case RendererKind::Mixing9:
        return "vmr9";
    case RendererKind::Mixing7:
        return "vmr7";
    }
    return "unknown";
}

CLSID ClassOf(RendererKind kind)
{
    switch (kind) {
    case RendererKind::Enhanced:
        return CLSID_EnhancedVideoRenderer;
    case RendererKind::Mixing9:
        return CLSID_VideoMixingRenderer9;
    case RendererKind::Mixing7:
        return CLSID_VideoMixingRenderer;
    }
    return GUID_NULL;
}

MediaType VideoTypeOf(const VideoFormat& format)
{
    // YUY2 takes 16 bits a pixel and the planar layouts 12. A fourcc that is neither YUY2 nor YV12
    // is offered as I420.
    const bool packed = format.fourcc == FOURCC_YUY2;
    const GUID subtype = packed                         ? MEDIASUBTYPE_YUY2
                         : format.fourcc == FOURCC_YV12 ? MEDIASUBTYPE_YV12
                                                        : MEDIASUBTYPE_I420;
    return MediaType::Video(subtype, format.fourcc, packed ? 16 : 12, format.width, format.height, 400000);
}

RendererHarness::RendererHarness(RendererKind kind, const VideoFormat& format, int width, int height)
    : m_kind(kind), m_format(format), m_window(std::make_unique<QWidget>())
{
    // The classes must be registered before CoCreateInstance below can find them by CLSID.
    RegisterRendererClasses();
    m_window->resize(width, height);
    // Grey, not black, so that the bands the renderer paints can be told from the window.
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
    m_window->show();
    // Showing a window is asynchronous under X, so events are handled until it is exposed, for 5
    // seconds at most.
    test_env::PumpUntil(
        [&] { return m_window->isVisible() && m_window->windowHandle() && m_window->windowHandle()->isExposed(); },
        5000);

    HRESULT hr = CoCreateInstance(ClassOf(kind), nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, m_filter.put_void());
    if (FAILED(hr)) {
        m_error = "creating the renderer failed";
        return;
    }
    // In each branch a step runs only while hr is still a success, so the one check after the
    // branches covers them all and exactly one control interface is left set.
    if (kind == RendererKind::Enhanced) {
        ComPtr<IMFGetService> service;
        hr = m_filter.As(service);
        if (SUCCEEDED(hr))
            hr = service->GetService(MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, m_evr.put_void());
        if (SUCCEEDED(hr))
            hr = m_evr->SetVideoWindow(m_window.get());
        if (SUCCEEDED(hr))
            hr = m_evr->SetAspectRatioMode(MFVideoARMode_PreservePicture);
    } else if (kind == RendererKind::Mixing9) {
        ComPtr<IVMRFilterConfig9> config;
        hr = m_filter.As(config);
        // The mode comes before the request for the windowless control, which belongs to that
        // mode.
        if (SUCCEEDED(hr))
            hr = config->SetRenderingMode(VMR9Mode_Windowless);
        if (SUCCEEDED(hr))
            hr = m_filter.As(m_vmr9);
        if (SUCCEEDED(hr))
            hr = m_vmr9->SetVideoClippingWindow(m_window.get());
        if (SUCCEEDED(hr))
            hr = m_vmr9->SetAspectRatioMode(VMR9ARMode_LetterBox);
    } else {
        ComPtr<IVMRFilterConfig> config;
        hr = m_filter.As(config);
        if (SUCCEEDED(hr))
            hr = config->SetRenderingMode(VMRMode_Windowless);
        if (SUCCEEDED(hr))
            hr = m_filter.As(m_vmr7);
        if (SUCCEEDED(hr))
            hr = m_vmr7->SetVideoClippingWindow(m_window.get());
        if (SUCCEEDED(hr))
            hr = m_vmr7->SetAspectRatioMode(VMR_ARMODE_LETTER_BOX);
    }
    if (FAILED(hr)) {
        m_error = "configuring the renderer failed";
        return;
    }
    m_source = MakeCom<TestPushSource>(VideoTypeOf(format));
    if (FAILED(m_source->ConnectTo(m_filter.get())))
        m_error = "connecting the test source failed";
}

RendererHarness::~RendererHarness()
{
    // Both are set only if the configuration went through. The filters stop first because
    // DirectShow pins refuse to disconnect while running, and each end is disconnected by itself
    // since Disconnect clears one side.
    if (m_source && m_filter) {
        Stop();
        m_source->OutputPin()->Disconnect();
        ComPtr<IEnumPins> pins;
        ComPtr<IPin> input;
        ULONG fetched = 0;
        // Next can succeed with S_FALSE and no pin, hence the comparison with S_OK.
        if (SUCCEEDED(m_filter->EnumPins(pins.put())) && pins->Next(1, input.put(), &fetched) == S_OK)
            input->Disconnect();
    }
    // The widget is destroyed after this body, so the harness drops the renderer while its window
    // still exists.
    m_evr = nullptr;
    m_vmr9 = nullptr;
    m_vmr7 = nullptr;
    m_filter = nullptr;
    m_source = nullptr;
}

// An unchecked cast: it relies on the registered classes being VideoRenderers and on the filter
// having been created.
VideoRenderer& RendererHarness::Renderer() { return *static_cast<VideoRenderer*>(m_filter.get()); }

HRESULT RendererHarness::SetDestination(const RECT& dest)
{
    // The null source rectangle stands for the whole picture. The last line is reached with the
    // VMR-7 control set, provided the constructor succeeded.
    if (m_evr)
        return m_evr->SetVideoPosition(nullptr, &dest);
    if (m_vmr9)
        return m_vmr9->SetVideoPosition(nullptr, &dest);
    return m_vmr7->SetVideoPosition(nullptr, &dest);
}

HRESULT RendererHarness::Run() { return RunFilters({m_filter.get(), m_source.get()}); }

HRESULT RendererHarness::Stop()
{
    // The renderer goes first, so that a sample held in it is let go before the source stops.
    m_filter->Stop();
    return m_source->Stop();
}

HRESULT RendererHarness::Send(const std::vector<BYTE>& frame, std::optional<REFERENCE_TIME> start)
{
    return m_source->Push(frame, start);
}

bool RendererHarness::StreamAndWait(int frames)
{
    // Taken before the thread starts, so a frame drawn early still counts as new.
    const int before = Renderer().Surface().FramesShown();
    const std::vector<BYTE> frame = colour_bars::Make(m_format);
    HRESULT status = S_OK;
    // Frames come from a streaming thread, as in a running graph.
    std::thread streaming([&] {
        for (int i = 0; i < frames && SUCCEEDED(status); ++i)
            status = m_source->Push(frame);
    });
    // The join makes status readable without a lock. This thread handles no events meanwhile, so
    // its painting waits for the pump below.
    streaming.join();
    if (FAILED(status))
        return false;
    // One new drawing is enough, since several frames may end up in one paint.
    return test_env::PumpUntil([&] { return Renderer().Surface().FramesShown() > before; }, 5000);
}

QImage RendererHarness::Screenshot(const std::string& name)
{
    // On top of any window another test left, drawn again, and the paint at the server.
    m_window->raise();
    Renderer().Surface().Repaint();
    m_window->repaint();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QScreen* screen = m_window->screen();
    // The grab reads the screen, where a window on top would hide this one; hence the raise above.
    const QImage shot = screen->grabWindow(m_window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QStringLiteral("/tmp/vidmo-shots"));
    shot.save(QStringLiteral("/tmp/vidmo-shots/%1.png").arg(QString::fromStdString(name)));
    return shot;
}
