// What every drawing path's child widget shares: its surface proxy and its size reports.
#pragma once

#include <memory>

#include <QWidget>

#include "platform/media/render/SurfaceProxy.h"

class VideoSurface;

// Hands out the proxy through which frames reach the widget, invalidates it when the widget goes
// so no late frame reaches it, and tells the surface each new size. UI thread only.
class SurfaceWidget : public QWidget {
    Q_OBJECT
public:
    SurfaceWidget(VideoSurface* surface, QWidget* parent);
    ~SurfaceWidget() override;

    std::shared_ptr<SurfaceProxy> Proxy() const { return m_proxy; }
    // A new frame came: the proxy calls this on the UI thread, looked up by name.
    Q_INVOKABLE virtual void OnFrameReady() = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // After the surface has heard of a new size: lays out what the widget holds.
    virtual void Resized() {}

private:
    VideoSurface* m_videoSurface;
    std::shared_ptr<SurfaceProxy> m_proxy;
};
