// Where the grabber hands each frame it converts to 4:2:0, on the streaming thread (the RTP sender).
#pragma once

#include <cstdint>

// Takes every frame the grabber converts (luma, then Cb, then Cr planes) in one call shaped as a
// socket's send: the bytes, their count and flags, and the count taken as the result.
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
