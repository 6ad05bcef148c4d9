// JPEG frames through libjpeg's raw-data mode (or BGRX for unusual layouts), packed by libyuv.
#include "platform/media/filters/JpegFrameDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <utility>

#include <jerror.h>
#include <jpeglib.h>
#include <libyuv/convert.h>
#include <libyuv/convert_from.h>
#include <libyuv/planar_functions.h>

namespace {
// Rows of one strip at most: an iMCU row of 4:2:0.
constexpr int kStripRows = 16;
// libjpeg writes whole blocks: rows are padded past the picture's width.
constexpr int kRowPadding = 64;

// base must stay the first member: libjpeg knows only the address of base, and FailWith casts that
// back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which would exit the process. The text is formatted into the
// session's own buffer, so it outlives the jump and Decode can hand it out as the reason.
[[noreturn]] void FailWith(j_common_ptr info)
{
    auto* error = reinterpret_cast<ErrorManager*>(info->err);
    error->base.format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings of damage end the frame; extraneous bytes before a marker are padding.
void OnMessage(j_common_ptr info, int level)
{
    // libjpeg gives warnings a negative level and trace messages zero or more. By default it would
    // carry on after a warning and fill in the missing picture data.
    if (level < 0 && info->err->msg_code != JWRN_EXTRANEOUS_DATA)
        FailWith(info);
}

// JPEG samples are full range (JFIF); the output types are BT.601 limited range, as the renderers
// and the other converters take them: luma 0..255 to 16..235, chroma 0..255 to 16..240, in 8.8
// fixed point. A plain loop the compiler turns into vector code.
void ToLimitedRange(const std::uint8_t* from, int fromStride, std::uint8_t* to, int toStride, int width, int rows,
                    int multiplier, int offset)
{
    // from and to may be the same buffer with the same stride, as PackStrip uses it: each sample
    // is read before its own place is written.
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* in = from + static_cast<std::ptrdiff_t>(y) * fromStride;
        std::uint8_t* out = to + static_cast<std::ptrdiff_t>(y) * toStride;
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>((in[x] * multiplier + offset) >> 8);
    }
}
// Luma 0 gives 4224 >> 8 = 16, and 255 gives (56100 + 4224) >> 8 = 235. The 128 in the offset is
// half a step, for rounding.
constexpr int kLumaMultiplier = 220;
constexpr int kLumaOffset = 16 * 256 + 128;
// Chroma 0 gives 16, the neutral 128 gives (28800 + 4096) >> 8 = 128, and 255 gives 61471 >> 8 =
// 240, so grey stays grey.
constexpr int kChromaMultiplier = 225;
constexpr int kChromaOffset = 4096;
} // namespace

// The libjpeg state, made once and reused for each frame. info points into error, so a Session
// must stay at one address; the decoder holds it on the heap.
struct JpegFrameDecoder::Session {
    jpeg_decompress_struct info{};
    ErrorManager error{};

    Session()
    {
        // The error manager is set before jpeg_create_decompress, which may already report through
        // it. jpeg_std_error fills in the defaults, so the two handlers are replaced after it.
        info.err = jpeg_std_error(&error.base);
        error.base.error_exit = [](j_common_ptr common) { FailWith(common); };
        error.base.emit_message = OnMessage;
        jpeg_create_decompress(&info);
    }
    ~Session() { jpeg_destroy_decompress(&info); }
};

JpegFrameDecoder::JpegFrameDecoder() : m_session(std::make_unique<Session>()) {}

// Defined here because destroying the unique_ptr needs the complete Session.
JpegFrameDecoder::~JpegFrameDecoder() = default;

bool JpegFrameDecoder::Prepare(int width, int height, FrameLayout target)
{
    // Until a Prepare succeeds m_width stays 0, which makes Decode refuse.
    if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION ||
        (target != FrameLayout::YUY2 && target != FrameLayout::I420 && target != FrameLayout::YV12))
        return false;
    if (!m_fromRgb.Prepare(FrameLayout::RGB32, target, width, height, false))
        return false;
    m_width = width;
    m_height = height;
    m_target = target;
    m_targetBytes = m_fromRgb.TargetBytes();
    // Rounded up to whole 16-pixel MCUs, then padded. Width 1920 gives a luma stride of 1984 and a
    // chroma stride of 1056, so the strip takes 16 * (1984 + 2 * 1056) = 65536 bytes.
    m_lumaStride = (width + 15) / 16 * 16 + kRowPadding;
    m_chromaStride = m_lumaStride / 2 + kRowPadding;
    m_strip.assign(static_cast<std::size_t>(kStripRows) * (m_lumaStride + 2 * m_chromaStride), 0);
    // An empty buffer makes DecodeThroughRgb size it anew for the new dimensions.
    m_rgb.clear();
    return true;
}

