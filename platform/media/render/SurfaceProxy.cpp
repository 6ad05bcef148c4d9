// The cut-off proxy between streaming threads and a video widget.
#include "platform/media/render/SurfaceProxy.h"

#include <QMetaObject>
#include <QWidget>

SurfaceProxy::SurfaceProxy(QWidget* widget) : m_widget(widget) {}

bool SurfaceProxy::RequestUpdate()
{
    MutexLock lock(m_lock);
    if (!m_widget)
        return false;
    if (!m_updateQueued.exchange(true))
        QMetaObject::invokeMethod(m_widget, "OnFrameReady", Qt::QueuedConnection);
    return true;
}

void SurfaceProxy::UpdateDone() { m_updateQueued.store(false); }

void SurfaceProxy::Invalidate()
{
    MutexLock lock(m_lock);
    m_widget = nullptr;
}

bool SurfaceProxy::IsAlive() const
{
    MutexLock lock(m_lock);
    return m_widget != nullptr;
}
