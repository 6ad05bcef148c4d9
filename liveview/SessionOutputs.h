// What a camera session gives besides the picture: the statistics band, a snapshot, a recording
// through the grabber's file sink and a stream through its stream sink.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <memory>

#include "liveview/GrabberCB.h"
#include "liveview/PictureKeeper.h"
#include "liveview/SendVideoDialog.h"
#include "liveview/SessionStatistics.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/SourceStatistics.h"
#include "platform/media/render/VideoOverlay.h"

class CFile;
class QTimer;
class QWidget;
class RtpVideoSender;
class Y4mRecorder;

// Owned by the camera view, which drives it from the UI thread: Begin once the graph runs,
// FinishWriting and End at teardown (around the view closing its file and clearing the sinks).
class SessionOutputs {
public:
    SessionOutputs(CGrabberCB& grabber, CFile& file);
    ~SessionOutputs();
    SessionOutputs(const SessionOutputs&) = delete;
    SessionOutputs& operator=(const SessionOutputs&) = delete;

    // Before the graph is built: the grabber keeps each frame for Save Picture.
    void Prepare(int width, int height);
    // The session runs: pane is its window (its accessible description carries the text);
    // overlay and source may be null (a renderer or source without them).
    void Begin(QWidget* pane, const SessionFacts& facts, ComPtr<IVideoOverlay> overlay,
               ComPtr<ISourceStatistics> source);
    bool IsRunning() const { return static_cast<bool>(m_pTimer); }
    // After the graph stopped: the totals line, then the writer's queue goes to the file.
    void FinishWriting();
    // After the view closed its file and cleared the sinks: everything of the session goes.
    void End();

    // The band over the picture on or off (the text is kept up to date either way).
    void SetShowStatistics(bool show);
    // The step the timer takes once a second: new rates and text, to the band and the pane.
    void Refresh();
    const QString& StatisticsText() const { return m_statistics.Text(); }

    // The frame shown, at the source's size; false and why when there is none or it cannot be written.
    bool SavePicture(const QString& path, QString* error) const;

    bool IsRecording() const { return static_cast<bool>(m_pRecorder); }
    // Opens path and makes the file sink write it; false and why when it cannot be opened.
    bool StartRecording(const QString& path, QString* error);
    // The queued frames go to the file, which is closed.
    void StopRecording();

    bool IsSending() const { return m_pSender != nullptr; }
    SendVideoDialog::Started StartSending(const DatagramAddress& destination);
    void StopSending();

    SessionCounters Counters() const;

private:
    void OnRecordingFailed(unsigned recording, int error);

    CGrabberCB& m_grabber;
    CFile& m_file;
    PictureKeeper m_pictureKeeper;
    SessionStatistics m_statistics;
    QPointer<QWidget> m_pane;
    std::unique_ptr<QTimer> m_pTimer;
    QElapsedTimer m_sinceRefresh;
    ComPtr<IVideoOverlay> m_pOverlay;
    ComPtr<ISourceStatistics> m_pSource;
    bool m_bShowStatistics = false;
    std::unique_ptr<Y4mRecorder> m_pRecorder;
    QString m_strRecordPath;
    unsigned m_nRecording = 0;           // which recording a late error report belongs to
    RtpVideoSender* m_pSender = nullptr; // owned by the grabber as its stream sink
    // Totals of recordings and streams of this session that have already stopped.
    std::uint64_t m_recordedBefore = 0;
    std::uint64_t m_recordDroppedBefore = 0;
    std::uint64_t m_sentBefore = 0;
    std::uint64_t m_packetsBefore = 0;
    std::uint64_t m_sendDroppedBefore = 0;
    // Error reports from the writer thread reach this object only while it lives.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
