// Carries the driver's control changes from a watch's thread to the UI thread.
#include "platform/media/devices/ControlChangeRelay.h"

#include <utility>

ControlChangeRelay::ControlChangeRelay(std::function<void(const ControlChange& change)> deliver)
    : m_deliver(std::move(deliver))
{
}

void ControlChangeRelay::Post(const ControlChange& change)
{
    bool first = false;
    {
        MutexLock lock(m_lock);
        first = m_queued.empty();
        m_queued.push_back(change);
    }
    // One call takes every change queued until it runs.
    if (first)
        QMetaObject::invokeMethod(this, "DeliverQueued", Qt::QueuedConnection);
}

void ControlChangeRelay::DeliverQueued()
{
    std::vector<ControlChange> changes;
    {
        MutexLock lock(m_lock);
        changes.swap(m_queued);
    }
    for (const ControlChange& change : changes)
        m_deliver(change);
}
