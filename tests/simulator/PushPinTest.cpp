// The push source and its pin: media type, buffers, time stamps, the file loop, Rewind, errors,
// the exclusive open, and UDP mode.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/framework/File.h"
#include "platform/framework/MessageBox.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/MemAllocator.h"
#include "simulator/PushSource.h"
#include "tests/fakes/MessageBoxRecorder.h"
#include "tests/support/DebugLines.h"
#include "tests/support/TestEnvironment.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// The settings leave port alone, so they describe a file source; the UDP tests set port on the
// result. head is the number of bytes that stand before the first frame.
RawVideoSettings FileSettings(const QString& path, const char* fourCC, int width, int height, int fps = 30,
                              int head = 0)
{
    RawVideoSettings s;
    s.fileName = path;
    s.fourCC = QString::fromLatin1(fourCC);
    s.width = width;
    s.height = height;
    s.fps = fps;
    s.head = head;
    return s;
}

// Samples of one frame each from a committed memory allocator.
class SampleSource {
public:
    explicit SampleSource(LONG bytes)
    {
        // One buffer of the given size, with an alignment of 1 and no prefix. Since there is just
        // one, a sample has to be released before the next Get can have it; Fill does so when it
        // returns.
        ALLOCATOR_PROPERTIES request{1, bytes, 1, 0};
        ALLOCATOR_PROPERTIES actual{};
        m_allocator->SetProperties(&request, &actual);
        // An allocator hands out samples only between Commit and Decommit, hence the calls in the
        // constructor and destructor.
        m_allocator->Commit();
    }
    ~SampleSource() { m_allocator->Decommit(); }
    ComPtr<IMediaSample> Get()
    {
        ComPtr<IMediaSample> sample;
        m_allocator->GetBuffer(sample.put(), nullptr, nullptr, 0);
        return sample;
    }

private:
    ComPtr<CMemAllocator> m_allocator = MakeCom<CMemAllocator>();
};

struct Filled {
    HRESULT hr;
    Bytes bytes;
    REFERENCE_TIME start;
    REFERENCE_TIME stop;
    bool sync;
};

// Runs one FillBuffer and copies the outcome while the sample is still held, so the result stays
// valid after the buffer goes back to the allocator. The byte count comes from the pin's format,
// not from the allocator, so samples must be made at least that large: a 4 x 2 frame takes 4 * 2 *
// 2 = 16 bytes.
Filled Fill(CPushPin& pin, SampleSource& samples)
{
    ComPtr<IMediaSample> sample = samples.Get();
    Filled f{};
    f.hr = pin.FillBuffer(sample.get());
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    f.bytes.assign(data, data + pin.VideoInfo().bmiHeader.biSizeImage);
    sample->GetTime(&f.start, &f.stop);
    // IsSyncPoint answers no with S_FALSE, which is a success code too, so the result is compared
    // with S_OK itself.
    f.sync = sample->IsSyncPoint() == S_OK;
    return f;
}

class PushPinTest : public ::testing::Test {
protected:
    // The file is closed when this returns, so its bytes are on disk and no handle is left when a
    // filter opens it exclusively. Writing a name again replaces the old content.
    QString Write(const QString& name, const Bytes& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }
    // A grey 4 x 2 file: head bytes of 0xFF, then one frame per value, every luma byte that value.
    QString GreyFile(const QString& name, std::initializer_list<int> values, int head = 0, std::size_t partial = 0)
    {
        // For example, values {1, 2} with head 3 and partial 5 give 3 + 2 * 8 + 5 = 24 bytes.
        Bytes bytes(static_cast<std::size_t>(head), 0xFF);
        for (const int v : values)
            bytes.insert(bytes.end(), 8, static_cast<std::uint8_t>(v));
        // The tail value 0x77 (119) and the header value 0xFF (255) differ from the frame values
        // used in the tests, so a byte read from the wrong place shows up as a wrong luma.
        bytes.insert(bytes.end(), partial, 0x77);
        return Write(name, bytes);
    }
    // The first byte of a YUY2 frame is the luma of its first pixel. Grey frames have one luma
    // throughout, so this byte tells which frame was delivered.
    static int LumaOf(const Filled& f) { return f.bytes[0]; }
    std::vector<std::string> Lines() const { return m_debug.Lines(); }

    QTemporaryDir m_dir;
    test_env::DebugLines m_debug;
    MessageBoxRecorder m_boxes;
};

