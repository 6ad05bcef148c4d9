// The Capture Format page of a capture device: the pixel format, frame size and frame rate its
// output pin is to ask the driver for, kept for the camera.
#pragma once

#include <memory>
#include <vector>

#include "platform/media/com/ComObject.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/devices/CaptureFormats.h"
#include "platform/media/devices/PropertyPageInterfaces.h"

class QComboBox;
class QLabel;
class QSpinBox;
class QWidget;

class V4l2FormatPage final : public ComObject<IPropertyPage> {
public:
    // Takes the first object that gives ICaptureFormats; E_NOINTERFACE when none does.
    HRESULT SetObjects(ULONG count, IUnknown** objects) override;
    // One tab, "Capture Format": every pixel format the driver lists (its description and
    // FourCC, compressed ones marked), the sizes of the chosen format (a list, or width and
    // height boxes over a stepwise range), the rates of the chosen size, and the format the
    // camera streams in while it plays. It starts at the choice kept for the camera.
    HRESULT Activate(QTabWidget* tabs) override;
    // Keeps the choice for the camera when the user changed it; the next View Camera asks the
    // driver for it.
    HRESULT Apply() override;
    HRESULT Deactivate() override;

private:
    void FillFormats(const CaptureFormatChoice& start);
    void FillSizes(const CaptureFormatChoice& start);
    void FillRates(const CaptureFormatChoice& start);
    void ShowInUse();
    CaptureFormatChoice Selected() const;

    ComPtr<ICaptureFormats> m_formats;
    std::vector<CapturePixelFormat> m_pixelFormats;
    CaptureFrameSizes m_sizes;
    std::vector<CaptureInterval> m_intervals;
    QComboBox* m_format = nullptr;
    QComboBox* m_size = nullptr;
    QWidget* m_range = nullptr;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QLabel* m_rangeText = nullptr;
    QComboBox* m_rate = nullptr;
    QLabel* m_inUse = nullptr;
    bool m_changed = false;
};
