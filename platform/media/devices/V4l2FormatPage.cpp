// Building the Capture Format page and keeping its choice.
#include "platform/media/devices/V4l2FormatPage.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {
// Spin boxes work with int. The limit is applied before the cast, so 4,294,967,295 becomes
// 2,147,483,647 and not -1.
int ToInt(std::uint32_t value) { return static_cast<int>(std::min<std::uint32_t>(value, INT_MAX)); }

QString SizeText(std::uint32_t width, std::uint32_t height) { return QStringLiteral("%1 x %2").arg(width).arg(height); }

QString RateText(const CaptureInterval& interval)
{
    // Four significant digits without trailing zeros: 29.97003 shows as 29.97 and 30 as 30.
    return QDialog::tr("%1 fps").arg(FramesPerSecond(interval), 0, 'g', 4);
}

// Codes with fewer than four characters are padded with spaces, as in "Y16 "; the padding is cut
// for display.
QString FourCC(std::uint32_t fourcc) { return QString::fromLatin1(FourCCText(fourcc).c_str()).trimmed(); }

QLabel* PlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // driver texts are never markup
    return label;
}
} // namespace

HRESULT V4l2FormatPage::SetObjects(ULONG count, IUnknown** objects)
{
    // The old object is let go first, whatever follows. A count of 0 thus clears the page, and
    // after a failure Activate returns E_UNEXPECTED.
    m_formats = nullptr;
    if (count == 0)
        return S_OK;
    if (!objects)
        return E_POINTER;
    // Null entries are skipped and the loop ends at the first object that fills m_formats, so the
    // pointer itself is the test for success.
    for (ULONG i = 0; i < count && !m_formats; ++i)
        if (objects[i])
            objects[i]->QueryInterface(ICaptureFormats::kIid, m_formats.put_void());
    return m_formats ? S_OK : E_NOINTERFACE;
}

HRESULT V4l2FormatPage::Activate(QTabWidget* tabs)
{
    if (!tabs)
        return E_POINTER;
    if (!m_formats)
        return E_UNEXPECTED;
    // Asked for before any widget exists, so a failure leaves the tabs as they were.
    const HRESULT hr = m_formats->GetPixelFormats(&m_pixelFormats);
    if (FAILED(hr))
        return hr;
    // The page is a child of tabs and the widgets below are its descendants, so Qt deletes them.
    // The members only borrow the pointers.
    auto* page = new QWidget(tabs);
    auto* form = new QFormLayout(page);
    m_format = new QComboBox(page);
    m_format->setAccessibleName(QDialog::tr("Pixel format"));
    m_size = new QComboBox(page);
    m_size->setAccessibleName(QDialog::tr("Frame size"));
    m_range = new QWidget(page);
    auto* rangeRow = new QHBoxLayout(m_range);
    rangeRow->setContentsMargins(0, 0, 0, 0);
    m_width = new QSpinBox(m_range);
    m_width->setAccessibleName(QDialog::tr("Frame width"));
    m_height = new QSpinBox(m_range);
    m_height->setAccessibleName(QDialog::tr("Frame height"));
    m_rangeText = PlainLabel(QString(), m_range);
    rangeRow->addWidget(m_width);
    rangeRow->addWidget(PlainLabel(QStringLiteral("x"), m_range));
    rangeRow->addWidget(m_height);
    rangeRow->addWidget(m_rangeText, 1);
    m_rate = new QComboBox(page);
    m_rate->setAccessibleName(QDialog::tr("Frame rate"));
    m_inUse = PlainLabel(QString(), page);
    m_inUse->setAccessibleName(QDialog::tr("Format in use"));
    // One form cell holds both ways to choose a size, the list and the width and height boxes;
    // FillSizes shows at most one of them.
    auto* sizeCell = new QWidget(page);
    auto* sizeColumn = new QVBoxLayout(sizeCell);
    sizeColumn->setContentsMargins(0, 0, 0, 0);
    sizeColumn->addWidget(m_size);
    sizeColumn->addWidget(m_range);
    // A buddy makes the letter after "&" move the focus to the widget. It is set by hand because
    // the label of the size row sits beside sizeCell, not beside the box that should get the
    // focus.
    const auto buddy = [page](const QString& text, QWidget* widget) {
        QLabel* label = PlainLabel(text, page);
        label->setBuddy(widget);
        return label;
    };
    form->addRow(buddy(QDialog::tr("&Pixel format:"), m_format), m_format);
    form->addRow(buddy(QDialog::tr("Frame &size:"), m_size), sizeCell);
    form->addRow(buddy(QDialog::tr("Frame &rate:"), m_rate), m_rate);
    form->addRow(PlainLabel(QDialog::tr("In use:"), page), m_inUse);
    QLabel* note = PlainLabel(QDialog::tr("The choice is kept for this camera and used from its next View Camera."),
                              page);
    note->setWordWrap(true);
    form->addRow(note);

    // The kept choice comes first, then the format in use. A format, size or rate that the lists
    // don't contain falls back to the first entry, or to the largest size of a range.
    CaptureFormatChoice start;
    if (m_formats->GetChoice(&start) != S_OK)
        m_formats->GetFormatInUse(&start);
    FillFormats(start);
    ShowInUse();

    // The activated signal comes only from the user, not from setCurrentIndex, so filling the
    // boxes never marks the page as changed.
    QObject::connect(m_format, &QComboBox::activated, m_format, [this](int) {
        m_changed = true;
        // Selected runs before FillSizes clears m_sizes, so it pairs the new format with the old
        // size and rate. If the new format also has 1280 x 720, that size stays chosen.
        FillSizes(Selected());
    });
    QObject::connect(m_size, &QComboBox::activated, m_size, [this](int) {
        m_changed = true;
        FillRates(Selected());
    });
    for (QSpinBox* box : {m_width, m_height})
        QObject::connect(box, &QSpinBox::editingFinished, box, [this, box] {
            // A typed size goes to the nearest one on the range's grid.
            const int step = std::max(box->singleStep(), 1);
            // Rounds to the nearest step counted from the minimum, with halves going up. With
            // minimum 16 and step 16, 100 gives (84 + 8) / 16 = 5 steps, so 96, and 104 gives 6
            // steps, so 112.
            const int onGrid = box->minimum() + (box->value() - box->minimum() + step / 2) / step * step;
            const QSignalBlocker block(box);
            // Rounding up can pass the maximum, so the result is held there.
            box->setValue(std::min(onGrid, box->maximum()));
            m_changed = true;
            FillRates(Selected());
        });
    QObject::connect(m_rate, &QComboBox::activated, m_rate, [this](int) { m_changed = true; });
    tabs->addTab(page, QDialog::tr("Capture Format"));
    return S_OK;
}