// A push source over a one-frame IYUV file of 176 x 144 at 25 frames per second.
class PushPinFormat : public PushPinTest {
protected:
    void SetUp() override
    {
        // Starting from E_FAIL makes the check below prove that the constructor stored a result.
        // Tests that expect a failure start from S_OK for the same reason.
        HRESULT hr = E_FAIL;
        // GreyFile writes just 8 bytes here. The format follows from the settings, and the tests
        // of this fixture do not fill a buffer, so the content does not matter to them.
        source = MakeCom<CPushSource>(FileSettings(GreyFile("a", {1}), "IYUV(I420)", 176, 144, 25), &hr);
        ASSERT_EQ(hr, S_OK);
        pin = source->Pin();
        ASSERT_NE(pin, nullptr);
    }

    // Being a member of the derived fixture, the source is released before the base fixture's
    // temporary directory is removed.
    ComPtr<CPushSource> source;
    // Borrowed from source without a reference of its own, so it must not be used after source is
    // released.
    CPushPin* pin = nullptr;
};

TEST_F(PushPinFormat, TheSourceHasItsClassIdAndOnePinNamedOut)
{
    EXPECT_EQ(pin->Name(), std::wstring(L"Out"));
    CLSID clsid{};
    source->GetClassID(&clsid);
    EXPECT_EQ(clsid, MakeGuid("AEDB58AB-4DF1-493D-8FB3-4A94D74B0549"));
    EXPECT_EQ(source->Register(), S_OK);
    EXPECT_EQ(source->Unregister(), S_OK);
}

TEST_F(PushPinFormat, ReadsRawFramesOfTheSettingsLayoutAndSize)
{
    // Luma takes 176 * 144 = 25344 bytes and each chroma plane 88 * 72 = 6336, together 38016.
    // This is the size read from the file; the converted sample is larger.
    EXPECT_EQ(pin->FrameSize(), 38016); // 176 x 144 in 4:2:0
}

TEST_F(PushPinFormat, TheTypeIsPackedYuy2AtTheSizeAndRateOfTheSettings)
{
    AM_MEDIA_TYPE mt{};
    ASSERT_EQ(pin->GetMediaType(&mt), S_OK);
    EXPECT_EQ(mt.majortype, MEDIATYPE_Video);
    // The first field is the FourCC YUY2 with its first letter in the lowest byte, the same number
    // that biCompression must hold below.
    EXPECT_EQ(mt.subtype, MakeGuid("32595559-0000-0010-8000-00AA00389B71"));
    EXPECT_EQ(mt.formattype, FORMAT_VideoInfo);
    EXPECT_TRUE(mt.bFixedSizeSamples);
    EXPECT_FALSE(mt.bTemporalCompression);
    EXPECT_EQ(mt.lSampleSize, 176u * 144u * 2u);
    // Two rectangles of 16 bytes, two 4-byte rates, the 8-byte frame time and the 40-byte bitmap
    // header add up to 88.
    ASSERT_EQ(mt.cbFormat, 88u);
    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
    // The OR of the four edges is zero only when each edge is zero, so one check covers the
    // rectangle.
    EXPECT_EQ(vih->rcSource.left | vih->rcSource.top | vih->rcSource.right | vih->rcSource.bottom, 0);
    EXPECT_EQ(vih->rcTarget.left | vih->rcTarget.top | vih->rcTarget.right | vih->rcTarget.bottom, 0);
    EXPECT_EQ(vih->dwBitRate, 25u * 176u * 144u * 16u);
    EXPECT_EQ(vih->dwBitErrorRate, 0u);
    // Frame times count units of 100 ns: 10,000,000 / 25 = 400000.
    EXPECT_EQ(vih->AvgTimePerFrame, 400000);
    EXPECT_EQ(vih->bmiHeader.biSize, 40u);
    EXPECT_EQ(vih->bmiHeader.biWidth, 176);
    EXPECT_EQ(vih->bmiHeader.biHeight, 144);
    EXPECT_EQ(vih->bmiHeader.biPlanes, 1);
    EXPECT_EQ(vih->bmiHeader.biBitCount, 16);
    EXPECT_EQ(vih->bmiHeader.biCompression, 0x32595559u);
    EXPECT_EQ(vih->bmiHeader.biSizeImage, 176u * 144u * 2u);
    EXPECT_EQ(vih->bmiHeader.biXPelsPerMeter | vih->bmiHeader.biYPelsPerMeter, 0);
    EXPECT_EQ(vih->bmiHeader.biClrUsed | vih->bmiHeader.biClrImportant, 0u);
    // The format block that pbFormat points to belongs to the caller once GetMediaType has
    // succeeded.
    FreeMediaType(mt);
}

