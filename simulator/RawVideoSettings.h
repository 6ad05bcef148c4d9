// RawVideoSettings: what the Raw Video File dialog hands to the simulator's push source.
#pragma once

#include <QString>
#include <cstdint>

// Where the frames come from beside a raw file or a UDP port of one datagram per frame.
enum class FrameSource {
    Raw, // a raw file, or the UDP port when port is not 0
    Rtp, // an RTP raw video stream on port; fps caps the frames handed on
    Y4m, // a YUV4MPEG2 file, whose header gives its size, layout and rate
};

struct RawVideoSettings {
    int fps = 0;    // frames per second, 1..30
    int head = 0;   // bytes before the first frame of the file, 0..10000
    int height = 0; // pixels, 1..1920
    int width = 0;  // pixels, 1..1080
    int port = 0;   // UDP port 1..65535; 0 means the frames come from fileName
    QString fileName;
    QString fourCC; // an item text of the FourCC list: its first four characters name the layout

    // A stream that describes itself brings its own size (up to 4096 x 4096) and rate.
    FrameSource source = FrameSource::Raw;
    std::int64_t frameDuration = 0;   // 100 ns units per frame; 0: 10,000,000 / fps
    int payloadType = -1;             // the RTP payload type taken; -1: any
    std::uint32_t multicastGroup = 0; // an RTP group to join, network byte order; 0: none
};