bool JpegFrameDecoder::Decode(const std::uint8_t* jpeg, std::size_t bytes, std::uint8_t* target,
                              std::size_t targetBytes, const char** why)
{
    if (!jpeg || bytes == 0) {
        *why = "empty sample";
        return false;
    }
    if (m_width == 0 || !target || targetBytes < m_targetBytes) {
        *why = "the output buffer is too small";
        return false;
    }
    jpeg_decompress_struct& info = m_session->info;
    // Everything from here to the end of the decode holds nothing that needs destroying, so
    // the jump back on a failure leaves nothing behind.
    if (setjmp(m_session->error.jump)) {
        // Abort drops the current frame but keeps the decompressor, so the next Decode can start
        // afresh.
        jpeg_abort_decompress(&info);
        *why = m_session->error.message;
        return false;
    }
    jpeg_mem_src(&info, jpeg, static_cast<unsigned long>(bytes));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_abort_decompress(&info);
        *why = "no picture in the frame";
        return false;
    }
    // Checked before any row is decoded, because the strip, the BGRX buffer and the target are all
    // sized for the prepared dimensions.
    if (static_cast<int>(info.image_width) != m_width || static_cast<int>(info.image_height) != m_height) {
        jpeg_abort_decompress(&info);
        *why = "its size is not the stream's";
        return false;
    }
    const jpeg_component_info* c = info.comp_info;
    // Luma factors 2x1 over 1x1 chroma are 4:2:2, and 2x2 are 4:2:0. The component count is tested
    // before c[1] and c[2] are read, as a greyscale JPEG has just one component. Odd sizes go
    // through BGRX, since PackStrip halves the width and height exactly.
    const bool rawLayout = info.jpeg_color_space == JCS_YCbCr && info.num_components == 3 && m_width % 2 == 0 &&
                           m_height % 2 == 0 && c[0].h_samp_factor == 2 &&
                           (c[0].v_samp_factor == 1 || c[0].v_samp_factor == 2) && c[1].h_samp_factor == 1 &&
                           c[1].v_samp_factor == 1 && c[2].h_samp_factor == 1 && c[2].v_samp_factor == 1;
    const bool decoded = rawLayout ? DecodeRaw(target) : DecodeThroughRgb(target, targetBytes);
    if (!decoded) {
        jpeg_abort_decompress(&info);
        *why = "the frame ended early";
        return false;
    }
    // This reads on to the end marker, so damage found here still jumps back and refuses the
    // frame, although the target is already filled.
    jpeg_finish_decompress(&info);
    return true;
}

bool JpegFrameDecoder::DecodeRaw(std::uint8_t* target)
{
    jpeg_decompress_struct& info = m_session->info;
    // Must be set after the header is read, which resets it to the default, and before the start,
    // which picks the decoding path by it.
    info.raw_data_out = TRUE;
    jpeg_start_decompress(&info);
    const bool chromaFullHeight = info.max_v_samp_factor == 1; // 4:2:2
    // 8 rows for 4:2:2 and 16 for 4:2:0, the least jpeg_read_raw_data accepts in one call.
    const int stripRows = info.max_v_samp_factor * DCTSIZE;
    std::uint8_t* luma = m_strip.data();
    std::uint8_t* cb = luma + kStripRows * m_lumaStride;
    std::uint8_t* cr = cb + kStripRows * m_chromaStride;
    JSAMPROW lumaRows[kStripRows];
    JSAMPROW cbRows[kStripRows];
    JSAMPROW crRows[kStripRows];
    // libjpeg takes a table of row pointers for each plane. 4:2:2 fills 8 rows of all three
    // planes; 4:2:0 fills 16 of luma and 8 of each chroma.
    for (int i = 0; i < kStripRows; ++i) {
        lumaRows[i] = luma + i * m_lumaStride;
        cbRows[i] = cb + i * m_chromaStride;
        crRows[i] = cr + i * m_chromaStride;
    }
    JSAMPARRAY planes[3] = {lumaRows, cbRows, crRows};
    while (info.output_scanline < info.output_height) {
        // Taken before the read, which moves output_scanline on by a whole strip.
        const int row = static_cast<int>(info.output_scanline);
        if (jpeg_read_raw_data(&info, planes, static_cast<JDIMENSION>(stripRows)) == 0)
            return false;
        // The last strip may hold rows below the picture: with 1080 rows of 4:2:0, the strip at
        // row 1072 has 16 rows, of which 8 are packed.
        PackStrip(target, row, std::min(stripRows, m_height - row), chromaFullHeight);
    }
    return true;
}