TEST_F(PushPinFormat, OffersThatOneTypeAndRefusesBadRequests)
{
    MediaType listed;
    EXPECT_EQ(pin->GetMediaType(0, &listed), S_OK);
    EXPECT_EQ(pin->CheckMediaType(&listed), S_OK);
    // VFW_S_NO_MORE_ITEMS is a success code, so a caller that lists types has to compare for S_OK
    // to know when to stop. A negative index is an error instead.
    EXPECT_EQ(pin->GetMediaType(1, &listed), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(pin->GetMediaType(-1, &listed), E_INVALIDARG);
    EXPECT_EQ(pin->GetMediaType(static_cast<AM_MEDIA_TYPE*>(nullptr)), E_POINTER);
    EXPECT_EQ(pin->Notify(nullptr, Quality{}), E_FAIL); // quality messages are not taken
}

// Grants less than it is asked for, to show the pin refuses small buffers.
class StingyAllocator : public ComObject<IMemAllocator> {
public:
    // Keeps the request as the pin made it, so a test can check the size asked for apart from the
    // size granted.
    ALLOCATOR_PROPERTIES asked{};
    HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override
    {
        asked = *request;
        *actual = *request;
        // One byte short, yet the call reports S_OK. The pin can notice this only by comparing the
        // granted size with the size it needs.
        actual->cbBuffer -= 1;
        return S_OK;
    }
    HRESULT GetProperties(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
    HRESULT Commit() override { return E_NOTIMPL; }
    HRESULT Decommit() override { return E_NOTIMPL; }
    HRESULT GetBuffer(IMediaSample**, REFERENCE_TIME*, REFERENCE_TIME*, DWORD) override { return E_NOTIMPL; }
    HRESULT ReleaseBuffer(IMediaSample*) override { return E_NOTIMPL; }
};

TEST_F(PushPinTest, BufferNegotiationGivesTwoByDefaultKeepsACountAndSizesAFrame)
{
    HRESULT hr = E_FAIL;
    auto source = MakeCom<CPushSource>(FileSettings(GreyFile("a", {1}), "Y800(Y8/GREY)", 6, 4), &hr);
    ASSERT_EQ(hr, S_OK);
    CPushPin* pin = source->Pin();
    // A count of 0 means no preference and becomes 2; a count of 3 is kept. The size starts at 0
    // in both rounds, so the pin has to raise it to 6 * 4 * 2 = 48.
    for (const LONG asked : {0, 3}) {
        auto allocator = MakeCom<CMemAllocator>();
        ALLOCATOR_PROPERTIES request{asked, 0, 1, 0};
        ASSERT_EQ(pin->DecideBufferSize(allocator.get(), &request), S_OK);
        // Read back from the allocator, so the check covers what was really set and not just the
        // changed request.
        ALLOCATOR_PROPERTIES granted{};
        allocator->GetProperties(&granted);
        EXPECT_EQ(granted.cBuffers, asked == 0 ? 2 : 3);
        EXPECT_EQ(granted.cbBuffer, 6 * 4 * 2);
    }
    auto stingy = MakeCom<StingyAllocator>();
    ALLOCATOR_PROPERTIES request{0, 0, 1, 0};
    // The pin asks for 48 bytes and is granted 47, which cannot hold a frame.
    EXPECT_EQ(pin->DecideBufferSize(stingy.get(), &request), E_FAIL);
    EXPECT_EQ(stingy->asked.cbBuffer, 48);
    EXPECT_EQ(pin->DecideBufferSize(nullptr, &request), E_POINTER);
    EXPECT_EQ(pin->DecideBufferSize(stingy.get(), nullptr), E_POINTER);
}

TEST_F(PushPinTest, TimeStampsRiseByTheFrameTimeAtEachRate)
{
    // The step is 10,000,000 / fps with the fraction dropped, and stamps are multiples of that
    // step: at 30 frames per second, frame 4 starts at 4 * 333333 = 1333332.
    for (const auto& [fps, step] : {std::pair{15, 666666}, std::pair{25, 400000}, std::pair{30, 333333}}) {
        HRESULT hr = E_FAIL;
        auto source = MakeCom<CPushSource>(FileSettings(GreyFile("t", {1, 2}), "Y800", 4, 2, fps), &hr);
        ASSERT_EQ(hr, S_OK);
        SampleSource samples(16);
        // Five fills of a two-frame file pass its end twice, so the stamps must go on rising when
        // the file starts over. Each stop equals the next start.
        for (REFERENCE_TIME n = 0; n < 5; ++n) {
            const Filled f = Fill(*source->Pin(), samples);
            EXPECT_EQ(f.hr, S_OK);
            EXPECT_EQ(f.start, n * step) << fps;
            EXPECT_EQ(f.stop, (n + 1) * step) << fps;
            EXPECT_TRUE(f.sync);
        }
    }
}

TEST_F(PushPinTest, AWholeFileLoopsAfterItsHeaderWithNoGap)
{
    HRESULT hr = E_FAIL;
    // The loop has to return to byte 5, not byte 0; from byte 0 the fourth frame would begin with
    // the header's 255.
    auto source = MakeCom<CPushSource>(FileSettings(GreyFile("loop", {1, 2, 3}, 5), "Y800", 4, 2, 30, 5), &hr);
    ASSERT_EQ(hr, S_OK);
    SampleSource samples(16);
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i)
        seen.push_back(LumaOf(Fill(*source->Pin(), samples)));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
}

TEST_F(PushPinTest, APartialLastFrameIsNeverShown)
{
    HRESULT hr = E_FAIL;
    // After the header and two frames, 5 of the 8 bytes of a frame are left. The pin must go back
    // to byte 3 for the third fill instead of showing 119.
    auto source = MakeCom<CPushSource>(FileSettings(GreyFile("part", {1, 2}, 3, 5), "Y800", 4, 2, 30, 3), &hr);
    ASSERT_EQ(hr, S_OK);
    SampleSource samples(16);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i)
        seen.push_back(LumaOf(Fill(*source->Pin(), samples)));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 2, 1}));
}

