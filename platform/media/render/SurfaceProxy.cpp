// The cut-off proxy between streaming threads and a video widget.
#include "platform/media/render/SurfaceProxy.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaMethod>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstddef>
#include <new>

namespace {
// The notification a streaming thread posts for each frame the UI thread is to show. Qt deletes a
// posted event once delivered, so each would be a heap allocation on the streaming thread; their
// memory comes from a few blocks instead, handed back by that delete. Posts coalesce until the
// widget paints, so few are in flight at once; the heap serves only when every block is.
class FrameReadyEvent final : public QEvent {
public:
    FrameReadyEvent() : QEvent(Kind()) {}

    static Type Kind()
    {
        static const auto kind = static_cast<Type>(registerEventType());
        return kind;
    }

    static void* operator new(std::size_t bytes)
    {
        if (bytes <= sizeof(Block))
            for (std::size_t i = 0; i < kBlocks; ++i)
                if (!s_taken[i].exchange(true, std::memory_order_acquire))
                    return &s_blocks[i];
        return ::operator new(bytes);
    }

    static void operator delete(void* block) noexcept
    {
        const auto* first = static_cast<const void*>(s_blocks.data());
        const auto* end = static_cast<const void*>(s_blocks.data() + kBlocks);
        if (block >= first && block < end) {
            const auto i = static_cast<std::size_t>(static_cast<Block*>(block) - s_blocks.data());
            s_taken[i].store(false, std::memory_order_release);
            return;
        }
        ::operator delete(block);
    }

private:
    struct Block {
        alignas(QEvent) std::byte bytes[sizeof(QEvent)];
    };
    static constexpr std::size_t kBlocks = 16;
    static inline std::array<Block, kBlocks> s_blocks{};
    static inline std::array<std::atomic<bool>, kBlocks> s_taken{};
};
static_assert(sizeof(FrameReadyEvent) == sizeof(QEvent));

// Lives on the UI thread as the widget's child: calls the widget's OnFrameReady slot for each
// notification, through the method looked up once (a look-up by name would allocate).
class FrameReadyRelay final : public QObject {
public:
    explicit FrameReadyRelay(QWidget* widget)
        : QObject(widget), m_widget(widget),
          m_slot(widget->metaObject()->method(widget->metaObject()->indexOfMethod("OnFrameReady()")))
    {
    }

    bool event(QEvent* event) override
    {
        if (event->type() != FrameReadyEvent::Kind())
            return QObject::event(event);
        m_slot.invoke(m_widget, Qt::DirectConnection);
        return true;
    }

private:
    QWidget* m_widget;
    QMetaMethod m_slot;
};
} // namespace

SurfaceProxy::SurfaceProxy(QWidget* widget) : m_relay(widget ? new FrameReadyRelay(widget) : nullptr) // owned by widget
{
}

bool SurfaceProxy::RequestUpdate()
{
    MutexLock lock(m_lock);
    if (!m_relay)
        return false;
    if (!m_updateQueued.exchange(true))
        QCoreApplication::postEvent(m_relay, new FrameReadyEvent);
    return true;
}

void SurfaceProxy::UpdateDone() { m_updateQueued.store(false); }

void SurfaceProxy::Invalidate()
{
    MutexLock lock(m_lock);
    m_relay = nullptr;
}

bool SurfaceProxy::IsAlive() const
{
    MutexLock lock(m_lock);
    return m_relay != nullptr;
}
