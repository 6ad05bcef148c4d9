// The simulator's file mode against files that change or break under it: a header past the end,
// the file cut short, removed or replaced by a folder while playing, a folder from the start.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/MemAllocator.h"
#include "simulator/PushSource.h"
#include "tests/fakes/MessageBoxRecorder.h"

namespace {
using Bytes = std::vector<std::uint8_t>;
constexpr int kWidth = 4;
constexpr int kHeight = 2;
// Two bytes per pixel, since the pin delivers YUY2: the 8-byte Y800 frame in the file becomes a
// 16-byte sample.
constexpr LONG kSampleBytes = kWidth * kHeight * 2;

class RawFileFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pool holds a single buffer, so a test must release one sample before it asks for the
        // next, or GetBuffer waits for it.
        ALLOCATOR_PROPERTIES request{1, kSampleBytes, 1, 0};
        ALLOCATOR_PROPERTIES actual{};
        ASSERT_EQ(m_allocator->SetProperties(&request, &actual), S_OK);
        ASSERT_EQ(m_allocator->Commit(), S_OK);
    }
    void TearDown() override { m_allocator->Decommit(); }

    // Grey Y800 frames of 4 x 2, one per value, after head bytes of 0xFF.
    QString WriteFile(std::initializer_list<int> values, int head = 0)
    {
        // The local QFile flushes and closes on return, so the bytes are on disk before a test
        // opens the source.
        QFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // No test uses 0xFF as a frame value, so a wrong offset shows: with a head of 2, reading
        // from byte 0 gives two 0xFF and six 0x10, which NextLuma reports as -1.
        file.write(QByteArray(head, '\xFF'));
        for (const int v : values)
            file.write(QByteArray(kWidth * kHeight, static_cast<char>(v)));
        return m_path;
    }
    // Hands back the filter even when hr reports a failure, which lets a test go on to call its
    // pin.
    ComPtr<CPushSource> Open(int head, HRESULT* hr)
    {
        RawVideoSettings s;
        s.fileName = m_path;
        s.fourCC = QStringLiteral("Y800");
        s.width = kWidth;
        s.height = kHeight;
        s.fps = 30;
        s.head = head;
        return MakeCom<CPushSource>(s, hr);
    }
    // The luma of the next frame (every pixel must have the same one), -1 when it is not whole.
    int NextLuma(CPushSource& source)
    {
        ComPtr<IMediaSample> sample;
        EXPECT_EQ(m_allocator->GetBuffer(sample.put(), nullptr, nullptr, 0), S_OK);
        EXPECT_EQ(source.Pin()->FillBuffer(sample.get()), S_OK);
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        // Luma sits at the even offsets, here 0 to 14; the chroma bytes between them are not
        // checked.
        for (int i = 2; i < kSampleBytes; i += 2)
            if (data[i] != data[0])
                return -1;
        return data[0];
    }

    QTemporaryDir m_dir;
    // Built from m_dir, so it must stay declared after it.
    QString m_path = m_dir.filePath("frames.raw");
    ComPtr<CMemAllocator> m_allocator = MakeCom<CMemAllocator>();
    MessageBoxRecorder m_boxes;
};

TEST_F(RawFileFaults, AHeaderBeyondTheEndGivesBlackFramesAndTheStreamGoesOn)
{
    // The file is 4 + 8 = 12 bytes long, so a head of 100 starts well past its end.
    WriteFile({0x40}, 4);
    HRESULT hr = E_FAIL;
    auto source = Open(100, &hr);
    ASSERT_EQ(hr, S_OK);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(NextLuma(*source), 0) << i;
    EXPECT_TRUE(m_boxes.Texts().empty());
}

struct MidStreamFault {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::function<void(const QString& path)> apply;
};

class RawFileChangedWhilePlaying : public RawFileFaults, public ::testing::WithParamInterface<MidStreamFault> {};

// Whatever happens to the file, every frame stays whole and is one the file held.
TEST_P(RawFileChangedWhilePlaying, KeepsDeliveringWholeFramesItHeld)
{
    // 26 bytes in all, with frames at offsets 2, 10 and 18.
    WriteFile({0x10, 0x20, 0x30}, 2);
    HRESULT hr = E_FAIL;
    auto source = Open(2, &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(NextLuma(*source), 0x10);
    EXPECT_EQ(NextLuma(*source), 0x20);
    // A failed ASSERT inside apply leaves only the lambda; the loop below still runs.
    GetParam().apply(m_path);
    // One of the three frames is still unread, so seven reads also cover what happens past the
    // end.
    for (int i = 0; i < 7; ++i) {
        const int luma = NextLuma(*source);
        EXPECT_TRUE(luma == 0x10 || luma == 0x20 || luma == 0x30) << "frame " << i << " luma " << luma;
    }
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// The cut inside a frame leaves 13 bytes: the head, the whole 0x10 frame and three bytes of the
// 0x20 one.
INSTANTIATE_TEST_SUITE_P(
    Faults, RawFileChangedWhilePlaying,
    testing::Values(MidStreamFault{"Removed", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }},
                    MidStreamFault{"ReplacedByAFolder",
                                   [](const QString& path) {
                                       ASSERT_TRUE(QFile::remove(path));
                                       ASSERT_TRUE(QDir().mkdir(path));
                                   }},
                    MidStreamFault{"CutInsideAFrame",
                                   [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 2 + 8 + 3)); }},
                    MidStreamFault{"CutToNothing", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 0)); }}),
    [](const testing::TestParamInfo<MidStreamFault>& row) { return row.param.name; });

TEST_F(RawFileFaults, AFolderInPlaceOfTheFileFailsTheFilterWithOneMessage)
{
    ASSERT_TRUE(QDir().mkdir(m_path));
    // Starts as success, so the failure checked below must come from the constructor.
    HRESULT hr = S_OK;
    auto source = Open(0, &hr);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
    ComPtr<IMediaSample> sample;
    // Fetched by hand because NextLuma expects FillBuffer to succeed.
    ASSERT_EQ(m_allocator->GetBuffer(sample.put(), nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(source->Pin()->FillBuffer(sample.get()), E_FAIL);
}
} // namespace