TEST_F(PushPinTest, LessThanAFrameKeepsTheRestOfTheBufferAndTheStreamGoesOn)
{
    HRESULT hr = E_FAIL;
    // Three bytes after the header, and a header past the end of the file.
    auto shortFile = MakeCom<CPushSource>(FileSettings(Write("short", {0xFF, 9, 9, 9}), "Y800", 4, 2, 30, 1), &hr);
    ASSERT_EQ(hr, S_OK);
    auto pastEnd = MakeCom<CPushSource>(FileSettings(Write("past", {1, 2}), "Y800", 4, 2, 30, 100), &hr);
    ASSERT_EQ(hr, S_OK);
    SampleSource samples(16);
    // The second round shows that the same short content is read again from the header on, with
    // the same result and no failure.
    for (int i = 0; i < 2; ++i) {
        const Filled a = Fill(*shortFile->Pin(), samples);
        EXPECT_EQ(a.hr, S_OK);
        // The three bytes present become the first lumas, and the other five stay at the zeros of
        // the frame buffer. Chroma is 128 throughout, as Y800 carries none.
        EXPECT_EQ(a.bytes, (Bytes{9, 128, 9, 128, 9, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128}));
        const Filled b = Fill(*pastEnd->Pin(), samples);
        EXPECT_EQ(b.hr, S_OK);
        EXPECT_EQ(b.bytes, (Bytes{0, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128}));
    }
}

TEST_F(PushPinTest, RewindStartsAgainAtTheFirstFrameAndTimeZero)
{
    HRESULT hr = E_FAIL;
    auto source = MakeCom<CPushSource>(FileSettings(GreyFile("rw", {1, 2, 3}, 2), "Y800", 4, 2, 30, 2), &hr);
    ASSERT_EQ(hr, S_OK);
    SampleSource samples(16);
    // Two fills move both the file position and the clock. Without a full reset the next fill
    // would give frame 3 at 666666.
    Fill(*source->Pin(), samples);
    Fill(*source->Pin(), samples);
    source->Rewind();
    const Filled f = Fill(*source->Pin(), samples);
    EXPECT_EQ(LumaOf(f), 1);
    EXPECT_EQ(f.start, 0);
    EXPECT_EQ(f.stop, 333333);
}

