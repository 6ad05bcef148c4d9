// Fuzzes the session description reader: any text either names a fault or gives a stream whose
// every field lies within what the receiver can take.
#include <cstdlib>
#include <string_view>

#include "simulator/SdpDescription.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SdpDescription sdp;
    const std::string problem = sdp.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty())
        return 0;
    const bool is420 = sdp.layout == RawLayout::IYUV;
    if (sdp.port < 1 || sdp.port > 65535 || sdp.payloadType < 0 || sdp.payloadType > 127 || sdp.width < 1 ||
        sdp.height < 1 || sdp.width > SdpDescription::kMaxSize || sdp.height > SdpDescription::kMaxSize ||
        sdp.width % 2 != 0 || (is420 && sdp.height % 2 != 0) || sdp.rateNumerator < 0 || sdp.rateDenominator <= 0 ||
        (sdp.layout != RawLayout::YUY2 && !is420))
        std::abort();
    return 0;
}
