// The common video renderer filter: presentation on the graph clock and picture placement.
#include "platform/media/render/VideoRenderer.h"

#include <QApplication>
#include <QThread>

#include "platform/media/render/VideoRendererInputPin.h"
#include "platform/media/render/VideoWindow.h"

namespace {
constexpr int kOwnWindowWidth = 640;
constexpr int kOwnWindowHeight = 480;

// The cast comes first because it also rules out a null instance before thread() is called on it.
bool OnUiThread()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Inverted rectangles count as empty too.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
} // namespace

VideoRenderer::VideoRenderer(LPCWSTR name, REFCLSID clsid, std::unique_ptr<VideoSurface> surface, WindowPolicy policy)
    : CBaseFilter(name, &m_csFilter, clsid), m_surface(std::move(surface)), m_policy(policy)
{
    HRESULT hr = S_OK;
    m_pin = std::make_unique<VideoRendererInputPin>(this, &m_csFilter, &hr);
}

VideoRenderer::~VideoRenderer()
{
    // The pin goes first (it counts on this filter); then the surface takes its child widget
    // with it, and last the own window.
    m_pin.reset();
    m_surface.reset();
    m_ownWindow.reset();
}

HRESULT VideoRenderer::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    return QueryAddedInterface<IVideoOverlay>(this, iid, object) ? S_OK : CBaseFilter::QueryInterface(iid, object);
}

HRESULT VideoRenderer::SetOverlayText(const QString& text)
{
    // Refused rather than forwarded to the UI thread, so a caller elsewhere has to do the
    // forwarding itself.
    if (!OnUiThread())
        return VFW_E_WRONG_STATE;
    m_surface->SetOverlayText(text);
    return S_OK;
}

HRESULT VideoRenderer::GetRendererStatistics(RendererStatistics* statistics)
{
    if (!statistics)
        return E_POINTER;
    // The four counts are read one after another while frames may still flow, so they need not add
    // up to one instant.
    statistics->framesReceived = m_samplesReceived.load();
    statistics->framesShown = static_cast<std::uint64_t>(m_surface->FramesShown());
    statistics->framesDropped = m_surface->FramesDropped();
    statistics->framesLate = m_scheduler.LateSamples();
    return S_OK;
}

CBasePin* VideoRenderer::GetPin(int n) { return n == 0 ? m_pin.get() : nullptr; }

HRESULT VideoRenderer::Stop()
{
    // Wake a sample waiting for its time before taking the state lock.
    m_scheduler.Stop();
    return CBaseFilter::Stop();
}

HRESULT VideoRenderer::Pause()
{
    const HRESULT hr = CBaseFilter::Pause();
    // The base filter goes first and the scheduler follows only if the state really changed; Stop
    // has the opposite order because it must release a waiting thread.
    if (SUCCEEDED(hr))
        m_scheduler.Pause();
    return hr;
}

HRESULT VideoRenderer::Run(REFERENCE_TIME start)
{
    const HRESULT hr = CBaseFilter::Run(start);
    // By the graph's convention a sample is due at start plus its own time: with start 50,000,000
    // and a stamp of 10,000,000 it is due at clock time 60,000,000.
    if (SUCCEEDED(hr))
        m_scheduler.Run(Clock().get(), start);
    return hr;
}

void VideoRenderer::OnFormat(const VideoFormat& format)
{
    {
        // The lock covers just the copy and is released before the surface is called, so the
        // surface's own locking never nests inside it.
        MutexLock lock(m_formatLock);
        m_format = format;
    }
    m_surface->SetFormat(format);
    // A connection made on another thread opens no window, since widgets belong to the UI thread.
    if (m_policy == WindowPolicy::OwnWhenNone && !m_window && OnUiThread())
        OpenOwnWindow();
}

HRESULT VideoRenderer::OnSample(IMediaSample* sample)
{
    // Runs on the streaming thread: wait for the time, then only hand the frame on.
    m_samplesReceived.fetch_add(1);
    AM_MEDIA_TYPE* raw = nullptr;
    // Compared with S_OK, not tested with SUCCEEDED: an unchanged type is reported as S_FALSE,
    // which also counts as success.
    const bool formatChanged = sample->GetMediaType(&raw) == S_OK && raw;
    // Takes ownership of the raw type, so it is freed on each way out of this block, the early
    // return included.
    if (const MediaTypePtr changed(raw); formatChanged) {
        VideoFormat format;
        if (!VideoFormat::FromMediaType(*changed, &format))
            return VFW_E_TYPE_NOT_ACCEPTED;
        {
            MutexLock lock(m_formatLock);
            m_format = format;
        }
        // Has to come before Deliver below, which passes bytes without saying what layout they
        // have.
        m_surface->SetFormat(format);
    }
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    const HRESULT timed = sample->GetTime(&start, &stop);
    const bool hasTime = SUCCEEDED(timed);
    // Blocks the streaming thread with m_formatLock free, so NativeSize stays usable meanwhile. A
    // sample without times passes null pointers, which keeps it apart from one stamped 0.
    if (m_scheduler.WaitForTime(hasTime ? &start : nullptr, hasTime ? &stop : nullptr) ==
        PresentationScheduler::Decision::Drop)
        return S_FALSE;
    BYTE* data = nullptr;
    // A sample without data is skipped but reported as S_OK, so the stream goes on.
    if (FAILED(sample->GetPointer(&data)) || !data)
        return S_OK;
    const LONG length = sample->GetActualDataLength();
    // Tested while still signed, because a negative length would become huge in the cast.
    if (length > 0)
        m_surface->Deliver(data, static_cast<std::size_t>(length));
    return S_OK;
}

