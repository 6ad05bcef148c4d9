// Keeping the newest frame for a snapshot and turning it into an image on request.
#include "liveview/PictureKeeper.h"

#include <cstring>

#include "platform/media/graph/PixelFormats.h"
#include "platform/media/render/SoftwareScaler.h"

namespace {
// Holds a packed copy of the newest whole frame and converts it to RGB only on request. Reset
// sizes the buffer, Keep overwrites it, and Picture works on a copy of its own, so the streaming
// thread waits at most for a copy, not for a conversion.
std::size_t PackedBytes(int width, int height)
{
    // A row holds whole pixel pairs, two bytes per pixel.
    return static_cast<std::size_t>((width + 1) / 2) * 4 * static_cast<std::size_t>(height);
}
} // namespace

void PictureKeeper::Reset(int width, int height)
{
    MutexLock lock(m_lock);
    // If either side is not positive both become zero, which leaves the buffer empty and makes
    // Keep ignore frames.
    m_width = width > 0 && height > 0 ? width : 0;
    m_height = width > 0 && height > 0 ? height : 0;
    // An odd width is rounded up to a pair: 5 pixels take 3 pairs, 12 bytes a row.
    m_frame.assign(PackedBytes(m_width, m_height), 0);
    m_kept = false;
}

void PictureKeeper::Keep(const std::uint8_t* bytes, std::size_t length)
{
    MutexLock lock(m_lock);
    // A short frame leaves the previous picture in place; bytes beyond the expected size are not
    // copied.
    if (m_frame.empty() || !bytes || length < m_frame.size())
        return;
    std::memcpy(m_frame.data(), bytes, m_frame.size());
    m_kept = true;
}

QImage PictureKeeper::Picture() const
{
    std::vector<std::uint8_t> frame;
    int width = 0;
    int height = 0;
    {
        MutexLock lock(m_lock);
        if (!m_kept)
            return QImage();
        frame = m_frame;
        width = m_width;
        height = m_height;
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const VideoFormat format{FOURCC_YUY2, width, height};
    SoftwareScaler scaler;
    if (!scaler.Convert(format, frame.data(), frame.size(), RECT{0, 0, width, height}, image.bits(),
                        static_cast<int>(image.bytesPerLine()), width, height))
        return QImage();
    return image;
}
