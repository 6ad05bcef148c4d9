// The camera session's statistics, snapshot, recording and sending.
#include "liveview/SessionOutputs.h"

#include <cstring>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QTimer>
#include <QWidget>

#include "app/resources/ids/Resource.h"
#include "liveview/RtpVideoSender.h"
#include "liveview/Y4mRecorder.h"
#include "platform/base/DebugOutput.h"
#include "platform/framework/File.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/Resources.h"

namespace {
// Connects a running camera session to its outputs by placing a picture keeper, a file sink and a
// stream sink in the grabber and by sampling counters on a timer. Prepare comes first, then Begin;
// at teardown FinishWriting comes before End. The timer doubles as the running flag: without it
// Refresh does nothing and neither a recording nor a stream can start. When a recording or stream
// is stopped, its counts move into the "Before" totals, so the session's numbers carry on across
// several of them.
constexpr int kRefreshMs = 1000;

// Takes errno values. strerror answers in the locale's encoding, hence fromLocal8Bit.
QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
} // namespace

SessionOutputs::SessionOutputs(CGrabberCB& grabber, CFile& file) : m_grabber(grabber), m_file(file) {}

// Defined here because the header only declares QTimer and Y4mRecorder, and unique_ptr needs the
// complete types to delete them.
SessionOutputs::~SessionOutputs() = default;

void SessionOutputs::Prepare(int width, int height)
{
    // The keeper gets its size before the grabber learns of it, so no frame reaches it unprepared.
    m_pictureKeeper.Reset(width, height);
    m_grabber.SetPictureKeeper(&m_pictureKeeper);
    m_grabber.ResetFramesReceived();
}

void SessionOutputs::Begin(QWidget* pane, const SessionFacts& facts, ComPtr<IVideoOverlay> overlay,
                           ComPtr<ISourceStatistics> source)
{
    m_pane = pane;
    m_pOverlay = std::move(overlay);
    m_pSource = std::move(source);
    // These must be zero before Counters() is called below, since it adds them to the live counts.
    m_recordedBefore = m_recordDroppedBefore = m_sentBefore = m_packetsBefore = m_sendDroppedBefore = 0;
    m_statistics.Start(facts, Counters());
    m_pTimer = std::make_unique<QTimer>();
    m_pTimer->setInterval(kRefreshMs);
    // The connection needs no context object: it ends with the timer, which this object owns.
    QObject::connect(m_pTimer.get(), &QTimer::timeout, [this] { Refresh(); });
    m_pTimer->start();
    // Started before the first Refresh, which calls restart() on it. That first call puts text up
    // at once, without waiting a full interval.
    m_sinceRefresh.start();
    Refresh();
}

SessionCounters SessionOutputs::Counters() const
{
    SessionCounters c;
    c.received = m_grabber.FramesReceived();
    c.hasRenderer = m_pOverlay && SUCCEEDED(m_pOverlay->GetRendererStatistics(&c.renderer));
    c.hasSource = m_pSource && SUCCEEDED(m_pSource->GetStatistics(&c.source));
    c.recording = IsRecording();
    // Stopped recordings plus the current one: after a first recording of 120 frames and 30 so far
    // in a second, this gives 150. The other totals below work the same way.
    c.recorded = m_recordedBefore + (m_pRecorder ? m_pRecorder->FramesWritten() : 0);
    c.recordDropped = m_recordDroppedBefore + (m_pRecorder ? m_pRecorder->FramesDropped() : 0);
    c.sending = IsSending();
    c.framesSent = m_sentBefore + (m_pSender ? m_pSender->FramesSent() : 0);
    c.packetsSent = m_packetsBefore + (m_pSender ? m_pSender->PacketsSent() : 0);
    c.sendDropped = m_sendDroppedBefore + (m_pSender ? m_pSender->FramesDropped() : 0);
    return c;
}

void SessionOutputs::Refresh()
{
    if (!m_pTimer)
        return;
    // The time really elapsed is used, as a timer may fire late: after 1040 ms the rates are
    // divided by 1.04, not by 1.
    const double seconds = static_cast<double>(m_sinceRefresh.restart()) / 1000.0;
    const QString text = m_statistics.Sample(Counters(), seconds);
    // A QPointer turns null when the widget is destroyed, so a pane that went first is skipped.
    if (m_pane)
        m_pane->setAccessibleDescription(text);
    if (m_pOverlay)
        m_pOverlay->SetOverlayText(m_bShowStatistics ? text : QString());
}

void SessionOutputs::SetShowStatistics(bool show)
{
    m_bShowStatistics = show;
    // Shows the last text made and takes no new sample, which would cut the interval the next
    // rates are measured over.
    if (m_pOverlay)
        m_pOverlay->SetOverlayText(show ? m_statistics.Text() : QString());
}

void SessionOutputs::FinishWriting()
{
    if (m_pTimer)
        OutputDebugString(m_statistics.TotalsLine(Counters()));
    // The recorder is finished but not destroyed: the grabber may still point to it until the view
    // has cleared the sinks, and End releases it after that.
    if (m_pRecorder)
        m_pRecorder->Finish();
}

