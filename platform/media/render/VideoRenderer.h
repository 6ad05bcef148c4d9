// The filter under every video renderer: input pin, presentation clock, picture placement.
#pragma once

#include <memory>

#include <QPointer>

#include "platform/base/Mutex.h"
#include "platform/media/graph/BaseFilter.h"
#include "platform/media/render/PresentationScheduler.h"
#include "platform/media/render/VideoOverlay.h"
#include "platform/media/render/VideoSurface.h"

class VideoRendererInputPin;
class VideoWindow;

// Samples wait for their time on the streaming thread and go to the drawing surface. The
// window calls (attach, position, aspect ratio, repaint) run on the UI thread.
class VideoRenderer : public CBaseFilter, public IVideoOverlay {
public:
    // What the renderer does without a window given to it.
    enum class WindowPolicy {
        // Draws only into a window it is given; frames before that are dropped.
        GivenOnly,
        // Opens a top-level window of its own at connection when none was given.
        OwnWhenNone,
    };

    VideoRenderer(LPCWSTR name, REFCLSID clsid, std::unique_ptr<VideoSurface> surface, WindowPolicy policy);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }

    // IVideoOverlay: the band goes to the drawing surface; the counts are the pin's, the
    // scheduler's and the surface's.
    HRESULT SetOverlayText(const QString& text) override;
    HRESULT GetRendererStatistics(RendererStatistics* statistics) override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;

    // From the pin.
    void OnFormat(const VideoFormat& format) EXCLUDES(m_formatLock);
    HRESULT OnSample(IMediaSample* sample) EXCLUDES(m_formatLock);
    void OnEndOfStream();
    PresentationScheduler& Scheduler() { return m_scheduler; }

    // Window control, UI thread. The surface makes its child widget inside window (null:
    // the child goes).
    HRESULT AttachWindow(HWND window);
    HWND AttachedWindow() const { return m_window.data(); }
    // Null source: the whole frame; null destination keeps the current one. The destination
    // is in the window's client coordinates.
    HRESULT SetPosition(const RECT* source, const RECT* destination);
    HRESULT GetPosition(RECT* source, RECT* destination);
    void SetKeepAspect(bool keep);
    bool KeepAspect() const { return m_keepAspect; }
    // Size of the connected video (zeroes before a connection).
    SIZE NativeSize() const EXCLUDES(m_formatLock);
    HRESULT Repaint();
    void SetWindowPolicy(WindowPolicy policy) { m_policy = policy; }
    bool IsInputConnected() const;

    // The drawing surface (for tests and benchmarks that watch the picture).
    VideoSurface& Surface() { return *m_surface; }
    // The top-level window of its own, or null.
    QWidget* OwnWindow() const;

protected:
    ~VideoRenderer() override;

private:
    void OpenOwnWindow();
    void ApplyPlacement();

    CCritSec m_csFilter;
    std::unique_ptr<VideoSurface> m_surface;
    std::unique_ptr<VideoRendererInputPin> m_pin;
    PresentationScheduler m_scheduler;
    WindowPolicy m_policy;

    // UI thread state.
    QPointer<QWidget> m_window;
    std::unique_ptr<VideoWindow> m_ownWindow;
    RECT m_source{};
    RECT m_destination{};
    bool m_destinationSet = false;
    bool m_sourceSet = false;
    bool m_keepAspect = true;
    // Set at connection, or on the streaming thread when a sample brings a new type.
    mutable Mutex m_formatLock;
    VideoFormat m_format GUARDED_BY(m_formatLock);
    std::atomic<std::uint64_t> m_samplesReceived{0};
};
