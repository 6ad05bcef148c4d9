// Where the grabber callback may write each converted frame, in the manner of a file.
#pragma once

#include <cstdint>

class FrameFileSink {
public:
    virtual ~FrameFileSink() = default;
    // Called on the streaming thread with the whole converted frame.
    virtual void Write(const std::uint8_t* bytes, std::uint32_t count) = 0;
};
