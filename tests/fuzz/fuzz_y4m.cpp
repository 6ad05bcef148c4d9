// Fuzzes the YUV4MPEG2 stream and frame header readers: a header read ends at its own line feed
// within the input, and its size and rate are ones the push source can play.
#include <cstdlib>
#include <string_view>

#include "simulator/Y4mHeader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Y4mHeader header;
    if (header.Parse(bytes).empty()) {
        if (header.length == 0 || header.length > size || bytes[header.length - 1] != '\n' || header.width < 1 ||
            header.height < 1 || header.width > Y4mHeader::kMaxSize || header.height > Y4mHeader::kMaxSize ||
            header.FrameDuration() < 10'000 || header.FrameDuration() > 10'000'000'000LL ||
            header.RoundedRate(1, 30) < 1 || header.RoundedRate(1, 30) > 30)
            std::abort();
        const std::string_view rest = bytes.substr(header.length);
        const std::size_t frame = Y4mFrameHeaderLength(rest);
        if (frame > rest.size() || (frame > 0 && rest[frame - 1] != '\n'))
            std::abort();
    }
    return 0;
}