void SessionOutputs::End()
{
    // With the timer gone the session counts as ended, so no tick can touch what is released
    // below.
    m_pTimer.reset();
    m_grabber.SetPictureKeeper(nullptr);
    if (m_pRecorder) {
        m_recordedBefore += m_pRecorder->FramesWritten();
        m_recordDroppedBefore += m_pRecorder->FramesDropped();
        m_pRecorder.reset();
    }
    // A failure report still queued for the UI thread now carries an old number and is ignored.
    ++m_nRecording;
    // Only the pointer is dropped here, as the grabber owns the sender.
    m_pSender = nullptr;
    if (m_pOverlay)
        m_pOverlay->SetOverlayText(QString());
    m_pOverlay = nullptr;
    m_pSource = nullptr;
    if (m_pane)
        m_pane->setAccessibleDescription(QString());
    m_pane = nullptr;
}

bool SessionOutputs::SavePicture(const QString& path, QString* error) const
{
    const QImage picture = m_pictureKeeper.Picture();
    if (picture.isNull()) {
        *error = Resources::LoadString(IDS_NO_PICTURE);
        return false;
    }
    // The writer is chosen by the extension typed; without one (or with one no writer knows)
    // the file is a PNG.
    QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    // "shot.JPG" becomes "jpg" and then "jpeg"; "shot" has an empty suffix, which is not in the
    // list, and so becomes "png". The path itself is not changed.
    if (format == "jpg")
        format = "jpeg";
    if (!QImageWriter::supportedImageFormats().contains(format))
        format = "png";
    QImageWriter writer(path, format);
    if (!writer.write(picture)) {
        *error = writer.errorString();
        return false;
    }
    return true;
}

bool SessionOutputs::StartRecording(const QString& path, QString* error)
{
    // With no session, or a recording already running, this returns false and leaves error
    // untouched.
    if (!m_pTimer || m_pRecorder)
        return false;
    int osError = 0;
    if (!m_file.Open(path, CFile::modeWrite | CFile::modeCreate, &osError)) {
        *error = ErrorText(osError);
        return false;
    }
    const SessionFacts& facts = m_statistics.Facts();
    const unsigned recording = ++m_nRecording;
    std::weak_ptr<int> alive = m_alive;
    // Called once on the writer thread: the report crosses to the UI thread.
    auto onError = [this, alive, recording](int osErr) {
        // Without an application object there is no event loop to carry the report, so it is
        // dropped.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [this, alive, recording, osErr] {
                    // Tested on the UI thread, from which this object is driven, so it cannot be
                    // destroyed between the test and the call.
                    if (!alive.expired())
                        OnRecordingFailed(recording, osErr);
                },
                Qt::QueuedConnection);
    };
    m_pRecorder = std::make_unique<Y4mRecorder>(m_file, facts.width, facts.height, facts.rate, std::move(onError));
    m_strRecordPath = path;
    // The sink is attached last, once the recorder is complete, because frames may arrive from
    // then on.
    m_grabber.SetFileSink(m_pRecorder.get());
    return true;
}

void SessionOutputs::StopRecording()
{
    if (!m_pRecorder)
        return;
    // The order matters: detaching stops new frames, Finish writes the queued ones, and only then
    // may the file close. The counts are read after Finish, so they include what it wrote, and
    // before the recorder is destroyed.
    m_grabber.SetFileSink(nullptr);
    m_pRecorder->Finish();
    m_file.Close();
    m_recordedBefore += m_pRecorder->FramesWritten();
    m_recordDroppedBefore += m_pRecorder->FramesDropped();
    m_pRecorder.reset();
    ++m_nRecording;
}

void SessionOutputs::OnRecordingFailed(unsigned recording, int error)
{
    // Starting and stopping each raise the number: the first recording is 1, its stop makes it 2,
    // the next recording is 3. A late report from 1 therefore cannot stop recording 3.
    if (recording != m_nRecording || !m_pRecorder)
        return;
    const QString path = m_strRecordPath;
    StopRecording();
    AfxMessageBox(Resources::LoadString(IDS_RECORD_STOPPED).arg(path, ErrorText(error)), MB_ICONERROR);
}

SendVideoDialog::Started SessionOutputs::StartSending(const DatagramAddress& destination)
{
    SendVideoDialog::Started started;
    const SessionFacts& facts = m_statistics.Facts();
    if (!m_pTimer) {
        started.error = ErrorText(ENOTCONN);
        return started;
    }
    // The sender packs two pixels into a group, so a width such as 641 is refused before anything
    // is stopped or opened.
    if (facts.width % 2 != 0) {
        started.error = Resources::LoadString(IDS_SEND_ODD_WIDTH).arg(facts.width);
        return started;
    }
    // One stream at a time: the earlier one ends before the new socket opens, so if that open
    // fails nothing is being sent.
    StopSending();
    auto sender = std::make_unique<RtpVideoSender>(destination, facts.width, facts.height, facts.rate);
    if (sender->OpenError() != 0) {
        started.error = ErrorText(sender->OpenError());
        return started;
    }
    // The raw pointer is taken before the move, which hands ownership to the grabber and empties
    // the unique_ptr.
    m_pSender = sender.get();
    m_grabber.SetStreamSink(std::move(sender));
    started.sdp = RtpVideoSender::Sdp(destination, facts.width, facts.height, facts.rate);
    return started;
}

void SessionOutputs::StopSending()
{
    if (!m_pSender)
        return;
    // The counts are read and the pointer forgotten before ClearStreamSink, since the grabber owns
    // the sender and it may not be used after that.
    m_sentBefore += m_pSender->FramesSent();
    m_packetsBefore += m_pSender->PacketsSent();
    m_sendDroppedBefore += m_pSender->FramesDropped();
    m_pSender = nullptr;
    m_grabber.ClearStreamSink();
}
