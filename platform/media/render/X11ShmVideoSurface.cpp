// Shared-memory images put into a native child window over the X server's MIT-SHM extension.
#include "platform/media/render/X11ShmVideoSurface.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>

#include <QGuiApplication>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "platform/media/render/PictureFit.h"
#include "platform/media/render/X11ShmVideoWidget.h"

namespace {
// The screen's 32-bit-per-pixel format for the given depth exists (true colour BGRX).
bool HasBgrx(const xcb_setup_t* setup, std::uint8_t depth)
{
    // Depth 24 only tells how many bits carry colour; a server may store such pixels in 3 or 4
    // bytes. The converter's rows and the blending here assume 4.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == depth && it.data->bits_per_pixel == 32)
            return true;
    }
    return false;
}
} // namespace

std::unique_ptr<X11ShmVideoSurface> X11ShmVideoSurface::Create()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect reports failure through the connection's error state, and even a failed
    // connection has to be released with xcb_disconnect.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // xcb_connect gives the screen only as an index, so the list is walked to it. If the list ends
    // first, rem is 0 and the check below refuses the display.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    xcb_shm_query_version_reply_t* version = xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection),
                                                                         nullptr);
    // rem and version are tested before screens.data is read; a null version reply means that the
    // query failed.
    const bool usable = screens.rem && version && screens.data->root_depth == 24 && HasBgrx(setup, 24);
    std::free(version);
    if (!usable) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // The surface takes over the connection here and closes it in its destructor.
    return std::unique_ptr<X11ShmVideoSurface>(
        new X11ShmVideoSurface(connection, screens.data->root, screens.data->root_depth));
}

X11ShmVideoSurface::X11ShmVideoSurface(xcb_connection_t* connection, std::uint32_t root, std::uint8_t depth)
    : m_connection(connection), m_root(root), m_depth(depth)
{
    m_gc = xcb_generate_id(m_connection);
    // The values must stand in the order of their mask bits, lowest first: foreground, then
    // graphics exposures.
    const std::uint32_t values[] = {0x000000u, 0u}; // black, no exposure events
    xcb_create_gc(m_connection, m_gc, m_root, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
}

X11ShmVideoSurface::~X11ShmVideoSurface()
{
    // Free sends detach requests, so the segments go while the connection is still open.
    for (Segment& segment : m_segments)
        Free(segment);
    Free(m_band);
    xcb_free_gc(m_connection, m_gc);
    xcb_flush(m_connection);
    xcb_disconnect(m_connection);
}

VideoSurface::MadeWidget X11ShmVideoSurface::CreateWidget(QWidget* parent)
{
    auto* widget = new X11ShmVideoWidget(this, parent); // owned by parent
    return MadeWidget{widget, widget->Proxy()};
}

bool X11ShmVideoSurface::Reserve(Segment& segment, int width, int height)
{
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // A segment is replaced only when it is too small. One made for 640x360 holds 921600 bytes and
    // also serves 480x360, which needs 691200; width and height then describe the current image
    // while bytes keeps the capacity.
    if (segment.seg && segment.bytes >= bytes) {
        segment.width = width;
        segment.height = height;
        return true;
    }
    Free(segment);
    const int shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmid < 0)
        return false;
    void* data = shmat(shmid, nullptr, 0);
    if (data == reinterpret_cast<void*>(-1)) {
        shmctl(shmid, IPC_RMID, nullptr);
        return false;
    }
    const std::uint32_t seg = xcb_generate_id(m_connection);
    // The checked request waits for the server's answer, so the removal mark below is set only
    // after the server has attached or refused. A server that cannot reach this memory, such as
    // one on another machine, is noticed here.
    xcb_generic_error_t* error = xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, seg, shmid, 0));
    // Marked for removal now: the segment goes once both sides have detached, even on a crash.
    shmctl(shmid, IPC_RMID, nullptr);
    // With the segment already marked for removal, dropping this process's mapping is enough to
    // release it.
    if (error) {
        std::free(error);
        shmdt(data);
        return false;
    }
    segment = Segment{seg, shmid, static_cast<BYTE*>(data), width, height, bytes};
    return true;
}

void X11ShmVideoSurface::Free(Segment& segment)
{
    // The detach is flushed so that it does not linger in the output buffer; the memory is
    // released once the server has let go as well. Resetting the segment makes a second Free
    // harmless and tells Paint that there is no image.
    if (segment.seg) {
        xcb_shm_detach(m_connection, segment.seg);
        xcb_flush(m_connection);
    }
    if (segment.data)
        shmdt(segment.data);
    segment = Segment{};
}

bool X11ShmVideoSurface::FillSlot(int slot, const Layout& layout, const BYTE* data, std::size_t length)
{
    // The image is made at the picture's size in device pixels, so Paint can copy it without
    // scaling.
    const QSize picture = ToQRect(layout.devicePicture).size();
    if (picture.isEmpty())
        return false;
    Segment& segment = m_segments[static_cast<std::size_t>(slot)];
    if (!Reserve(segment, picture.width(), picture.height()))
        return false;
    // Rows are packed without padding. PutOverlay's addressing and the image width given to the
    // server both rely on this.
    return m_scaler.Convert(layout.format, data, length, layout.source, segment.data, picture.width() * 4,
                            picture.width(), picture.height());
}

