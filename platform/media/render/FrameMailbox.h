// A "latest wins" hand-over of frames from a streaming thread to the UI thread.
#pragma once

#include "platform/base/Mutex.h"

// Three slots whose storage the owner keeps: the producer fills its slot and publishes it,
// the consumer takes the newest published one. Only slot indices move, under a lock, so a
// hand-over allocates nothing and neither side waits for the other's work.
class FrameMailbox {
public:
    static constexpr int kSlots = 3;

    // The slot the producer may fill now; no other side touches it.
    int ProducerSlot() const EXCLUDES(m_lock);
    // Publishes the producer's slot, dropping an unread older frame; the producer gets another.
    // True when an unread frame was dropped so.
    bool Publish() EXCLUDES(m_lock);
    // Makes the newest published frame the consumer's slot; false when none came since.
    bool TakeLatest() EXCLUDES(m_lock);
    // The slot the consumer shows; -1 before the first frame or after Clear.
    int ConsumerSlot() const EXCLUDES(m_lock);
    // Forgets every frame (after a format change or a stop that blanks the picture).
    void Clear() EXCLUDES(m_lock);

private:
    mutable Mutex m_lock;
    int m_producer GUARDED_BY(m_lock) = 0;
    int m_pending GUARDED_BY(m_lock) = 1;
    int m_consumer GUARDED_BY(m_lock) = 2;
    bool m_fresh GUARDED_BY(m_lock) = false;
    bool m_shown GUARDED_BY(m_lock) = false;
};
