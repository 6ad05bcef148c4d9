// The grabber callback's stream sink: an object that is handed every converted 4:2:0 frame
// (luma, then Cb, then Cr) on the streaming thread and sends it on, in the manner of a socket.
#pragma once

#include <cstdint>

class FrameStreamSink {
public:
    // The camera view deletes a sink it is given through this destructor at teardown.
    virtual ~FrameStreamSink() = default;
    // Called on the streaming thread just before Send, with the sample's start time in seconds.
    virtual void Stamp(double) {}
    // Called on the streaming thread with the whole converted frame; returns what was taken.
    // It must not wait on the network: a sink that sends queues the frame for a thread of its own.
    virtual int Send(const std::uint8_t* bytes, int count, int flags) = 0;
};