void X11ShmVideoSurface::Paint(QWidget* widget)
{
    // The ratio is followed before the layout is read, so the copy below already matches the
    // widget's present screen.
    FollowRatio(widget->size(), widget->devicePixelRatioF());
    // The frame is taken before the slot is asked for. Without a new frame the earlier slot is
    // drawn again, and a negative slot means there is nothing to draw.
    const bool fresh = TakeFrame();
    const int slot = m_mailbox.ConsumerSlot();
    const Layout layout = CurrentLayout();
    const auto window = static_cast<xcb_window_t>(widget->winId());
    // The native window is as large as the widget in device pixels.
    const RECT area{0, 0, layout.deviceTarget.cx, layout.deviceTarget.cy};
    const Segment* segment = slot < 0 ? nullptr : &m_segments[static_cast<std::size_t>(slot)];
    const bool hasPicture = segment && segment->seg;
    // Where the image goes: the picture's place, or centred there when the picture was
    // resized since the image was made (until the next frame comes at the new size).
    RECT placed{};
    if (hasPicture) {
        // An image larger than the window is cut to it. With an 800x450 image, a 640x480 window
        // and the picture now at rows 60 to 420, w is 640 and h 450; around the centre (320, 240)
        // that gives left 0, top 15, right 640 and bottom 465.
        const int w = std::min<LONG>(segment->width, area.right);
        const int h = std::min<LONG>(segment->height, area.bottom);
        const LONG cx = (layout.devicePicture.left + layout.devicePicture.right) / 2;
        const LONG cy = (layout.devicePicture.top + layout.devicePicture.bottom) / 2;
        placed.left = std::max<LONG>(0, cx - w / 2);
        placed.top = std::max<LONG>(0, cy - h / 2);
        placed.right = placed.left + w;
        placed.bottom = placed.top + h;
    }
    RECT borders[4];
    const int count = aspect_ratio::Borders(placed, area, borders);
    xcb_rectangle_t rects[4];
    for (int i = 0; i < count; ++i) {
        rects[i] = xcb_rectangle_t{static_cast<int16_t>(borders[i].left), static_cast<int16_t>(borders[i].top),
                                   static_cast<uint16_t>(borders[i].right - borders[i].left),
                                   static_cast<uint16_t>(borders[i].bottom - borders[i].top)};
    }
    // Only the bars are filled, not the area under the picture, which would otherwise flash black
    // before the image arrives.
    if (count > 0)
        xcb_poly_fill_rectangle(m_connection, window, m_gc, static_cast<uint32_t>(count), rects);
    if (hasPicture) {
        // No completion event is requested, so the round trip at the end of Paint is what tells
        // when the server is done with the segment.
        xcb_shm_put_image(m_connection, window, m_gc, static_cast<uint16_t>(segment->width),
                          static_cast<uint16_t>(segment->height), 0, 0,
                          static_cast<uint16_t>(placed.right - placed.left),
                          static_cast<uint16_t>(placed.bottom - placed.top), static_cast<int16_t>(placed.left),
                          static_cast<int16_t>(placed.top), m_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment->seg, 0);
    }
    if (hasPicture)
        PutOverlay(window, *segment, placed);
    // A round trip: once it returns the server has read the segment, which may then be reused.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // Redrawing an old frame, for example after a change of the overlay text, does not count as a
    // shown frame.
    if (fresh && hasPicture)
        CountShownFrame();
}

void X11ShmVideoSurface::PutOverlay(xcb_window_t window, const Segment& picture, const RECT& placed)
{
    const OverlayBand& overlay = Overlay();
    const QRect band = overlay.PlaceIn(ToQRect(placed));
    // m_band can be resized or rewritten here because the previous Paint ended by waiting for the
    // server.
    if (band.isEmpty() || !Reserve(m_band, band.width(), band.height()))
        return;
    const QImage& image = overlay.Image();
    // The picture's first pixel lies at placed's corner, so the band's offset from it is also its
    // offset in the segment. With placed at (0, 60), a band at (20, 380) and a picture 640 wide,
    // row 0 starts at byte (320 * 640 + 20) * 4 = 819280.
    const int left = band.left() - placed.left;
    const int top = band.top() - placed.top;
    for (int row = 0; row < band.height(); ++row) {
        const BYTE* under = picture.data +
                            (static_cast<std::size_t>(top + row) * static_cast<std::size_t>(picture.width) +
                             static_cast<std::size_t>(left)) *
                                4;
        // Both are B, G, R, A in memory; the band's colour is premultiplied by its alpha.
        const BYTE* over = image.constScanLine(row);
        BYTE* out = m_band.data + static_cast<std::size_t>(row) * static_cast<std::size_t>(band.width()) * 4;
        for (int x = 0; x < band.width() * 4; x += 4) {
            // For alpha 128, band value 64 and picture value 200, keep is 127, the picture adds
            // (25400 + 127) / 255 = 100 and the result is 164. Adding 127 rounds to nearest, and
            // premultiplied values keep the sum within 255.
            const unsigned keep = 255u - over[x + 3];
            for (int c = 0; c < 3; ++c)
                out[x + c] = static_cast<BYTE>(over[x + c] + (under[x + c] * keep + 127u) / 255u);
            out[x + 3] = 0xFF;
        }
    }
    xcb_shm_put_image(m_connection, window, m_gc, static_cast<uint16_t>(m_band.width),
                      static_cast<uint16_t>(m_band.height), 0, 0, static_cast<uint16_t>(band.width()),
                      static_cast<uint16_t>(band.height()), static_cast<int16_t>(band.left()),
                      static_cast<int16_t>(band.top()), m_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_band.seg, 0);
}
