// What every drawing path shares: the child widget, its placement and the frame hand-over.
#pragma once

#include <atomic>
#include <memory>

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "platform/base/Mutex.h"
#include "platform/media/render/FrameMailbox.h"
#include "platform/media/render/OverlayBand.h"
#include "platform/media/render/SurfaceProxy.h"
#include "platform/media/render/VideoFormat.h"

// A placement rectangle (right and bottom edges outside it) as Qt's; empty when it is.
inline QRect ToQRect(const RECT& rect)
{
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// One drawing path. The UI thread attaches it to a window (the surface makes its own child
// widget there) and places the picture; a streaming thread delivers frames, which go through
// the mailbox and a queued repaint, never touching the widget.
class VideoSurface {
public:
    VideoSurface();
    virtual ~VideoSurface();
    VideoSurface(const VideoSurface&) = delete;
    VideoSurface& operator=(const VideoSurface&) = delete;

    // UI thread: makes the child widget inside parent, covering dest (parent's client
    // coordinates). Replaces an earlier child.
    HRESULT Attach(QWidget* parent, const RECT& dest) EXCLUDES(m_layoutLock);
    // UI thread: the child widget goes; frames are dropped until the next Attach.
    void Detach() EXCLUDES(m_layoutLock);
    // UI thread: the part of the frame shown (empty: all of it), where it goes, and whether
    // its shape is kept (black around it) or it is stretched.
    void SetPlacement(const RECT& source, const RECT& dest, bool keepAspect) EXCLUDES(m_layoutLock);
    // UI thread: draws the last frame again.
    void Repaint();
    // The child widget (null before Attach or once its window is gone). UI thread.
    QWidget* Widget() const { return m_widget.data(); }

    // Before streaming starts: the layout of the frames to come; frames shown so far go.
    void SetFormat(const VideoFormat& format) EXCLUDES(m_layoutLock);
    // Streaming thread: hands one frame on; false when it was dropped (no widget, short buffer).
    // YUY2 rows hold whole pixel pairs (an odd width's row ends with a padding pixel).
    bool Deliver(const BYTE* data, std::size_t length) EXCLUDES(m_layoutLock);

    // Frames the widget has drawn so far (for waiting on the picture).
    int FramesShown() const { return m_framesShown.load(); }
    // Frames handed to Deliver that never reached the screen: overtaken in the mailbox by a
    // newer one before the widget took them, or with no widget to go to.
    std::uint64_t FramesDropped() const { return m_framesDropped.load(); }

    // UI thread: the text band over the picture (empty: none); drawn again at once.
    void SetOverlayText(const QString& text);
    // UI thread: the band as the widget's paint draws it.
    const OverlayBand& Overlay() const { return m_overlay; }

    // The placement as the streaming side reads it. The picture is fitted in device pixels
    // (the widget's size times its device pixel ratio), where every path draws it.
    struct Layout {
        VideoFormat format;
        RECT source{};  // part of the frame, never empty once a format is set
        SIZE target{};  // the widget's size
        RECT picture{}; // where the picture goes inside the widget (covering devicePicture)
        bool keepAspect = true;
        qreal ratio = 1.0;    // device pixels per widget pixel
        SIZE deviceTarget{};  // the widget's size in device pixels
        RECT devicePicture{}; // where the picture goes, in device pixels
    };
    Layout CurrentLayout() const EXCLUDES(m_layoutLock);

    // UI thread, from the widget: its size or its device pixel ratio changed.
    void OnWidgetResized(int width, int height, qreal ratio) EXCLUDES(m_layoutLock);
    // UI thread, from the widget's paint: follows a device pixel ratio that changed on its own
    // (the window moved to another screen).
    void FollowRatio(QSize size, qreal ratio);
    // UI thread, from the widget's paint: takes the newest frame; true when there was one.
    bool TakeFrame() EXCLUDES(m_layoutLock);
    void CountShownFrame() { m_framesShown.fetch_add(1); }

protected:
    // A widget made by a path, with the proxy that the widget invalidates when destroyed.
    struct MadeWidget {
        QWidget* widget = nullptr;
        std::shared_ptr<SurfaceProxy> proxy;
    };
    // Makes this path's widget as a child of parent; no widget when it cannot draw there.
    virtual MadeWidget CreateWidget(QWidget* parent) = 0;
    // Streaming thread: writes the frame into the mailbox's producer slot; false to drop it.
    virtual bool FillSlot(int slot, const Layout& layout, const BYTE* data, std::size_t length) = 0;

    FrameMailbox m_mailbox;

private:
    void UpdatePictureLocked() REQUIRES(m_layoutLock);
    mutable Mutex m_layoutLock;
    Layout m_layout GUARDED_BY(m_layoutLock);
    QPointer<QWidget> m_widget;
    std::shared_ptr<SurfaceProxy> m_proxy;
    std::atomic<int> m_framesShown{0};
    std::atomic<std::uint64_t> m_framesDropped{0};
    OverlayBand m_overlay;
};
