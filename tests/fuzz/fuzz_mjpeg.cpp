// Fuzzes the MJPEG decoder with any bytes as a frame, at a few stream sizes and every output
// layout; the input sample is exactly as long as the data, so reads past it are caught.
#include <cstring>

#include "platform/media/com/ComPtr.h"
#include "platform/media/filters/MjpegDecoder.h"
#include "platform/media/graph/MemAllocator.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
// Makes a committed allocator of one unpadded buffer of exactly the bytes asked for. GetBuffer
// works only after Commit, so both steps are done here, and a refusal of either aborts the run.
ComPtr<CMemAllocator> Allocator(LONG bytes)
{
    auto allocator = MakeCom<CMemAllocator>();
    ALLOCATOR_PROPERTIES request{1, bytes, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    if (allocator->SetProperties(&request, &actual) != S_OK || allocator->Commit() != S_OK)
        std::abort();
    return allocator;
}

// Takes the allocator's single buffer. Nobody else holds it, so the blocking call returns at once.
ComPtr<IMediaSample> Sample(CMemAllocator* allocator)
{
    ComPtr<IMediaSample> sample;
    if (allocator->GetBuffer(sample.put(), nullptr, nullptr, 0) != S_OK)
        std::abort();
    return sample;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_support::Reader in(data, size);
    struct Size {
        LONG width, height;
    };
    static constexpr Size kSizes[] = {{16, 16}, {8, 8}, {17, 9}, {176, 144}};
    struct Out {
        GUID subtype;
        DWORD fourCC;
        WORD bits;
    };
    static const Out kOuts[] = {{MEDIASUBTYPE_YUY2, FOURCC_YUY2, 16},
                                {MEDIASUBTYPE_I420, FOURCC_I420, 12},
                                {MEDIASUBTYPE_IYUV, FOURCC_IYUV, 12},
                                {MEDIASUBTYPE_YV12, FOURCC_YV12, 12}};
    // One byte steers the run and the rest is the frame. For 0x16, the low two bits give 2, so 17
    // by 9; the next two give 1, so I420; and bit 0x10 is set, so the output buffer is halved.
    const std::uint8_t pick = in.Byte();
    const Size s = kSizes[pick & 3];
    const Out o = kOuts[(pick >> 2) & 3];
    const bool shortOutput = pick & 0x10;

    auto decoder = MakeCom<CMjpegDecoder>();
    const MediaType input = MediaType::Video(MEDIASUBTYPE_MJPG, FOURCC_MJPG, 24, s.width, s.height, 333333);
    const MediaType output = MediaType::Video(o.subtype, o.fourCC, o.bits, s.width, s.height, 333333);
    if (decoder->SetTypes(input, output) != S_OK)
        return 0; // a size the output layout cannot take
    // A buffer cannot have zero bytes, so an empty frame gets one byte of room and an actual
    // length of 0 below.
    const LONG inBytes = static_cast<LONG>(in.Left() ? in.Left() : 1);
    const LONG outBytes = static_cast<LONG>(output->lSampleSize ? output->lSampleSize : s.width * s.height * 2);
    auto inAllocator = Allocator(inBytes);
    auto outAllocator = Allocator(shortOutput ? outBytes / 2 : outBytes);
    {
        // Both samples go out of scope before the allocators are decommitted, which returns their
        // buffers first.
        ComPtr<IMediaSample> frame = Sample(inAllocator.get());
        ComPtr<IMediaSample> picture = Sample(outAllocator.get());
        BYTE* bytes = nullptr;
        frame->GetPointer(&bytes);
        std::memcpy(bytes, in.Rest(), in.Left());
        frame->SetActualDataLength(static_cast<LONG>(in.Left()));
        const HRESULT hr = decoder->Transform(frame.get(), picture.get());
        // Undecodable data and a short output buffer must still end in S_OK or S_FALSE; an error
        // code aborts.
        if (hr != S_OK && hr != S_FALSE)
            std::abort();
    }
    inAllocator->Decommit();
    outAllocator->Decommit();
    return 0;
}