void V4l2FormatPage::FillFormats(const CaptureFormatChoice& start)
{
    const QSignalBlocker block(m_format);
    m_format->clear();
    for (const CapturePixelFormat& format : m_pixelFormats) {
        // The three texts go into one arg call, so a "%1" inside a driver's description is not
        // taken for a placeholder.
        QString text = QStringLiteral("%1 (%2%3)")
                           .arg(QString::fromStdString(format.description), FourCC(format.fourcc),
                                format.compressed ? QDialog::tr(", compressed") : QString());
        m_format->addItem(text, QVariant::fromValue<uint>(format.fourcc));
    }
    // The code is searched as the same uint variant it was stored as. When it is missing, findData
    // gives -1 and the first format is taken.
    const int at = m_format->findData(QVariant::fromValue<uint>(start.fourcc));
    m_format->setCurrentIndex(std::max(at, 0));
    FillSizes(start);
}

void V4l2FormatPage::FillSizes(const CaptureFormatChoice& start)
{
    const std::uint32_t fourcc = m_format->currentData().toUInt();
    // Emptied first, so that a failed query does not leave the previous format's sizes in place.
    m_sizes = {};
    m_formats->GetFrameSizes(fourcc, &m_sizes);
    {
        const QSignalBlocker block(m_size);
        m_size->clear();
        for (const auto& [width, height] : m_sizes.discrete)
            m_size->addItem(SizeText(width, height));
        const auto found = std::find(m_sizes.discrete.begin(), m_sizes.discrete.end(),
                                     std::pair{start.width, start.height});
        // List positions match positions in m_sizes.discrete. Selected depends on this, so the two
        // must be filled in the same order.
        m_size->setCurrentIndex(found != m_sizes.discrete.end() ? static_cast<int>(found - m_sizes.discrete.begin())
                                                                : 0);
    }
    m_size->setVisible(!m_sizes.discrete.empty());
    // A list takes precedence over a range. With neither, both choices are hidden.
    m_range->setVisible(m_sizes.discrete.empty() && m_sizes.range);
    if (m_sizes.range) {
        const CaptureFrameSizes::Range& r = *m_sizes.range;
        const QSignalBlocker a(m_width);
        const QSignalBlocker b(m_height);
        m_width->setRange(ToInt(r.minWidth), ToInt(r.maxWidth));
        m_width->setSingleStep(ToInt(r.stepWidth));
        m_height->setRange(ToInt(r.minHeight), ToInt(r.maxHeight));
        m_height->setSingleStep(ToInt(r.stepHeight));
        // A size outside the range or off its grid is replaced as a pair by the largest size,
        // never one side alone.
        const bool fits = m_sizes.Contains(start.width, start.height);
        m_width->setValue(ToInt(fits ? start.width : r.maxWidth));
        m_height->setValue(ToInt(fits ? start.height : r.maxHeight));
        m_rangeText->setText(QDialog::tr("from %1 to %2, in steps of %3 x %4")
                                 .arg(SizeText(r.minWidth, r.minHeight), SizeText(r.maxWidth, r.maxHeight))
                                 .arg(r.stepWidth)
                                 .arg(r.stepHeight));
    }
    // Comes last because FillRates reads the size back from the widgets set above.
    FillRates(start);
}