TEST_F(PushPinTest, EachLayoutIsConvertedIntoTheSample)
{
    // Eight lumas and two chroma planes of two bytes each. The values all differ, so a swapped
    // plane or a shifted pixel cannot pass unnoticed.
    const Bytes planar = {1, 2, 3, 4, 5, 6, 7, 8, 100, 101, 200, 201};
    const struct {
        const char* fourCC;
        Bytes file;
        Bytes expected;
    } cases[] = {
        {"YV12", planar, {1, 200, 2, 100, 3, 201, 4, 101, 5, 200, 6, 100, 7, 201, 8, 101}},
        {"IYUV(I420)", planar, {1, 100, 2, 200, 3, 101, 4, 201, 5, 100, 6, 200, 7, 101, 8, 201}},
        {"Y800(Y8/GREY)", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 128, 2, 128, 3, 128, 4, 128, 5, 128, 6, 128, 7, 128, 8, 128}},
        {"YUY2", {9, 1, 8, 2, 7, 3, 6, 4, 5, 5, 4, 6, 3, 7, 2, 8}, {9, 1, 8, 2, 7, 3, 6, 4, 5, 5, 4, 6, 3, 7, 2, 8}},
        {"RGB3", {9, 1, 8, 2, 7, 3, 6, 4, 5, 5, 4, 6, 3, 7, 2, 8}, {9, 1, 8, 2, 7, 3, 6, 4, 5, 5, 4, 6, 3, 7, 2, 8}},
    };
    // The frame sizes to expect are 12 bytes for the two planar layouts, 8 for grey and 16 for
    // packed. RGB3 goes the packed way: its bytes arrive unchanged.
    for (const auto& c : cases) {
        HRESULT hr = E_FAIL;
        auto source = MakeCom<CPushSource>(FileSettings(Write("frame", c.file), c.fourCC, 4, 2), &hr);
        ASSERT_EQ(hr, S_OK) << c.fourCC;
        EXPECT_EQ(source->Pin()->FrameSize(), static_cast<int>(c.file.size())) << c.fourCC;
        SampleSource samples(16);
        EXPECT_EQ(Fill(*source->Pin(), samples).bytes, c.expected) << c.fourCC;
    }
}

TEST_F(PushPinTest, AFileThatCannotBeOpenedFailsTheFilterWithItsErrorOnce)
{
    const QString missing = m_dir.filePath("missing.raw");
    HRESULT hr = S_OK;
    auto source = MakeCom<CPushSource>(FileSettings(missing, "YV12", 4, 2), &hr);
    EXPECT_EQ(hr, static_cast<HRESULT>(0x80070002u)); // no such file
    // Comparing whole lists checks the count as well as the text: one message box and one debug
    // line for the failure.
    EXPECT_EQ(m_boxes.Texts(), std::vector<QString>{QStringLiteral("Can not read file: ") + missing});
    EXPECT_EQ(Lines(), std::vector<std::string>{"Can not read file: " + missing.toStdString() + "\n"});
    AM_MEDIA_TYPE mt{};
    // The constructor fails through hr but still leaves an object with a pin, so callers must look
    // at hr. The pin then answers E_FAIL to the calls below.
    EXPECT_EQ(source->Pin()->GetMediaType(&mt), E_FAIL);
    ALLOCATOR_PROPERTIES request{0, 0, 1, 0};
    auto allocator = MakeCom<CMemAllocator>();
    EXPECT_EQ(source->Pin()->DecideBufferSize(allocator.get(), &request), E_FAIL);
    SampleSource samples(16);
    EXPECT_EQ(source->Pin()->FillBuffer(samples.Get().get()), E_FAIL);
    // Even on a failed pin a null sample gives E_POINTER, so the argument is checked before the
    // state.
    EXPECT_EQ(source->Pin()->FillBuffer(nullptr), E_POINTER);
}

