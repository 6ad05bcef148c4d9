// Where the grabber callback may send each converted frame, in the manner of a socket.
#pragma once

#include <cstdint>

class FrameStreamSink {
public:
    // The camera view deletes a sink it is given through this destructor at teardown.
    virtual ~FrameStreamSink() = default;
    // Called on the streaming thread with the whole converted frame; returns what was sent.
    virtual int Send(const std::uint8_t* bytes, int count, int flags) = 0;
};
