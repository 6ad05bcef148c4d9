// Carries the driver's control changes from a watch's thread to the UI thread.
#pragma once

#include <QObject>

#include <functional>
#include <vector>

#include "platform/base/Mutex.h"
#include "platform/media/devices/DeviceControls.h"

// A change is queued under the relay's own lock, and the UI thread is asked, through a queued
// call of a named slot, to take what is queued. Nothing of ours crosses the threads but the
// queue the lock guards, so the hand-over is as plain to a race checker as it is safe.
class ControlChangeRelay final : public QObject {
    Q_OBJECT
public:
    // deliver runs on the thread this relay lives on, once per change, in order.
    explicit ControlChangeRelay(std::function<void(const ControlChange& change)> deliver);

    // Any thread. Changes still queued when the relay goes are dropped with it.
    void Post(const ControlChange& change) EXCLUDES(m_lock);

private slots:
    void DeliverQueued() EXCLUDES(m_lock);

private:
    std::function<void(const ControlChange& change)> m_deliver;
    Mutex m_lock;
    std::vector<ControlChange> m_queued GUARDED_BY(m_lock);
};
