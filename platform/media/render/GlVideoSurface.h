// The OpenGL drawing path: frames uploaded as they come, converted and scaled by the GPU.
#pragma once

#include <array>
#include <vector>

#include "platform/media/render/VideoSurface.h"

// The streaming thread only copies the frame into a slot; the widget uploads it as textures
// and a fragment shader does the colour conversion while drawing the scaled picture.
class GlVideoSurface : public VideoSurface {
public:
    // True when the application's display can make OpenGL widgets (never on offscreen).
    static bool IsSupported();

    // A frame kept for the UI thread.
    struct Slot {
        VideoFormat format;
        std::vector<BYTE> bytes;
    };
    // UI thread, while painting: the frame shown, or null before the first one.
    const Slot* ShownSlot() const;

protected:
    MadeWidget CreateWidget(QWidget* parent) override;
    bool FillSlot(int slot, const Layout& layout, const BYTE* data, std::size_t length) override;

private:
    std::array<Slot, FrameMailbox::kSlots> m_slots;
};
