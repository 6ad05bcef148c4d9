// The X11 drawing path: software-converted frames in shared-memory images for the X server.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/media/render/SoftwareScaler.h"
#include "platform/media/render/VideoSurface.h"

struct xcb_connection_t;
using xcb_window_t = std::uint32_t;

// Holds its own connection to the application's X server and three shared-memory segments
// (the mailbox's slots). The streaming thread converts into a segment; the UI thread puts it
// into the window and waits for the server to have read it before the segment is reused.
class X11ShmVideoSurface : public VideoSurface {
public:
    // A surface on the application's X display; null when the display is not X11, the server
    // lacks MIT-SHM or its screen is not 24-bit true colour.
    static std::unique_ptr<X11ShmVideoSurface> Create();
    ~X11ShmVideoSurface() override;

    // UI thread: puts the picture (black around it) into the widget's native window.
    void Paint(QWidget* widget);

protected:
    MadeWidget CreateWidget(QWidget* parent) override;
    bool FillSlot(int slot, const Layout& layout, const BYTE* data, std::size_t length) override;

private:
    struct Segment {
        std::uint32_t seg = 0; // the server's name for it, 0 when not attached
        int shmid = -1;
        BYTE* data = nullptr;
        int width = 0;
        int height = 0;
        std::size_t bytes = 0;
    };

    X11ShmVideoSurface(xcb_connection_t* connection, std::uint32_t root, std::uint8_t depth);
    bool Reserve(Segment& segment, int width, int height);
    // Blends the overlay band over the picture's pixels under it into the band's own segment
    // and puts that over the picture; the picture's segment is left as the stream wrote it.
    void PutOverlay(xcb_window_t window, const Segment& picture, const RECT& placed);
    void Free(Segment& segment);

    xcb_connection_t* m_connection;
    std::uint32_t m_root;
    std::uint8_t m_depth;
    std::uint32_t m_gc = 0;
    std::array<Segment, FrameMailbox::kSlots> m_segments;
    Segment m_band; // UI thread only
    SoftwareScaler m_scaler;
};
