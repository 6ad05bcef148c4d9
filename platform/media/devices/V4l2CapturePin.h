// The output pin of a V4L2 capture filter: offers the device's formats, takes SetFormat, streams.
#pragma once

#include <linux/videodev2.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "platform/media/devices/MappedBuffer.h"
#include "platform/media/devices/UniqueFd.h"
#include "platform/media/devices/V4l2Device.h"
#include "platform/media/devices/V4l2Formats.h"
#include "platform/media/graph/BaseOutputPin.h"
#include "platform/media/graph/PixelFormats.h"

class V4l2CapturePin final : public CBaseOutputPin, public IAMStreamConfig {
public:
    // The pin has no device and offers nothing until Attach gives it the filter's open node.
    V4l2CapturePin(CBaseFilter* filter, CCritSec* lock);
    ~V4l2CapturePin() override;

    // Called while the filter is stopped and unconnected: the open node (borrowed until Detach)
    // and the formats it offers. A preferred format (the one chosen for the camera) is offered
    // first and is the only one taken, whatever SetFormat chose; if the driver refuses it, one
    // debug line says so and the pin takes what it would without it.
    void Attach(V4l2Device& device, std::vector<V4l2Format> formats, std::optional<V4l2Format> preferred = {});
    // Stops any streaming and lets go of the node; the pin offers nothing again and forgets
    // SetFormat's choice.
    void Detach();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CBasePin::AddRef(); }
    ULONG Release() override { return CBasePin::Release(); }

    // Types: every format and size of the device; once SetFormat chose one, only that one is
    // taken (and listed with the frame time SetFormat asked for).
    HRESULT CheckMediaType(const MediaType* type) override;
    HRESULT GetMediaType(int position, MediaType* type) override;
    // Sets the device to the agreed format before the allocator is sized.
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    // Maps the buffers, starts the device and the streaming thread; undone by Inactive.
    HRESULT Active() override;
    HRESULT Inactive() override;

    // IAMStreamConfig. SetFormat takes one of the offered formats (any frame time: the device
    // gets the nearest it has) for the next connection; null goes back to taking any.
    HRESULT SetFormat(AM_MEDIA_TYPE* type) override;
    HRESULT GetFormat(AM_MEDIA_TYPE** type) override;
    HRESULT GetNumberOfCapabilities(int* count, int* size) override;
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override;

    // The format the device was set to for the connection; false while unconnected.
    bool FormatInUse(v4l2_pix_format* pix, v4l2_fract* interval) const;
    // Totals since the stream started; any thread.
    std::uint64_t FramesDelivered() const { return m_framesDelivered.load(std::memory_order_relaxed); }
    std::uint64_t FramesDroppedByDriver() const { return m_framesDropped.load(std::memory_order_relaxed); }
    // The errno of the last refusal to set the format or start streaming (EBUSY, ENOSPC, ...)
    // since Attach; 0 when none.
    int LastDeviceError() const { return m_lastError.load(std::memory_order_relaxed); }

private:
    // Index of the offered format the type names (same layout and size), if any.
    std::optional<std::size_t> FindFormat(const AM_MEDIA_TYPE& type) const;
    HRESULT StartDevice();
    // Records error as the device's refusal to stream; its status.
    HRESULT Refused(int error);
    void StopDevice();
    // Runs on the streaming thread: waits for buffers, copies and delivers them, requeues.
    void Stream();
    // Hands one filled device buffer downstream; false when the receiver wants no more.
    bool DeliverBuffer(const v4l2_buffer& buffer);
    // Gives a buffer back to the driver; false when the stream must end.
    bool Requeue(std::uint32_t index);
    void EndWithError(int error);
    // Counts the frames the driver skipped before buffer, from its sequence number.
    void CountDropped(const v4l2_buffer& buffer);

    V4l2Device* m_device = nullptr;
    std::vector<V4l2Format> m_formats;
    std::optional<std::size_t> m_chosen;          // SetFormat's choice
    MediaType m_chosenType;                       // with the frame time SetFormat asked for
    std::size_t m_connected = 0;                  // the format of the connection
    bool m_preferred = false;                     // m_formats[0] is the camera's chosen format
    bool m_preferredRefused = false;              // and the driver did not take it
    v4l2_fract m_interval{};                      // the frame interval the device gave the connection
    v4l2_pix_format m_pix{};                      // what the device was set to
    const PixelFormatInfo* m_frameInfo = nullptr; // its frames' layout, looked up at the start
    std::vector<MappedBuffer> m_buffers;
    UniqueFd m_stop;
    std::thread m_thread;
    bool m_started = false;
    int m_queued = 0; // buffers the streaming thread keeps in the driver's queue
    // Stream time rebasing: driver timestamps offset onto the graph's stream time.
    std::optional<REFERENCE_TIME> m_timeOffset;
    REFERENCE_TIME m_lastStart = -1;
    // Statistics: written by the streaming thread, read from any.
    std::atomic<std::uint64_t> m_framesDelivered{0};
    std::atomic<std::uint64_t> m_framesDropped{0};
    std::optional<std::uint32_t> m_lastSequence; // streaming thread only
    std::atomic<int> m_lastError{0};
};
