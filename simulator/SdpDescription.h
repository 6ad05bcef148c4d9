// SdpDescription: what a session description file says of one raw RTP video stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "simulator/RawFrameLayout.h"

struct SdpDescription {
    static constexpr std::size_t kMaxLength = 64 * 1024; // bytes of a file worth reading
    static constexpr int kMaxSize = 4096;

    int port = 0;
    int payloadType = -1;
    RawLayout layout = RawLayout::YUY2; // YUY2 for 4:2:2, IYUV for 4:2:0
    int width = 0;
    int height = 0;
    int rateNumerator = 0; // 0: the description gives no rate
    int rateDenominator = 1;
    std::uint32_t multicastGroup = 0; // network byte order; 0 for a unicast address

    // Reads the first m=video stream. Empty on success; otherwise a sentence naming the line
    // or field that is missing or not supported.
    std::string Parse(std::string_view text);

    // The a=fmtp parameters the stream needs, as written.
    struct FormatFields {
        std::string_view sampling, width, height, depth, exactRate;
        bool interlaced = false;
    };

private:
    // Takes the sampling and size from the parameters; empty, or what is missing or unsupported.
    std::string ReadFormat(const FormatFields& fields);
};
