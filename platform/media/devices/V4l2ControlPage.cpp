// Building and updating the device control page.
#include "platform/media/devices/V4l2ControlPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <climits>

#include "platform/media/devices/V4l2Controls.h"

namespace {
int ToInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }
} // namespace

HRESULT V4l2ControlPage::SetObjects(ULONG count, IUnknown** objects)
{
    m_controls = nullptr;
    if (count == 0)
        return S_OK;
    if (!objects)
        return E_POINTER;
    for (ULONG i = 0; i < count && !m_controls; ++i)
        if (objects[i])
            objects[i]->QueryInterface(IDeviceControls::kIid, m_controls.put_void());
    return m_controls ? S_OK : E_NOINTERFACE;
}

HRESULT V4l2ControlPage::Activate(QTabWidget* tabs)
{
    if (!tabs)
        return E_POINTER;
    if (!m_controls)
        return E_UNEXPECTED;
    std::vector<DeviceControlClass> classes;
    const HRESULT hr = m_controls->GetControls(&classes);
    if (FAILED(hr))
        return hr;
    m_editors.clear();
    std::size_t total = 0;
    for (const auto& group : classes)
        total += group.controls.size();
    // Editors are reached by index from the widgets' handlers: the vector must not move.
    m_editors.reserve(total);
    for (const auto& group : classes) {
        auto* scroll = new QScrollArea(tabs);
        auto* page = new QWidget(scroll);
        auto* form = new QFormLayout(page);
        for (const DeviceControl& control : group.controls) {
            m_editors.push_back({control});
            Editor& editor = m_editors.back();
            QWidget* widget = MakeEditor(editor, page);
            editor.row = widget;
            const bool labelled = control.kind != ControlKind::Boolean && control.kind != ControlKind::Button;
            if (labelled) {
                auto* label = new QLabel(QString::fromStdString(control.name), page);
                // The driver names its controls: never markup to interpret.
                label->setTextFormat(Qt::PlainText);
                label->setBuddy(editor.spin ? static_cast<QWidget*>(editor.spin) : widget);
                form->addRow(label, widget);
            } else {
                form->addRow(widget);
            }
            Show(editor);
        }
        auto* defaults = new QPushButton(QDialog::tr("Defaults"), page);
        defaults->setAccessibleName(QDialog::tr("Defaults"));
        defaults->setToolTip(
            QDialog::tr("Sets every control to the camera's default and forgets the values kept for it"));
        QObject::connect(defaults, &QPushButton::clicked, defaults, [this] {
            if (m_controls && SUCCEEDED(m_controls->SetDefaults()))
                Refresh();
        });
        form->addRow(defaults);
        scroll->setWidget(page);
        scroll->setWidgetResizable(true);
        // The frame grows to the widest page, so no page is cut on the right; only a screen
        // too narrow for it leaves a horizontal scroll bar. Long pages scroll vertically.
        const int wanted = page->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() +
                           2 * scroll->frameWidth();
        const QScreen* screen = tabs->screen();
        const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : wanted;
        scroll->setMinimumWidth(std::min(wanted, widest));
        tabs->addTab(scroll, QString::fromStdString(group.name));
    }
    m_relay = std::make_unique<ControlChangeRelay>([this](const ControlChange& change) { OnChanged(change); });
    ControlChangeRelay* relay = m_relay.get();
    // Runs on the watch's thread: the editors are touched on the UI thread only.
    m_controls->WatchChanges([relay](const ControlChange& change) { relay->Post(change); });
    return S_OK;
}

V4l2ControlPage::~V4l2ControlPage() { Deactivate(); }

HRESULT V4l2ControlPage::Deactivate()
{
    if (m_controls)
        m_controls->StopWatching();
    m_relay.reset();
    m_editors.clear();
    return S_OK;
}

void V4l2ControlPage::OnChanged(const ControlChange& change)
{
    for (Editor& editor : m_editors)
        if (editor.control.id == change.id) {
            editor.control.value = change.value;
            editor.control.flags = change.flags;
            editor.control.editable = V4l2Controls::EditableWith(change.flags);
            Show(editor);
        }
}

