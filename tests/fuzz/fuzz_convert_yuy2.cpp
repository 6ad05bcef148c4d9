// Fuzzes the simulator's raw-to-YUY2 conversion with any layout text, width, height and frame bytes.
// Source and destination are exactly one frame long, so any access outside them is caught.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "simulator/PushPin.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_support::Reader in(data, size);
    static const char* const kNames[] = {"YV12", "IYUV", "Y800", "YUY2"};
    const std::uint8_t pick = in.Byte();
    std::string fourCC = kNames[pick & 3];
    if (pick & 4) { // any four bytes: every other text is taken as YUY2
        fourCC.assign(reinterpret_cast<const char*>(in.Rest()), in.Skip(4));
    }
    const int width = 1 + in.Word() % 300;
    const int height = 1 + in.Word() % 300;
    const RawFrameLayout layout{LayoutFromFourCC(fourCC), width, height};
    const std::size_t frameBytes = layout.FrameSize();
    const auto source = std::make_unique<BYTE[]>(frameBytes);
    // The frame is the rest of the input, repeated to fill it (zeros when there is none).
    if (in.Left() > 0)
        for (std::size_t at = 0; at < frameBytes; at += in.Left())
            std::memcpy(source.get() + at, in.Rest(), std::min(in.Left(), frameBytes - at));
    const std::size_t outBytes = layout.Yuy2Size();
    const auto destination = std::make_unique<BYTE[]>(outBytes);
    CPushPin::ConvertToYUY2(destination.get(), source.get(), width, height, fourCC);
    // Packed YUY2 in, the same bytes out.
    if (layout.layout == RawLayout::YUY2 && std::memcmp(destination.get(), source.get(), outBytes) != 0)
        std::abort();
    // Y800 has no colour: every chroma byte is 128 and every luma byte is the frame's (an odd
    // row's padding pixel repeating its last).
    if (layout.layout == RawLayout::Y800)
        for (std::size_t i = 0; i < outBytes; i += 2) {
            const std::size_t row = i / layout.Yuy2RowBytes();
            const std::size_t x = std::min((i % layout.Yuy2RowBytes()) / 2, static_cast<std::size_t>(width) - 1);
            if (destination[i] != source[row * static_cast<std::size_t>(width) + x] || destination[i + 1] != 128)
                std::abort();
        }
    return 0;
}
