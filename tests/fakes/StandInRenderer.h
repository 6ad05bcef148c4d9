// A stand-in video renderer: every configuration interface the strategies call, recorded, with
// injectable refusals, and one input pin.
#pragma once

#include <optional>

#include "platform/media/render/RendererInterfaces.h"
#include "tests/fakes/StandInFilterBase.h"

// Combines the interfaces of two windowless renderer generations and of the enhanced renderer in
// one object, so one fake serves each strategy. A test sets the status fields and
// givesWindowlessControl, runs the code under test, then reads the recorded fields. Methods that
// two interfaces declare with the same signature share one override and hence one record.
class StandInRenderer final : public StandInFilterBase<IVMRFilterConfig9, IVMRFilterConfig, IVMRWindowlessControl9,
                                                       IVMRWindowlessControl, IMFGetService, IMFVideoDisplayControl> {
public:
    // The input exists from construction, so a test can connect to it at once.
    StandInRenderer() { input = AddPin(PINDIR_INPUT); }

    StandInPin* input;

    // Statuses the calls give back; a failure leaves the setting unchanged.
    HRESULT renderingModeStatus = S_OK;
    // Governs both SetVideoClippingWindow and SetVideoWindow.
    HRESULT clippingWindowStatus = S_OK;
    HRESULT aspectRatioStatus = S_OK;
    HRESULT getServiceStatus = S_OK;
    bool givesWindowlessControl = true;

    // Empty until a mode is accepted, which sets "never called" apart from a mode of 0.
    std::optional<DWORD> renderingMode;
    HWND window = nullptr;
    std::optional<DWORD> aspectRatioMode;
    std::optional<RECT> destination;
    // Rewritten by each SetVideoPosition of either kind; false also means that none was called
    // yet.
    bool sourceWasWholeFrame = false;
    // Counts both forms of RepaintVideo; the next two fields come only from the one with
    // arguments.
    int repaints = 0;
    HWND repaintWindow = nullptr;
    HDC repaintDc = nullptr;
    int displayModeChanges = 0;

    HRESULT QueryInterface(REFIID iid, void** object) override;

    // Both filter configurations.
    HRESULT SetRenderingMode(DWORD mode) override;
    HRESULT GetRenderingMode(DWORD* mode) override;

    // Both windowless controls.
    HRESULT GetNativeVideoSize(LONG* width, LONG* height, LONG* arWidth, LONG* arHeight) override;
    HRESULT SetVideoPosition(const RECT* source, const RECT* destination) override;
    HRESULT GetVideoPosition(RECT* source, RECT* destination) override;
    HRESULT SetAspectRatioMode(DWORD mode) override;
    HRESULT GetAspectRatioMode(DWORD* mode) override;
    HRESULT SetVideoClippingWindow(HWND window) override;
    HRESULT RepaintVideo(HWND window, HDC dc) override;
    HRESULT DisplayModeChanged() override;
    HRESULT SetBorderColor(COLORREF color) override;

    // The enhanced renderer's service and display control.
    HRESULT GetService(REFGUID service, REFIID iid, void** object) override;
    HRESULT GetNativeVideoSize(SIZE* video, SIZE* aspectRatio) override;
    HRESULT SetVideoPosition(const MFVideoNormalizedRect* source, const RECT* destination) override;
    HRESULT GetVideoPosition(MFVideoNormalizedRect* source, RECT* destination) override;
    HRESULT SetVideoWindow(HWND window) override;
    HRESULT GetVideoWindow(HWND* window) override;
    HRESULT RepaintVideo() override;
};