TEST_F(PushPinTest, AnUnreadableFileGivesItsPermissionErrorAsTheStatus)
{
    const QString path = GreyFile("secret", {1});
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    // Permissions do not bind the superuser: test in a child that has given them up.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dropping the superuser's rights cannot be undone, which is why it happens in the child;
        // the parent keeps its rights for the rest of the run.
        if (geteuid() == 0 && setuid(65534) != 0)
            _exit(3);
        int boxes = 0;
        message_box::ScopedHandler count([&](const QString&, const QString&, unsigned) { return ++boxes, IDOK; });
        HRESULT hr = S_OK;
        auto source = MakeCom<CPushSource>(FileSettings(path, "YV12", 4, 2), &hr);
        // _exit skips destructors and exit handlers, so the child neither removes the temporary
        // directory it shares with the parent nor goes on to run or report tests.
        _exit(hr == HresultFromErrno(EACCES) && boxes == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exit status has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not drop privileges; 1: wrong status or message count";
}

TEST_F(PushPinTest, TheFileIsHeldExclusivelyUntilTheFilterGoes)
{
    const QString path = GreyFile("held", {1});
    HRESULT hr = E_FAIL;
    auto first = MakeCom<CPushSource>(FileSettings(path, "Y800", 4, 2), &hr);
    ASSERT_EQ(hr, S_OK);
    CFile other;
    EXPECT_FALSE(other.Open(path, 0));
    auto second = MakeCom<CPushSource>(FileSettings(path, "Y800", 4, 2), &hr);
    // The second open does not wait for the holder; it fails at once with the error of a lock that
    // is taken.
    EXPECT_EQ(hr, HresultFromErrno(EWOULDBLOCK));
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
    // Dropping the last reference destroys the filter and closes its file. The failed second
    // filter still exists while its replacement is built, so it must not hold the file either.
    first = nullptr;
    second = MakeCom<CPushSource>(FileSettings(path, "Y800", 4, 2), &hr);
    EXPECT_EQ(hr, S_OK);
}

TEST_F(PushPinTest, AReadErrorIsReportedOnceAndTheStreamGoesOn)
{
    HRESULT hr = E_FAIL;
    // This file opens normally, but reading at offset 0 touches an unmapped address and gives EIO,
    // so the failure comes in FillBuffer and not in the constructor.
    auto source = MakeCom<CPushSource>(FileSettings(QStringLiteral("/proc/self/mem"), "Y800", 4, 2), &hr);
    ASSERT_EQ(hr, S_OK);
    SampleSource samples(16);
    for (int i = 0; i < 3; ++i) {
        const Filled f = Fill(*source->Pin(), samples);
        EXPECT_EQ(f.hr, S_OK);
        EXPECT_EQ(f.start, i * 333333);
    }
    // Three failed reads leave one line, while the calls return S_OK and the stamps keep rising.
    EXPECT_EQ(Lines(), std::vector<std::string>{"CPushPin::FillBuffer() read error " + std::to_string(EIO) + "\n"});
}

TEST_F(PushPinTest, SettingsWithoutASizeOrRateAreRefused)
{
    HRESULT hr = S_OK;
    auto source = MakeCom<CPushSource>(FileSettings(GreyFile("z", {1}), "Y800", 4, 2, 0), &hr);
    EXPECT_EQ(hr, E_INVALIDARG);
    source = MakeCom<CPushSource>(FileSettings(GreyFile("z2", {1}), "Y800", 0, 2), &hr);
    EXPECT_EQ(hr, E_INVALIDARG);
}

// Sends one datagram to a port on the loopback interface and does not wait for its arrival; the
// receiver sees it once events are pumped.
void SendTo(unsigned port, const Bytes& bytes)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(fd);
}

