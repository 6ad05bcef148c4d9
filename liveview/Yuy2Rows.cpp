// The frame grabber's hot kernel. On x86-64 it works 32 pixel pairs a step with AVX2 where the
// processor has it (about a tenth faster than SSE2 at the memory limit, the lane order fixed with
// one permute an output), otherwise 16 pairs with SSE2 masks and packs; a row's last step
// overlaps the one before instead of falling back to single pairs.
#include "liveview/Yuy2Rows.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// One pixel pair at a time, for rows shorter than a vector step.
struct PairKernel {
    static void Luma(const std::uint8_t* source, std::uint8_t* luma, std::size_t pairs)
    {
        for (std::size_t i = 0; i < pairs; ++i) {
            luma[i * 2] = source[i * 4];
            luma[i * 2 + 1] = source[i * 4 + 2];
        }
    }
    static void LumaChroma(const std::uint8_t* source, std::uint8_t* luma, std::uint8_t* cb, std::uint8_t* cr,
                           std::size_t pairs)
    {
        for (std::size_t i = 0; i < pairs; ++i) {
            luma[i * 2] = source[i * 4];
            cb[i] = source[i * 4 + 1];
            luma[i * 2 + 1] = source[i * 4 + 2];
            cr[i] = source[i * 4 + 3];
        }
    }
};

#if defined(__x86_64__)
struct Sse2Kernel {
    static constexpr std::size_t kPairs = 16;

    static __m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    // The even bytes of a then b, and the odd bytes of a then b.
    static __m128i Even(__m128i a, __m128i b)
    {
        const __m128i low = _mm_set1_epi16(0x00FF);
        return _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low));
    }
    static __m128i Odd(__m128i a, __m128i b) { return _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)); }

    static void Luma(const std::uint8_t* source, std::uint8_t* luma, std::size_t pairs)
    {
        for (std::size_t i = 0;; i += kPairs) {
            if (i + kPairs > pairs)
                i = pairs - kPairs;
            const std::uint8_t* s = source + i * 4;
            Store(luma + i * 2, Even(Load(s), Load(s + 16)));
            Store(luma + i * 2 + 16, Even(Load(s + 32), Load(s + 48)));
            if (i + kPairs == pairs)
                return;
        }
    }
    static void LumaChroma(const std::uint8_t* source, std::uint8_t* luma, std::uint8_t* cb, std::uint8_t* cr,
                           std::size_t pairs)
    {
        for (std::size_t i = 0;; i += kPairs) {
            if (i + kPairs > pairs)
                i = pairs - kPairs;
            const std::uint8_t* s = source + i * 4;
            const __m128i v0 = Load(s);
            const __m128i v1 = Load(s + 16);
            const __m128i v2 = Load(s + 32);
            const __m128i v3 = Load(s + 48);
            Store(luma + i * 2, Even(v0, v1));
            Store(luma + i * 2 + 16, Even(v2, v3));
            const __m128i chroma0 = Odd(v0, v1); // Cb Cr of pairs 0 to 7 of the step
            const __m128i chroma1 = Odd(v2, v3); // and of pairs 8 to 15
            Store(cb + i, Even(chroma0, chroma1));
            Store(cr + i, Odd(chroma0, chroma1));
            if (i + kPairs == pairs)
                return;
        }
    }
};

#define VIDMO_AVX2 __attribute__((target("avx2")))
struct Avx2Kernel {
    static constexpr std::size_t kPairs = 32;

    VIDMO_AVX2 static __m256i Load(const std::uint8_t* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    VIDMO_AVX2 static void Store(std::uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    // As the SSE2 forms, but packs work within 128-bit lanes: 64-bit blocks come out as a0 b0 a1 b1.
    VIDMO_AVX2 static __m256i Even(__m256i a, __m256i b)
    {
        const __m256i low = _mm256_set1_epi16(0x00FF);
        return _mm256_packus_epi16(_mm256_and_si256(a, low), _mm256_and_si256(b, low));
    }
    VIDMO_AVX2 static __m256i Odd(__m256i a, __m256i b)
    {
        return _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8));
    }
    // Luma of 16 pairs from two loads, back in pixel order.
    VIDMO_AVX2 static __m256i LumaOf(__m256i a, __m256i b) { return _mm256_permute4x64_epi64(Even(a, b), 0xD8); }

