// Fuzzes the camera view's grabber callback: any frame size, then buffers of any length and
// content, each exactly as long as it says, so a read past it or a write past the frame is caught.
#include <cstring>
#include <memory>

#include "liveview/GrabberCB.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_support::Reader in(data, size);
    CGrabberCB grabber;
    // Mostly small sizes, sometimes huge or negative ones, which must get no frame at all.
    const std::uint8_t mode = in.Byte();
    LONG width = in.Word() % 200;
    LONG height = in.Word() % 200;
    if (mode & 1)
        width = -width;
    if (mode & 2)
        height = static_cast<LONG>(0x7FFF0000 + in.Word());
    grabber.AllocateFrame(width, height);
    if (grabber.Frame() && grabber.FrameBytes() != width * height * 3 / 2)
        std::abort();
    while (in.Left() > 0) {
        const std::size_t length = in.Word();
        const std::size_t taken = std::min(length, in.Left());
        const auto buffer = std::make_unique<BYTE[]>(taken ? taken : 1);
        std::memcpy(buffer.get(), in.Rest(), taken);
        in.Skip(taken);
        const LONG told = (mode & 4) ? -static_cast<LONG>(taken) : static_cast<LONG>(taken);
        if (grabber.BufferCB(0.0, taken ? buffer.get() : nullptr, told) != S_OK)
            std::abort();
    }
    return 0;
}
