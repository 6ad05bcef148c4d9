// A push source playing an RTP port, filled as the graph would fill it, and a UDP sender for
// hand-made packets.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/media/graph/MemAllocator.h"
#include "platform/media/graph/SourceStatistics.h"
#include "simulator/PushSource.h"
#include "simulator/RtpReceiver.h"

namespace rtp_test {
// Plays one RTP port without a filter graph. Start builds a push source from the settings and
// commits an allocator for it; NextFrame waits on the receiver's frame-ready descriptor, takes a
// buffer and has the pin fill it. NextFrame and Statistics use the source unchecked, so they need
// a successful Start before them and no Stop in between. Sender is the other end and sends a
// test's bytes unchanged to a port on the loopback address.
class RtpPlayback {
public:
    ~RtpPlayback()
    {
        if (m_allocator)
            m_allocator->Decommit();
    }

    HRESULT Start(const RawVideoSettings& settings)
    {
        // A constructor returns nothing, so the source reports through hr; starting at E_FAIL
        // means that one which never sets it counts as failed.
        HRESULT hr = E_FAIL;
        m_source = MakeCom<CPushSource>(settings, &hr);
        if (FAILED(hr))
            return hr;
        m_allocator = MakeCom<CMemAllocator>();
        // A single buffer of one whole frame, with alignment 1 and no prefix, so a test should let
        // go of one sample before it asks for the next.
        ALLOCATOR_PROPERTIES request{1, static_cast<LONG>(m_source->Pin()->VideoInfo().bmiHeader.biSizeImage), 1, 0};
        ALLOCATOR_PROPERTIES actual{};
        hr = m_allocator->SetProperties(&request, &actual);
        return SUCCEEDED(hr) ? m_allocator->Commit() : hr;
    }
    static RawVideoSettings Settings(unsigned port, const char* fourCC, int width, int height, int fps = 30)
    {
        RawVideoSettings settings;
        settings.source = FrameSource::Rtp;
        settings.port = static_cast<int>(port);
        settings.fileName = QStringLiteral("rtp:%1").arg(port);
        settings.fourCC = QString::fromLatin1(fourCC);
        settings.width = width;
        settings.height = height;
        settings.fps = fps;
        return settings;
    }
    // Waits up to timeoutMs for a complete frame, then fills a sample with it through the pin.
    bool NextFrame(ComPtr<IMediaSample>& sample, int timeoutMs)
    {
        pollfd fd{m_source->Pin()->Rtp()->Frames().FrameReadyEvent(), POLLIN, 0};
        // poll gives 0 on a timeout and -1 on an error; both end here as "no frame".
        if (::poll(&fd, 1, timeoutMs) != 1)
            return false;
        if (FAILED(m_allocator->GetBuffer(sample.put(), nullptr, nullptr, 0)))
            return false;
        // Compared with S_OK, since SUCCEEDED would also accept S_FALSE.
        return m_source->Pin()->FillBuffer(sample.get()) == S_OK;
    }
    SourceStatistics Statistics() const
    {
        ComPtr<ISourceStatistics> statistics;
        SourceStatistics totals;
        if (SUCCEEDED(m_source->QueryInterface(ISourceStatistics::kIid, reinterpret_cast<void**>(statistics.put()))))
            statistics->GetStatistics(&totals);
        return totals;
    }
    void Stop()
    {
        if (m_allocator)
            m_allocator->Decommit();
        // With the pointer cleared, the destructor does not decommit a second time.
        m_allocator = nullptr;
        m_source = nullptr;
    }
    CPushSource* Source() const { return m_source.get(); }

private:
    ComPtr<CPushSource> m_source;
    ComPtr<CMemAllocator> m_allocator;
};

// Sends datagrams to a port of this machine.
class Sender {
public:
    explicit Sender(unsigned port) : m_fd(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        m_to.sin_family = AF_INET;
        m_to.sin_port = htons(static_cast<std::uint16_t>(port));
        m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Sender() { ::close(m_fd); }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    bool Send(const std::vector<std::uint8_t>& bytes)
    {
        return ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&m_to), sizeof m_to) ==
               static_cast<ssize_t>(bytes.size());
    }

private:
    int m_fd;
    sockaddr_in m_to{};
};
} // namespace rtp_test
