// The child widget's placement and the frame hand-over shared by every drawing path.
#include "platform/media/render/VideoSurface.h"

#include <QThread>

#include "platform/media/render/PictureFit.h"

// Carries frames from a streaming thread to a child widget owned by the UI thread. Deliver copies
// the layout and proxy under m_layoutLock, lets the path's FillSlot write into a mailbox slot,
// publishes it and asks the proxy for a repaint; the widget's paint then collects the frame
// through TakeFrame. Placement, format and size changes all end in UpdatePictureLocked, which
// derives the picture rectangles that both threads read.
VideoSurface::VideoSurface() = default;

VideoSurface::~VideoSurface()
{
    if (!m_widget)
        return;
    // A widget may only be destroyed in the thread it lives in; from another thread the deletion
    // is queued there.
    if (QThread::currentThread() == m_widget->thread())
        delete m_widget.data();
    else
        m_widget->deleteLater();
}

HRESULT VideoSurface::Attach(QWidget* parent, const RECT& dest)
{
    if (!parent)
        return E_POINTER;
    if (m_widget)
        delete m_widget.data();
    MadeWidget made = CreateWidget(parent);
    if (!made.widget || !made.proxy)
        return E_FAIL;
    m_widget = made.widget;
    RECT source;
    bool keepAspect;
    {
        MutexLock lock(m_layoutLock);
        m_proxy = std::move(made.proxy);
        source = m_layout.source;
        keepAspect = m_layout.keepAspect;
    }
    // SetPlacement takes m_layoutLock itself, so the block above has to end first. The earlier
    // source and aspect choice carry over to the new widget.
    SetPlacement(source, dest, keepAspect);
    m_widget->show();
    return S_OK;
}

void VideoSurface::Detach()
{
    {
        // The proxy goes before the widget, so a Deliver that starts from here on finds none and
        // counts its frame as dropped.
        MutexLock lock(m_layoutLock);
        m_proxy.reset();
    }
    delete m_widget.data();
    m_mailbox.Clear();
}

void VideoSurface::SetPlacement(const RECT& source, const RECT& dest, bool keepAspect)
{
    const LONG width = std::max<LONG>(0, dest.right - dest.left);
    const LONG height = std::max<LONG>(0, dest.bottom - dest.top);
    {
        MutexLock lock(m_layoutLock);
        if (m_widget)
            m_layout.ratio = m_widget->devicePixelRatioF();
        m_layout.keepAspect = keepAspect;
        if (source.right > source.left && source.bottom > source.top)
            m_layout.source = source;
        else
            m_layout.source = RECT{0, 0, m_layout.format.width, m_layout.format.height};
        m_layout.target = SIZE{width, height};
        UpdatePictureLocked();
    }
    if (m_widget) {
        // Done outside the lock, since resizing can send a resize event at once, and
        // OnWidgetResized takes the same lock.
        m_widget->setGeometry(dest.left, dest.top, width, height);
        m_widget->update();
    }
}

void VideoSurface::SetOverlayText(const QString& text)
{
    m_overlay.SetText(text, m_widget ? m_widget->devicePixelRatioF() : 1.0);
    Repaint();
}

void VideoSurface::Repaint()
{
    if (m_widget)
        m_widget->update();
}

void VideoSurface::SetFormat(const VideoFormat& format)
{
    MutexLock lock(m_layoutLock);
    const bool sameSize = format.width == m_layout.format.width && format.height == m_layout.format.height;
    m_layout.format = format;
    // A source rectangle chosen earlier survives a new format of the same size; with another size
    // it would no longer fit the frame.
    if (!sameSize || m_layout.source.right <= m_layout.source.left)
        m_layout.source = RECT{0, 0, format.width, format.height};
    UpdatePictureLocked();
    m_mailbox.Clear();
}

bool VideoSurface::Deliver(const BYTE* data, std::size_t length)
{
    // Working on copies keeps the conversion outside the lock, so the UI thread need not wait for
    // it.
    Layout layout;
    std::shared_ptr<SurfaceProxy> proxy;
    {
        MutexLock lock(m_layoutLock);
        layout = m_layout;
        proxy = m_proxy;
    }
    if (!proxy || !proxy->IsAlive() || !layout.format.IsValid() || length < layout.format.FrameBytes() ||
        !FillSlot(m_mailbox.ProducerSlot(), layout, data, length)) {
        m_framesDropped.fetch_add(1);
        return false;
    }
    if (m_mailbox.Publish())
        m_framesDropped.fetch_add(1);
    return proxy->RequestUpdate();
}

VideoSurface::Layout VideoSurface::CurrentLayout() const
{
    MutexLock lock(m_layoutLock);
    return m_layout;
}

void VideoSurface::OnWidgetResized(int width, int height, qreal ratio)
{
    MutexLock lock(m_layoutLock);
    m_layout.target = SIZE{width, height};
    m_layout.ratio = ratio > 0 ? ratio : 1.0;
    UpdatePictureLocked();
}

void VideoSurface::FollowRatio(QSize size, qreal ratio)
{
    if (ratio != CurrentLayout().ratio)
        OnWidgetResized(size.width(), size.height(), ratio);
}

bool VideoSurface::TakeFrame()
{
    std::shared_ptr<SurfaceProxy> proxy;
    {
        MutexLock lock(m_layoutLock);
        proxy = m_proxy;
    }
    if (proxy)
        proxy->UpdateDone();
    return m_mailbox.TakeLatest();
}

void VideoSurface::UpdatePictureLocked()
{
    const SIZE picture{m_layout.source.right - m_layout.source.left, m_layout.source.bottom - m_layout.source.top};
    const qreal ratio = m_layout.ratio;
    // The toolkit sizes a native window in device pixels by rounding, as here.
    m_layout.deviceTarget = SIZE{qRound(m_layout.target.cx * ratio), qRound(m_layout.target.cy * ratio)};
    m_layout.devicePicture = aspect_ratio::Place(
        picture, RECT{0, 0, m_layout.deviceTarget.cx, m_layout.deviceTarget.cy}, m_layout.keepAspect);
    const RECT& d = m_layout.devicePicture;
    // At ratio 1.5 a 333x200 widget is 500x300 device pixels. A picture from row 10 to 290 then
    // spans 6.67 to 193.33, widened to 6 to 194; the right edge, 333.33, widens to 334 and is cut
    // back to 333.
    const QRect covering = QRectF(d.left / ratio, d.top / ratio, (d.right - d.left) / ratio, (d.bottom - d.top) / ratio)
                               .toAlignedRect()
                               .intersected(QRect(0, 0, m_layout.target.cx, m_layout.target.cy));
    // QRect's right() and bottom() name the last pixel inside, while a RECT's edges lie just
    // outside, hence the added 1.
    m_layout.picture = covering.isEmpty()
                           ? RECT{0, 0, 0, 0}
                           : RECT{covering.left(), covering.top(), covering.right() + 1, covering.bottom() + 1};
}