    VIDMO_AVX2 static void Luma(const std::uint8_t* source, std::uint8_t* luma, std::size_t pairs)
    {
        for (std::size_t i = 0;; i += kPairs) {
            if (i + kPairs > pairs)
                i = pairs - kPairs;
            const std::uint8_t* s = source + i * 4;
            Store(luma + i * 2, LumaOf(Load(s), Load(s + 32)));
            Store(luma + i * 2 + 32, LumaOf(Load(s + 64), Load(s + 96)));
            if (i + kPairs == pairs)
                return;
        }
    }
    VIDMO_AVX2 static void LumaChroma(const std::uint8_t* source, std::uint8_t* luma, std::uint8_t* cb,
                                      std::uint8_t* cr, std::size_t pairs)
    {
        // Two rounds of in-lane packs leave the chroma's 32-bit blocks of 4 pairs as 0 2 4 6 1 3 5 7.
        const __m256i chromaOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        for (std::size_t i = 0;; i += kPairs) {
            if (i + kPairs > pairs)
                i = pairs - kPairs;
            const std::uint8_t* s = source + i * 4;
            const __m256i v0 = Load(s);
            const __m256i v1 = Load(s + 32);
            const __m256i v2 = Load(s + 64);
            const __m256i v3 = Load(s + 96);
            Store(luma + i * 2, LumaOf(v0, v1));
            Store(luma + i * 2 + 32, LumaOf(v2, v3));
            const __m256i chroma0 = Odd(v0, v1);
            const __m256i chroma1 = Odd(v2, v3);
            Store(cb + i, _mm256_permutevar8x32_epi32(Even(chroma0, chroma1), chromaOrder));
            Store(cr + i, _mm256_permutevar8x32_epi32(Odd(chroma0, chroma1), chromaOrder));
            if (i + kPairs == pairs)
                return;
        }
    }
};
#undef VIDMO_AVX2

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

// Rows of at least one vector step go through Kernel, shorter ones pair by pair.
template <class Kernel>
void ConvertRowsWith(const std::uint8_t* source, std::size_t width, std::size_t rows, std::uint8_t* luma,
                     std::uint8_t* cb, std::uint8_t* cr)
{
    const std::size_t pairs = width / 2;
    const std::size_t rowBytes = yuy2_rows::RowBytes(width);
    const bool wide = pairs >= Kernel::kPairs;
    for (std::size_t r = 0; r < rows; ++r) {
        if (r % 2 == 1) {
            if (wide)
                Kernel::LumaChroma(source, luma, cb, cr, pairs);
            else
                PairKernel::LumaChroma(source, luma, cb, cr, pairs);
            cb += pairs;
            cr += pairs;
        } else if (wide) {
            Kernel::Luma(source, luma, pairs);
        } else {
            PairKernel::Luma(source, luma, pairs);
        }
        if (width % 2 == 1)
            luma[width - 1] = source[rowBytes - 4];
        luma += width;
        source += rowBytes;
    }
}

} // namespace

namespace yuy2_rows {

void ConvertRows(const std::uint8_t* source, std::size_t width, std::size_t rows, std::uint8_t* luma, std::uint8_t* cb,
                 std::uint8_t* cr)
{
#if defined(__x86_64__)
    if (width / 2 >= Avx2Kernel::kPairs && HasAvx2())
        ConvertRowsWith<Avx2Kernel>(source, width, rows, luma, cb, cr);
    else
        ConvertRowsWith<Sse2Kernel>(source, width, rows, luma, cb, cr);
#else
    struct NoVectors : PairKernel {
        static constexpr std::size_t kPairs = static_cast<std::size_t>(-1);
    };
    ConvertRowsWith<NoVectors>(source, width, rows, luma, cb, cr);
#endif
}

} // namespace yuy2_rows
