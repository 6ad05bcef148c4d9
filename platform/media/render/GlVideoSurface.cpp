// The OpenGL drawing path's frame slots.
#include "platform/media/render/GlVideoSurface.h"

#include <cstring>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include "platform/media/render/GlVideoWidget.h"

bool GlVideoSurface::IsSupported()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.isEmpty() || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    // The platform name doesn't prove that OpenGL works, so a trial context is created and dropped
    // on return.
    QOpenGLContext context;
    return context.create();
}

const GlVideoSurface::Slot* GlVideoSurface::ShownSlot() const
{
    const int slot = m_mailbox.ConsumerSlot();
    // Points into m_slots, so the frame behind it holds until the consumer takes another one and
    // this slot goes back into circulation.
    return slot < 0 ? nullptr : &m_slots[static_cast<std::size_t>(slot)];
}

VideoSurface::MadeWidget GlVideoSurface::CreateWidget(QWidget* parent)
{
    auto* widget = new GlVideoWidget(this, parent); // owned by parent
    return MadeWidget{widget, widget->Proxy()};
}

bool GlVideoSurface::FillSlot(int slot, const Layout& layout, const BYTE* data, std::size_t length)
{
    // No lock is held during the copy; the slot must be the producer's own, not yet published.
    Slot& target = m_slots[static_cast<std::size_t>(slot)];
    const std::size_t bytes = layout.format.FrameBytes();
    if (length < bytes)
        return false;
    // Capacity stays once reached, so a steady stream copies without allocating.
    target.bytes.resize(bytes);
    std::memcpy(target.bytes.data(), data, bytes);
    // The format travels with its bytes, so the window can interpret the frame without relying on
    // the current layout.
    target.format = layout.format;
    return true;
}