TEST_F(PushPinTest, InUdpModeTheNewestDatagramIsTheFrameAndRepeatsUntilTheNext)
{
    RawVideoSettings s = FileSettings(QString(), "Y800", 4, 2);
    // A set port selects UDP mode. The file name does not decide it: other tests here use a port
    // with an empty name and with the name of an existing file.
    s.port = static_cast<int>(test_env::FreeUdpPort());
    s.fileName = QStringLiteral("udp:%1").arg(s.port);
    HRESULT hr = E_FAIL;
    auto source = MakeCom<CPushSource>(s, &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_TRUE(source->Pin()->IsUdpMode());
    SampleSource samples(16);
    // Before any datagram the frame is all zero luma with neutral chroma. This fill uses up time
    // stamp 0, so the loop below starts at n = 1.
    EXPECT_EQ(Fill(*source->Pin(), samples).bytes,
              (Bytes{0, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128}));
    SendTo(static_cast<unsigned>(s.port), {1, 2, 3, 4, 5, 6, 7, 8});
    // The socket is served by the event loop, so events must run before the datagram can reach the
    // pin. Its debug line is the sign that it has arrived.
    test_env::PumpUntil([&] { return !Lines().empty(); }, 2000);
    ASSERT_EQ(Lines().size(), 1u);
    for (REFERENCE_TIME n = 1; n <= 2; ++n) {
        const Filled f = Fill(*source->Pin(), samples);
        EXPECT_EQ(f.bytes, (Bytes{1, 128, 2, 128, 3, 128, 4, 128, 5, 128, 6, 128, 7, 128, 8, 128}));
        EXPECT_EQ(f.start, n * 333333);
    }
    source->Rewind();
    EXPECT_EQ(Fill(*source->Pin(), samples).start, 0);
}

TEST_F(PushPinTest, APortInUseFailsTheFilter)
{
    RawVideoSettings s = FileSettings(QString(), "YV12", 4, 2);
    s.port = static_cast<int>(test_env::FreeUdpPort());
    HRESULT hr = E_FAIL;
    auto first = MakeCom<CPushSource>(s, &hr);
    ASSERT_EQ(hr, S_OK);
    auto second = MakeCom<CPushSource>(s, &hr);
    // The failed bind reaches the caller as E_OUTOFMEMORY, not as an error code of the socket.
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Could not create m_pSocket\n"});
    // Releasing the first filter frees the port for a new one.
    first = nullptr;
    second = MakeCom<CPushSource>(s, &hr);
    EXPECT_EQ(hr, S_OK);
}

// An odd width: every YUY2 frame (the file's or datagram's, the sample, the advertised size)
// holds whole pixel pairs, a 3-pixel row taking 8 bytes; the 4:2:0 file keeps its own size.
TEST_F(PushPinTest, AnOddWidthSizesEveryYuy2FrameInWholePixelPairs)
{
    // Three pixels round up to two pairs of 4 bytes, so a row takes 8 bytes and two rows 16. In
    // the first row the last pair is 3, 11, 3, 21: the padding pixel repeats the luma 3.
    const Bytes packed = {1, 10, 2, 20, 3, 11, 3, 21, 4, 10, 5, 20, 6, 11, 6, 21};
    // Six lumas and two chroma planes of 2 x 1, 10 bytes in all. Luma has no padding here; it
    // appears in the conversion, which must give the same bytes as packed.
    const Bytes planar = {1, 2, 3, 4, 5, 6, 10, 11, 20, 21};
    const struct {
        const char* fourCC;
        Bytes file;
        bool udp;
    } cases[] = {{"YUY2", packed, false}, {"YUY2", packed, true}, {"IYUV(I420)", planar, false}};
    for (const auto& c : cases) {
        RawVideoSettings s = FileSettings(Write("odd", c.file), c.fourCC, 3, 2);
        if (c.udp)
            s.port = static_cast<int>(test_env::FreeUdpPort());
        HRESULT hr = E_FAIL;
        auto source = MakeCom<CPushSource>(s, &hr);
        ASSERT_EQ(hr, S_OK) << c.fourCC;
        CPushPin* pin = source->Pin();
        EXPECT_EQ(pin->FrameSize(), static_cast<int>(c.file.size())) << c.fourCC;
        EXPECT_EQ(pin->VideoInfo().bmiHeader.biSizeImage, 16u) << c.fourCC;
        AM_MEDIA_TYPE mt{};
        ASSERT_EQ(pin->GetMediaType(&mt), S_OK);
        EXPECT_EQ(mt.lSampleSize, 16u);
        FreeMediaType(mt);
        auto allocator = MakeCom<CMemAllocator>();
        ALLOCATOR_PROPERTIES request{0, 0, 1, 0};
        ASSERT_EQ(pin->DecideBufferSize(allocator.get(), &request), S_OK);
        // DecideBufferSize writes the size it needs into the caller's request.
        EXPECT_EQ(request.cbBuffer, 16);
        if (c.udp) {
            SendTo(static_cast<unsigned>(s.port), c.file);
            test_env::PumpUntil([&] { return !Lines().empty(); }, 2000);
            ASSERT_EQ(Lines().size(), 1u);
            // rfind with position 0 tests for a prefix; the text after it, which depends on the
            // sender, is left out.
            EXPECT_EQ(Lines()[0].rfind("16 bytes data from ", 0), 0u) << Lines()[0];
        }
        SampleSource samples(16);
        EXPECT_EQ(Fill(*pin, samples).bytes, packed) << c.fourCC << (c.udp ? " from the port" : "");
    }
}
} // namespace
