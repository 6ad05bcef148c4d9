// The grabber's file sink as a YUV4MPEG2 writer: frames queue up and a thread writes them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "liveview/FrameFileSink.h"
#include "liveview/FrameQueue.h"
#include "liveview/FrameRate.h"

class CFile;

// Writes the stream header ("YUV4MPEG2 W H F Ip A1:1 C420jpeg"), then "FRAME" and each 4:2:0
// frame the grabber hands it. Write only copies the frame into the queue; a full queue drops
// it (counted). A failed write stops the writing: the file is cut back to its last complete
// frame and onError gets the error number, once, on the writer thread.
class Y4mRecorder final : public FrameFileSink {
public:
    // The file is borrowed (open for writing) and not touched by the caller until Finish.
    Y4mRecorder(CFile& file, int width, int height, FrameRate rate, std::function<void(int error)> onError);
    ~Y4mRecorder() override;
    Y4mRecorder(const Y4mRecorder&) = delete;
    Y4mRecorder& operator=(const Y4mRecorder&) = delete;

    // Streaming thread.
    void Write(const std::uint8_t* bytes, std::uint32_t count) override;
    // Writes what is queued, then ends the thread; the file stays open for its owner to close.
    void Finish();

    std::uint64_t FramesWritten() const { return m_written.load(); }
    std::uint64_t FramesDropped() const { return m_queue.Dropped(); }
    bool Failed() const { return m_failed.load(); }

    // The stream header for a frame size and rate.
    static std::string Header(int width, int height, FrameRate rate);

private:
    void Run();
    // A frame in the file's layout: the grabber's when both sides are even, else with the
    // chroma planes widened to whole pixel pairs by repeating their last column and row.
    const std::uint8_t* FileLayout(const std::uint8_t* frame);
    bool Put(const void* bytes, std::size_t count);
    void Fail(int error);

    CFile& m_file;
    const int m_width;
    const int m_height;
    const FrameRate m_rate;
    const std::size_t m_grabberBytes;
    std::function<void(int)> m_onError;
    FrameQueue m_queue;
    std::vector<std::uint8_t> m_repacked; // writer thread only
    std::uint64_t m_complete = 0;         // bytes of the file up to its last whole frame
    std::atomic<std::uint64_t> m_written{0};
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};
