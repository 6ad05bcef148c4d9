// The whole application recording the camera simulator as a user does it: a generated I420
// file played, "Record..." from the pane's menu, a file picked, "Stop Recording"; ffmpeg and
// ffprobe read the recording back as the file's own frames at the simulator's size and rate.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "app/resources/ids/Resource.h"
#include "liveview/CameraView.h"
#include "platform/framework/FileDialog.h"
#include "tests/support/PeerTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/app/AppDriver.h"

namespace {
// Goes into DialogInput::fourCCIndex, so it has to select the same layout that the generator is
// given as IYUV.
constexpr int kIyuv = 1;

// Reads a framemd5 listing: lines starting with '#' are headers, and in the others the hash is the
// last comma-separated field. A file that can't be opened gives an empty list, which the callers'
// size checks turn into a failure.
QStringList FrameHashes(const QString& listing)
{
    QFile file(listing);
    QStringList hashes;
    if (!file.open(QIODevice::ReadOnly))
        return hashes;
    for (const QString& line : QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('#')) && !line.trimmed().isEmpty())
            hashes << line.section(QLatin1Char(','), -1).trimmed();
    }
    return hashes;
}

// Source and recording both go through ffmpeg's framemd5, so decoded pictures are compared and the
// container around them doesn't matter.
TEST(RecordSimulator, TheRecordingHoldsTheFilesFramesInOrderAtItsSizeAndRate)
{
    if (!test_env::HasRealDisplay())
        GTEST_SKIP() << "needs a real X server (run under Xvfb)";
    const QString rawgen = peer_test::Tool("vidmo-rawgen");
    const QString ffmpeg = peer_test::FindProgram(QStringLiteral("ffmpeg"));
    const QString ffprobe = peer_test::FindProgram(QStringLiteral("ffprobe"));
    if (rawgen.isEmpty() || ffmpeg.isEmpty() || ffprobe.isEmpty())
        GTEST_SKIP() << "needs vidmo-rawgen, ffmpeg and ffprobe";
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("bars.yuv"));
    ASSERT_EQ(peer_test::Run(rawgen, {"--fourcc", "IYUV", "--size", "176x144", "--frames", "12", raw}), 0);
    // The simulator doubles each chroma row into YUY2 and the grabber takes one back: the
    // recording's frames are the file's, byte for byte.
    const QString expectedListing = dir.filePath(QStringLiteral("expected.md5"));
    // Raw video has no header, so the size and pixel format here must match the generator's. One
    // frame is 176 * 144 * 3 / 2 = 38016 bytes, and the file splits into 12 of them.
    ASSERT_EQ(peer_test::Run(ffmpeg, {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "176x144",
                                      "-i", raw, "-f", "framemd5", expectedListing}),
              0);
    const QStringList expected = FrameHashes(expectedListing);
    ASSERT_EQ(expected.size(), 12);

    auto app = std::make_unique<AppDriver>();
    ASSERT_TRUE(app->Start());
    DialogInput input;
    input.name = raw;
    input.fourCCIndex = kIyuv;
    input.fps = 15;
    // The answer is installed before the menu choice that needs it, and taken away again once the
    // choice returns.
    app->AnswerDialogs(AppDriver::Fill(input));
    app->RightClickAndChoose(app->Find(QStringLiteral("Camera Simulator")), ID_VIEW_CAMERA);
    app->AnswerDialogs(nullptr);
    QImage shot;
    ASSERT_TRUE(app->WaitForBars("record-simulator", &shot));

    const QString recording = dir.filePath(QStringLiteral("simulator.y4m"));
    QString offered;
    {
        // The chooser is scoped to this block, so it answers only the record command. It also
        // keeps the dialog's filter for the check below.
        file_dialog::ScopedChooser chooser([&](const CFileDialog& dialog) -> std::optional<QString> {
            offered = dialog.Filter();
            return recording;
        });
        const MenuState record = app->RightClickPaneAndChoose(ID_RECORD);
        ASSERT_TRUE(record.shown && record.enabled);
    }
    EXPECT_TRUE(offered.contains(QStringLiteral("*.y4m"))) << offered.toStdString();
    ASSERT_TRUE(app->Pane().Outputs().IsRecording());
    // Waiting for 20 frames of a 12-frame file makes the recording run past the file's end, so the
    // loop back to the first frame is tested too.
    ASSERT_TRUE(PumpUntil([&] { return app->Pane().Outputs().Counters().recorded >= 20; }, 15000));
    // The same command id starts and stops recording; the menu text tells which of the two it
    // offered.
    const MenuState stop = app->RightClickPaneAndChoose(ID_RECORD);
    EXPECT_TRUE(stop.texts.contains(QStringLiteral("Stop &Recording"))) << stop.texts.join(',').toStdString();
    EXPECT_FALSE(app->Pane().Outputs().IsRecording());
    // Read after recording has stopped and before the application closes, for comparison with the
    // number of frames in the file.
    const SessionCounters counters = app->Pane().Outputs().Counters();
    // A dropped frame would leave a gap in the sequence compared below.
    EXPECT_EQ(counters.recordDropped, 0u);
    ASSERT_TRUE(app->Close());

    const QString listing = dir.filePath(QStringLiteral("simulator.md5"));
    ASSERT_EQ(peer_test::Run(ffmpeg, {"-v", "error", "-y", "-i", recording, "-f", "framemd5", listing}), 0);
    const QStringList recorded = FrameHashes(listing);
    ASSERT_EQ(recorded.size(), static_cast<qsizetype>(counters.recorded));
    // From wherever recording began, the file's frames one after another, looping.
    const qsizetype start = expected.indexOf(recorded.front());
    // indexOf gives -1 for an unknown hash, which must not reach the index arithmetic below.
    ASSERT_GE(start, 0) << "the first recorded frame is none of the file's";
    // With start 9, recorded frame 5 is compared with expected[14 % 12], the file's frame 2.
    for (qsizetype i = 0; i < recorded.size(); ++i)
        EXPECT_EQ(recorded[i], expected[(start + i) % expected.size()]) << "frame " << i;

    const QString probe = dir.filePath(QStringLiteral("probe.txt"));
    ASSERT_EQ(
        peer_test::Run(ffprobe, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                 "stream=width,height,r_frame_rate", "-of", "default=nw=1", "-o", probe, recording}),
        0);
    QFile probed(probe);
    ASSERT_TRUE(probed.open(QIODevice::ReadOnly));
    const QByteArray text = probed.readAll();
    // One search covers all three values, so they must come out on adjacent lines in this order.
    // The rate is the 15 fps entered in the dialog.
    EXPECT_TRUE(text.contains("width=176\nheight=144\nr_frame_rate=15/1")) << text.toStdString();
}
} // namespace
