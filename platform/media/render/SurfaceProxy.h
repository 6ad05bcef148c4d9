// The streaming side's only way to reach a video widget, cut off when the widget goes.
#pragma once

#include <atomic>
#include <memory>

#include "platform/base/Mutex.h"

class QObject;
class QWidget;

// Shared by a surface and its widget. The widget calls Invalidate from its destructor, so a
// late frame finds no widget and is dropped; RequestUpdate holds the lock while it posts, so
// the widget cannot be destroyed half-way through a post.
class SurfaceProxy {
public:
    // UI thread, from the widget's constructor.
    explicit SurfaceProxy(QWidget* widget);

    // Any thread: queues a call of the widget's OnFrameReady slot, which repaints what a new
    // frame changes (requests coalesce until it paints).
    // False when the widget is gone.
    bool RequestUpdate() EXCLUDES(m_lock);
    // UI thread, from the widget's paint: the next frame may queue a repaint again.
    void UpdateDone();
    // UI thread, from the widget's destructor.
    void Invalidate() EXCLUDES(m_lock);
    bool IsAlive() const EXCLUDES(m_lock);

private:
    mutable Mutex m_lock;
    // A child of the widget that receives the posted notifications and calls the slot; null
    // once the widget is gone.
    QObject* m_relay GUARDED_BY(m_lock);
    std::atomic<bool> m_updateQueued{false};
};