// Brings the strip to limited range and lays it out as the target wants. Planar 4:2:0 from 4:2:0
// goes straight to the target; the other cases convert the range within the strip and leave the
// layout to libyuv.
void JpegFrameDecoder::PackStrip(std::uint8_t* target, int row, int rows, bool chromaFullHeight)
{
    std::uint8_t* luma = m_strip.data();
    std::uint8_t* cb = luma + kStripRows * m_lumaStride;
    std::uint8_t* cr = cb + kStripRows * m_chromaStride;
    const int chromaRows = chromaFullHeight ? rows : (rows + 1) / 2;
    // Where the target's planes lie (the raw path takes even sizes only, where YUY2 rows hold
    // no padding pixel).
    const PixelFormatInfo& to = VideoFrameConverter::InfoOf(m_target);
    const auto w = static_cast<std::size_t>(m_width);
    const auto h = static_cast<std::size_t>(m_height);
    const int stride = static_cast<int>(to.Stride(w, 0));
    std::uint8_t* y = target + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride);
    if (m_target != FrameLayout::YUY2 && !chromaFullHeight) {
        // 4:2:0 into planar 4:2:0: the range is converted on the way into the target planes.
        const int chromaWidth = static_cast<int>(to.Stride(w, to.cbPlane));
        // row is a multiple of the strip height and so even: luma row 16 starts at chroma row 8.
        // Taking the planes by cbPlane and crPlane lets the same code serve I420 and YV12, which
        // store them in opposite order.
        const std::size_t chromaOffset = static_cast<std::size_t>(row / 2) * static_cast<std::size_t>(chromaWidth);
        ToLimitedRange(luma, m_lumaStride, y, stride, m_width, rows, kLumaMultiplier, kLumaOffset);
        ToLimitedRange(cb, m_chromaStride, target + to.PlaneOffset(w, h, to.cbPlane) + chromaOffset, chromaWidth,
                       chromaWidth, chromaRows, kChromaMultiplier, kChromaOffset);
        ToLimitedRange(cr, m_chromaStride, target + to.PlaneOffset(w, h, to.crPlane) + chromaOffset, chromaWidth,
                       chromaWidth, chromaRows, kChromaMultiplier, kChromaOffset);
        return;
    }
    // Done in place, as the libyuv calls below rearrange samples without changing their range. The
    // strip is overwritten by the next read, so nothing needs the full-range values again.
    ToLimitedRange(luma, m_lumaStride, luma, m_lumaStride, m_width, rows, kLumaMultiplier, kLumaOffset);
    ToLimitedRange(cb, m_chromaStride, cb, m_chromaStride, m_width / 2, chromaRows, kChromaMultiplier, kChromaOffset);
    ToLimitedRange(cr, m_chromaStride, cr, m_chromaStride, m_width / 2, chromaRows, kChromaMultiplier, kChromaOffset);
    if (m_target == FrameLayout::YUY2) {
        // 4:2:2 has a chroma row for each luma row, as YUY2 does; from 4:2:0 each chroma row
        // serves two luma rows.
        if (chromaFullHeight)
            libyuv::I422ToYUY2(luma, m_lumaStride, cb, m_chromaStride, cr, m_chromaStride, y, stride, m_width, rows);
        else
            libyuv::I420ToYUY2(luma, m_lumaStride, cb, m_chromaStride, cr, m_chromaStride, y, stride, m_width, rows);
        return;
    }
    // 4:2:2 into planar 4:2:0.
    const int chromaWidth = static_cast<int>(to.Stride(w, to.cbPlane));
    const std::size_t chromaOffset = static_cast<std::size_t>(row / 2) * static_cast<std::size_t>(chromaWidth);
    // Two chroma rows become one. Strips start on even rows and the height is even, so a pair
    // never spans two strips.
    libyuv::I422ToI420(luma, m_lumaStride, cb, m_chromaStride, cr, m_chromaStride, y, stride,
                       target + to.PlaneOffset(w, h, to.cbPlane) + chromaOffset, chromaWidth,
                       target + to.PlaneOffset(w, h, to.crPlane) + chromaOffset, chromaWidth, m_width, rows);
}

bool JpegFrameDecoder::DecodeThroughRgb(std::uint8_t* target, std::size_t targetBytes)
{
    jpeg_decompress_struct& info = m_session->info;
    // Also set between header and start, like raw_data_out. A colour space libjpeg cannot turn
    // into BGRX fails in jpeg_start_decompress and jumps back to Decode.
    info.out_color_space = JCS_EXT_BGRX;
    const PixelFormatInfo& bgrx = PixelFormatInfo::Of(PixelFormat::RGB32);
    const auto w = static_cast<std::size_t>(m_width);
    if (m_rgb.empty())
        m_rgb.resize(bgrx.FrameBytes(w, static_cast<std::size_t>(m_height))); // once, for the first such frame
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        // output_scanline is the index of the next row, so each row lands at its own place, top
        // row first.
        JSAMPROW row = m_rgb.data() + static_cast<std::size_t>(info.output_scanline) * bgrx.Stride(w, 0);
        if (jpeg_read_scanlines(&info, &row, 1) == 0)
            return false;
    }
    // Runs once the whole picture is in m_rgb, using the conversion that Prepare set up for this
    // size and target.
    return m_fromRgb.Convert(m_rgb.data(), m_rgb.size(), target, targetBytes);
}