QWidget* V4l2ControlPage::MakeEditor(Editor& editor, QWidget* parent)
{
    const DeviceControl& c = editor.control;
    const QString name = QString::fromStdString(c.name);
    const std::uint32_t id = c.id;
    switch (c.kind) {
    case ControlKind::Integer: {
        auto* row = new QWidget(parent);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        editor.slider = new QSlider(Qt::Horizontal, row);
        editor.spin = new QSpinBox(row);
        editor.slider->setRange(ToInt(c.minimum), ToInt(c.maximum));
        editor.spin->setRange(ToInt(c.minimum), ToInt(c.maximum));
        editor.slider->setSingleStep(ToInt(static_cast<std::int64_t>(c.step)));
        editor.spin->setSingleStep(ToInt(static_cast<std::int64_t>(c.step)));
        editor.slider->setAccessibleName(name);
        editor.spin->setAccessibleName(name);
        layout->addWidget(editor.slider, 1);
        layout->addWidget(editor.spin);
        QSlider* slider = editor.slider;
        QSpinBox* spin = editor.spin;
        // Every change of the slider's value reaches the device (keys, clicks, the wheel, an
        // assistive technology's value), except while it is dragged: the spin box follows the
        // drag and the device gets the released value.
        QObject::connect(slider, &QSlider::valueChanged, slider, [this, id, slider, spin](int v) {
            {
                const QSignalBlocker block(spin);
                spin->setValue(v);
            }
            if (!slider->isSliderDown())
                Apply(id, v);
        });
        QObject::connect(slider, &QSlider::sliderReleased, slider, [this, id, slider] { Apply(id, slider->value()); });
        // A typed number goes to the device when it is entered, not at every digit.
        spin->setKeyboardTracking(false);
        QObject::connect(spin, &QSpinBox::valueChanged, spin, [this, id](int v) { Apply(id, v); });
        return row;
    }
    case ControlKind::Boolean: {
        editor.check = new QCheckBox(name, parent);
        editor.check->setAccessibleName(name);
        QObject::connect(editor.check, &QCheckBox::toggled, editor.check,
                         [this, id](bool on) { Apply(id, on ? 1 : 0); });
        return editor.check;
    }
    case ControlKind::Menu:
    case ControlKind::IntegerMenu: {
        editor.combo = new QComboBox(parent);
        editor.combo->setAccessibleName(name);
        for (const ControlMenuItem& item : c.menu)
            editor.combo->addItem(QString::fromStdString(item.label), QVariant::fromValue<qlonglong>(item.index));
        QComboBox* combo = editor.combo;
        QObject::connect(combo, &QComboBox::activated, combo,
                         [this, id, combo](int at) { Apply(id, combo->itemData(at).toLongLong()); });
        return combo;
    }
    case ControlKind::Button: {
        auto* button = new QPushButton(name, parent);
        button->setAccessibleName(name);
        editor.button = button;
        QObject::connect(button, &QPushButton::clicked, button, [this, id] { Apply(id, 1); });
        return button;
    }
    }
    return nullptr;
}

void V4l2ControlPage::Apply(std::uint32_t id, std::int64_t value)
{
    if (!m_controls)
        return;
    // A value the device holds already is not sent again (a press on the slider's handle
    // without a move, a menu item chosen again); a button acts at every press.
    const auto editor = std::find_if(m_editors.begin(), m_editors.end(),
                                     [id](const Editor& e) { return e.control.id == id; });
    if (editor != m_editors.end() && editor->control.kind != ControlKind::Button && editor->control.value == value)
        return;
    m_controls->SetControl(id, value);
    // A change may move others (an automatic mode makes its manual partner inactive), and a
    // refused one must show the device's value again.
    Refresh();
}

void V4l2ControlPage::Refresh()
{
    std::vector<DeviceControlClass> classes;
    if (FAILED(m_controls->GetControls(&classes)))
        return;
    for (const auto& group : classes)
        for (const DeviceControl& control : group.controls)
            for (Editor& editor : m_editors)
                if (editor.control.id == control.id) {
                    editor.control.value = control.value;
                    editor.control.editable = control.editable;
                    Show(editor);
                }
}

void V4l2ControlPage::Show(Editor& editor)
{
    const DeviceControl& c = editor.control;
    if (editor.row)
        editor.row->setEnabled(c.editable);
    if (editor.slider) {
        const QSignalBlocker a(editor.slider);
        const QSignalBlocker b(editor.spin);
        editor.slider->setValue(ToInt(c.value));
        editor.spin->setValue(ToInt(c.value));
    }
    if (editor.check) {
        const QSignalBlocker block(editor.check);
        editor.check->setChecked(c.value != 0);
    }
    if (editor.combo) {
        const QSignalBlocker block(editor.combo);
        editor.combo->setCurrentIndex(editor.combo->findData(QVariant::fromValue<qlonglong>(c.value)));
    }
}
