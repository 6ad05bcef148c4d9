// YUV4MPEG2 recording of the grabber's frames on a writer thread of its own.
#include "liveview/Y4mRecorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/framework/File.h"

namespace {
// About a second of video at common rates: enough to ride out a slow disk for a moment.
constexpr std::size_t kQueuedFrames = 16;
constexpr char kFrameMarker[] = "FRAME\n";
constexpr std::size_t kFrameMarkerBytes = sizeof(kFrameMarker) - 1;

std::size_t GrabberBytes(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2;
}
} // namespace

std::string Y4mRecorder::Header(int width, int height, FrameRate rate)
{
    // A rate nobody told is written as the format's usual default rather than left out.
    if (!rate.IsKnown())
        rate = FrameRate{25, 1};
    return "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" +
           std::to_string(rate.numerator) + ":" + std::to_string(rate.denominator) + " Ip A1:1 C420jpeg\n";
}

Y4mRecorder::Y4mRecorder(CFile& file, int width, int height, FrameRate rate, std::function<void(int)> onError)
    : m_file(file), m_width(width), m_height(height), m_rate(rate), m_grabberBytes(GrabberBytes(width, height)),
      m_onError(std::move(onError)), m_queue(kQueuedFrames, GrabberBytes(width, height))
{
    if (width % 2 != 0 || height % 2 != 0) {
        const std::size_t chroma = static_cast<std::size_t>((width + 1) / 2) *
                                   static_cast<std::size_t>((height + 1) / 2);
        m_repacked.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 2 * chroma);
    }
    m_thread = std::thread([this] { Run(); });
}

Y4mRecorder::~Y4mRecorder() { Finish(); }

void Y4mRecorder::Write(const std::uint8_t* bytes, std::uint32_t count)
{
    if (!m_failed.load() && count >= m_grabberBytes)
        m_queue.Push(bytes, count, 0.0);
}

void Y4mRecorder::Finish()
{
    m_queue.Close();
    if (m_thread.joinable())
        m_thread.join();
}

bool Y4mRecorder::Put(const void* bytes, std::size_t count)
{
    if (m_file.Write(bytes, static_cast<unsigned>(count)))
        return true;
    Fail(m_file.GetLastError());
    return false;
}

void Y4mRecorder::Fail(int error)
{
    // The file keeps every whole frame: a frame cut short by the failure goes.
    m_file.SetLength(m_complete);
    m_failed.store(true);
    if (m_onError)
        m_onError(error != 0 ? error : EIO);
}

void Y4mRecorder::Run()
{
    const std::string header = Header(m_width, m_height, m_rate);
    if (Put(header.data(), header.size()))
        m_complete = header.size();
    const std::size_t fileFrameBytes = m_repacked.empty() ? m_grabberBytes : m_repacked.size();
    while (FrameQueue::Frame* frame = m_queue.Take()) {
        if (!m_failed.load()) {
            const std::uint8_t* bytes = FileLayout(frame->bytes.data());
            if (Put(kFrameMarker, kFrameMarkerBytes) && Put(bytes, fileFrameBytes)) {
                m_complete += kFrameMarkerBytes + fileFrameBytes;
                m_written.fetch_add(1);
            }
        }
        m_queue.Release(frame);
    }
}

const std::uint8_t* Y4mRecorder::FileLayout(const std::uint8_t* frame)
{
    if (m_repacked.empty())
        return frame;
    const auto width = static_cast<std::size_t>(m_width);
    const auto height = static_cast<std::size_t>(m_height);
    const std::size_t luma = width * height;
    std::memcpy(m_repacked.data(), frame, luma);
    // The grabber's chroma rows hold whole pairs only: width / 2 columns, height / 2 rows.
    const std::size_t pairs = width / 2;
    const std::size_t rows = height / 2;
    const std::size_t fileColumns = (width + 1) / 2;
    const std::size_t fileRows = (height + 1) / 2;
    const std::uint8_t* planes[2] = {frame + luma, frame + luma + luma / 4};
    std::uint8_t* out = m_repacked.data() + luma;
    for (const std::uint8_t* plane : planes) {
        for (std::size_t r = 0; r < fileRows; ++r) {
            for (std::size_t x = 0; x < fileColumns; ++x) {
                // A frame one pixel wide or high has no chroma at all: grey.
                *out++ = pairs == 0 || rows == 0 ? 128 : plane[std::min(r, rows - 1) * pairs + std::min(x, pairs - 1)];
            }
        }
    }
    return m_repacked.data();
}