void VideoRenderer::OnEndOfStream()
{
    // While paused or stopped no completion event goes out from here.
    if (State() == State_Running)
        NotifyEvent(EC_COMPLETE, S_OK, 0);
}

HRESULT VideoRenderer::AttachWindow(HWND window)
{
    if (!OnUiThread())
        return VFW_E_WRONG_STATE;
    // A QPointer, so it turns null by itself if the window is destroyed later.
    m_window = window;
    if (!window) {
        m_surface->Detach();
        return S_OK;
    }
    m_ownWindow.reset();
    // Until SetPosition has given a destination, each attached window is filled: one of 800 x 600
    // gives {0, 0, 800, 600}. A destination set explicitly survives a change of window.
    if (!m_destinationSet)
        m_destination = RECT{0, 0, window->width(), window->height()};
    const HRESULT hr = m_surface->Attach(window, m_destination);
    if (FAILED(hr))
        m_window = nullptr;
    // Harmless after a failed attach that left no widget, as ApplyPlacement then returns at once.
    ApplyPlacement();
    return hr;
}

HRESULT VideoRenderer::SetPosition(const RECT* source, const RECT* destination)
{
    if (!source && !destination)
        return E_POINTER;
    // Only an inverted destination is refused; one of zero width or height passes, unlike an empty
    // source. Checked before the source is stored, so a refused call changes nothing.
    if (destination && (destination->right < destination->left || destination->bottom < destination->top))
        return E_INVALIDARG;
    if (source) {
        const SIZE native = NativeSize();
        // Before a connection the native size is 0 and the upper bounds go unchecked. With 640 x
        // 480 video, a right edge of 640 passes and 641 fails.
        if (IsEmpty(*source) || source->left < 0 || source->top < 0 ||
            (native.cx > 0 && (source->right > native.cx || source->bottom > native.cy)))
            return E_INVALIDARG;
        m_source = *source;
        m_sourceSet = true;
    }
    if (destination) {
        m_destination = *destination;
        m_destinationSet = true;
    }
    ApplyPlacement();
    return S_OK;
}

HRESULT VideoRenderer::GetPosition(RECT* source, RECT* destination)
{
    if (!source && !destination)
        return E_POINTER;
    if (source) {
        const SIZE native = NativeSize();
        *source = m_sourceSet ? m_source : RECT{0, 0, native.cx, native.cy};
    }
    if (destination)
        *destination = m_destination;
    return S_OK;
}

void VideoRenderer::SetKeepAspect(bool keep)
{
    m_keepAspect = keep;
    ApplyPlacement();
}

SIZE VideoRenderer::NativeSize() const
{
    // The streaming thread may replace the format, so both sides are copied under one lock and
    // belong to the same format.
    MutexLock lock(m_formatLock);
    return SIZE{m_format.width, m_format.height};
}

HRESULT VideoRenderer::Repaint()
{
    if (!m_surface->Widget())
        return VFW_E_WRONG_STATE;
    m_surface->Repaint();
    return S_OK;
}

bool VideoRenderer::IsInputConnected() const { return m_pin->IsConnected(); }

QWidget* VideoRenderer::OwnWindow() const { return m_ownWindow.get(); }

void VideoRenderer::OpenOwnWindow()
{
    // A later format change keeps the window already open.
    if (m_ownWindow)
        return;
    // Whatever size the window reports becomes the destination. m_destinationSet stays false, so a
    // window given later starts from its own size.
    m_ownWindow = std::make_unique<VideoWindow>([this](int width, int height) {
        m_destination = RECT{0, 0, width, height};
        ApplyPlacement();
    });
    const SIZE native = NativeSize();
    m_ownWindow->resize(native.cx > 0 ? native.cx : kOwnWindowWidth, native.cy > 0 ? native.cy : kOwnWindowHeight);
    // Read back rather than reusing the numbers above, because Qt holds a resize within the
    // widget's minimum and maximum size.
    m_destination = RECT{0, 0, m_ownWindow->width(), m_ownWindow->height()};
    // On failure the window goes before it was ever shown, and the next OnFormat may try again.
    if (FAILED(m_surface->Attach(m_ownWindow.get(), m_destination))) {
        m_ownWindow.reset();
        return;
    }
    ApplyPlacement();
    // Shown last, so that the picture already has its place when the window appears.
    m_ownWindow->show();
}

void VideoRenderer::ApplyPlacement()
{
    // Nothing is lost without a widget: the values stay in the members and are applied after the
    // next attach.
    if (!m_surface->Widget())
        return;
    // An unset source goes on as an empty rectangle instead of the native size, so it does not go
    // stale when the format changes.
    m_surface->SetPlacement(m_sourceSet ? m_source : RECT{}, m_destination, m_keepAspect);
}
