// The newest packed YUY2 frame kept for Save Picture, and its conversion to an image.
#pragma once

#include <cstdint>
#include <vector>

#include <QImage>

#include "platform/base/Mutex.h"

// The streaming thread only copies each frame into the kept buffer (sized once per session);
// the UI thread converts the kept frame when the user asks for it.
class PictureKeeper {
public:
    // UI thread, while no graph runs: frames of width x height, rows of whole pixel pairs.
    void Reset(int width, int height);
    // Streaming thread: keeps the frame when it is whole.
    void Keep(const std::uint8_t* bytes, std::size_t length);
    // UI thread: the kept frame at its own size, BT.601 limited range to RGB as the renderers
    // draw it; a null image before the first frame.
    QImage Picture() const;

private:
    mutable Mutex m_lock;
    std::vector<std::uint8_t> m_frame GUARDED_BY(m_lock);
    int m_width GUARDED_BY(m_lock) = 0;
    int m_height GUARDED_BY(m_lock) = 0;
    bool m_kept GUARDED_BY(m_lock) = false;
};