void V4l2FormatPage::FillRates(const CaptureFormatChoice& start)
{
    // Only the format and size are used from here. The rate box still shows the previous list at
    // this point, so the wanted rate comes from start.
    const CaptureFormatChoice selected = Selected();
    m_intervals.clear();
    m_formats->GetFrameIntervals(selected.fourcc, selected.width, selected.height, &m_intervals);
    const QSignalBlocker block(m_rate);
    m_rate->clear();
    for (const CaptureInterval& interval : m_intervals)
        m_rate->addItem(RateText(interval));
    const auto found = std::find(m_intervals.begin(), m_intervals.end(), start.interval);
    m_rate->setCurrentIndex(found != m_intervals.end() ? static_cast<int>(found - m_intervals.begin()) : 0);
    m_rate->setEnabled(!m_intervals.empty());
}

CaptureFormatChoice V4l2FormatPage::Selected() const
{
    CaptureFormatChoice choice;
    choice.fourcc = m_format->currentData().toUInt();
    const int size = m_size->currentIndex();
    // An index of -1 or one past the list must not reach the vector. Then the range is used, and
    // without a range the size keeps its default.
    if (!m_sizes.discrete.empty() && size >= 0 && static_cast<std::size_t>(size) < m_sizes.discrete.size()) {
        choice.width = m_sizes.discrete[static_cast<std::size_t>(size)].first;
        choice.height = m_sizes.discrete[static_cast<std::size_t>(size)].second;
    } else if (m_sizes.range) {
        choice.width = static_cast<std::uint32_t>(m_width->value());
        choice.height = static_cast<std::uint32_t>(m_height->value());
    }
    const int rate = m_rate->currentIndex();
    if (rate >= 0 && static_cast<std::size_t>(rate) < m_intervals.size())
        choice.interval = m_intervals[static_cast<std::size_t>(rate)];
    return choice;
}

void V4l2FormatPage::ShowInUse()
{
    CaptureFormatChoice inUse;
    // The test is for S_OK itself, so other success codes such as S_FALSE also count as not
    // streaming.
    if (m_formats->GetFormatInUse(&inUse) != S_OK) {
        m_inUse->setText(QDialog::tr("Not streaming"));
        return;
    }
    QString text = QStringLiteral("%1 %2").arg(FourCC(inUse.fourcc), SizeText(inUse.width, inUse.height));
    if (inUse.interval.numerator)
        text += QDialog::tr(" at %1").arg(RateText(inUse.interval));
    m_inUse->setText(text);
}

HRESULT V4l2FormatPage::Apply()
{
    // m_format is null before Activate and after Deactivate, when Selected would have no widgets
    // to read.
    if (!m_formats || !m_format || !m_changed)
        return S_OK;
    const HRESULT hr = m_formats->StoreChoice(Selected());
    // The mark is cleared only after a successful store, so another Apply tries a failed one
    // again.
    if (SUCCEEDED(hr))
        m_changed = false;
    return hr;
}

HRESULT V4l2FormatPage::Deactivate()
{
    // The pointers are dropped, not deleted, since the widgets belong to the tabs. A later Apply
    // sees the null m_format and does nothing.
    m_format = m_size = m_rate = nullptr;
    m_range = nullptr;
    m_width = m_height = nullptr;
    m_rangeText = m_inUse = nullptr;
    return S_OK;
}
