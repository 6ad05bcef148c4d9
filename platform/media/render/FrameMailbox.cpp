// The three-slot "latest wins" hand-over.
#include "platform/media/render/FrameMailbox.h"

#include <utility>

// Passes frames on by swapping slot indices through m_pending, so the three stay distinct and
// producer and consumer never share a slot.
int FrameMailbox::ProducerSlot() const
{
    MutexLock lock(m_lock);
    return m_producer;
}

bool FrameMailbox::Publish()
{
    MutexLock lock(m_lock);
    std::swap(m_producer, m_pending);
    const bool overtook = m_fresh;
    m_fresh = true;
    return overtook;
}

bool FrameMailbox::TakeLatest()
{
    MutexLock lock(m_lock);
    if (!m_fresh)
        return false;
    std::swap(m_consumer, m_pending);
    m_fresh = false;
    m_shown = true;
    return true;
}

int FrameMailbox::ConsumerSlot() const
{
    MutexLock lock(m_lock);
    return m_shown ? m_consumer : -1;
}

void FrameMailbox::Clear()
{
    MutexLock lock(m_lock);
    // The indices stay where they are, so a producer midway through filling its slot still owns
    // it.
    m_fresh = false;
    m_shown = false;
}
