// Dialog units to pixels, and the widgets a template's controls become.
#include "platform/framework/DialogTemplate.h"

#include "platform/framework/Resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace {
// An icon control shows its icon at the standard size, whatever its template rectangle.
constexpr int kIconSize = 32;

// Strips every '&', the outer blanks and one closing colon, ASCII or full-width; the second trim
// removes a blank that stood before the colon, so "&Name :" gives "Name". A text of only ":" gives
// an empty name, which CreateControls takes as a sign to pass the label over.
QString AccessibleNameOf(QString label)
{
    label.remove(QLatin1Char('&'));
    label = label.trimmed();
    if (label.endsWith(QLatin1Char(':')) || label.endsWith(QChar(0xFF1A)))
        label.chop(1);
    return label.trimmed();
}

// The widget belongs to host through Qt's parent link. Each ControlKind needs a case here, since
// CreateControls uses the result without testing it.
QWidget* MakeWidget(const DialogControl& control, QWidget* host)
{
    switch (control.kind) {
    case ControlKind::DefPushButton:
    case ControlKind::PushButton: {
        auto* button = new QPushButton(control.text, host);
        button->setDefault(control.kind == ControlKind::DefPushButton);
        return button;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(control.text, host);
        // Without this QLabel guesses the format, and a text that looks like markup would be
        // rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        Qt::Alignment align = Qt::AlignLeft;
        // Centring wins when a template sets both alignment bits.
        if (control.style & kStyleCenter)
            align = Qt::AlignHCenter;
        else if (control.style & kStyleRight)
            align = Qt::AlignRight;
        label->setAlignment(align | Qt::AlignTop);
        return label;
    }
    case ControlKind::Icon: {
        auto* label = new QLabel(host);
        // This name lasts only for an icon with the id IDC_STATIC; CreateControls overwrites it
        // for a numbered control.
        label->setObjectName(QStringLiteral("icon") + control.text);
        bool numbered = false;
        // Text that is not a decimal number leaves numbered false, and the label then stays blank
        // but still takes its place in the layout.
        const UINT iconId = control.text.toUInt(&numbered);
        const QIcon icon = numbered ? Resources::LoadIcon(iconId) : QIcon();
        if (!icon.isNull()) {
            label->setPixmap(icon.pixmap(kIconSize, kIconSize));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        return label;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(control.text, host);
        edit->setFrame((control.style & kStyleBorder) != 0);
        return edit;
    }
    case ControlKind::DropDownList: {
        auto* combo = new QComboBox(host);
        combo->setEditable(false);
        combo->addItems(control.items);
        // Sorts the items present at this moment; it does not keep items added later in order.
        if (control.style & kStyleSort)
            combo->model()->sort(0);
        // Adding items to an empty combo box selects the first one; -1 clears that, so the list
        // starts with nothing chosen.
        combo->setCurrentIndex(-1);
        return combo;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(control.text, host);
    case ControlKind::CheckBox:
        return new QCheckBox(control.text, host);
    }
    return nullptr;
}
} // namespace

QFont DialogTemplate::Font() const
{
    QFont font;
    if (fontName.isEmpty() || fontName == QLatin1String("MS Shell Dlg") || fontName == QLatin1String("MS Shell Dlg 2"))
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    else
        font = QFont(fontName);
    // Applies to both branches: the system font's own size is replaced too, and a size of zero or
    // less becomes 8 points.
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    return font;
}

QSize DialogTemplate::BaseUnits() const
{
    // The average width of the 52 Latin letters, rounded, and the font's line height.
    const QFontMetrics metrics(Font());
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Dividing by 26 gives twice the average, so adding 1 and halving rounds it: an advance of 390
    // gives 15, then 16 / 2 = 8, for a true average of 7.5.
    const int average = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    return QSize(qMax(1, average), qMax(1, metrics.height()));
}

// Adding half the divisor rounds to the nearest pixel: with a base width of 7, x = 50 gives (350 +
// 2) / 4 = 88. Width and height are rounded on their own, not derived from mapped edges.
QRect DialogTemplate::MapDialogRect(const QRect& units) const
{
    const QSize base = BaseUnits();
    const auto mapX = [&](int x) { return (x * base.width() + 2) / 4; };
    const auto mapY = [&](int y) { return (y * base.height() + 4) / 8; };
    return QRect(mapX(units.x()), mapY(units.y()), mapX(units.width()), mapY(units.height()));
}

QSize DialogTemplate::PixelSize() const { return MapDialogRect(QRect(QPoint(0, 0), size)).size(); }

std::vector<QWidget*> DialogTemplate::CreateControls(QWidget* host) const
{
    host->setFont(Font());
    std::vector<QWidget*> widgets;
    widgets.reserve(controls.size());
    QWidget* previousFocusable = nullptr;
    for (const DialogControl& control : controls) {
        QWidget* widget = MakeWidget(control, host);
        QRect rect = MapDialogRect(control.rect);
        // A drop-down list's template height includes its open list; the closed box is one line.
        if (control.kind == ControlKind::DropDownList)
            rect.setHeight(qMax(widget->sizeHint().height(), MapDialogRect(QRect(0, 0, 0, 12)).height()));
        // An icon control takes its icon's size.
        if (control.kind == ControlKind::Icon)
            rect.setSize(rect.size().expandedTo(QSize(kIconSize, kIconSize)));
        widget->setGeometry(rect);
        widget->setEnabled((control.style & kStyleDisabled) == 0);
        if (control.id != IDC_STATIC)
            widget->setObjectName(QStringLiteral("control") + QString::number(control.id));
        const bool focusable = control.kind != ControlKind::Label && control.kind != ControlKind::Icon &&
                               control.kind != ControlKind::GroupBox;
        if (!focusable) {
            widget->setFocusPolicy(Qt::NoFocus);
        } else if (control.style & kStyleNoTabStop) {
            widget->setFocusPolicy(Qt::ClickFocus);
        } else {
            widget->setFocusPolicy(Qt::StrongFocus);
            if (previousFocusable)
                QWidget::setTabOrder(previousFocusable, widget);
            previousFocusable = widget;
        }
        widgets.push_back(widget);
    }
    // An edit or a list is named after its label: the one on its line to its left, else the
    // one just above it.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const DialogControl& control = controls[i];
        if (control.kind != ControlKind::Edit && control.kind != ControlKind::DropDownList)
            continue;
        const DialogControl* best = nullptr;
        QLabel* bestLabel = nullptr;
        int bestDistance = 0;
        for (std::size_t j = 0; j < controls.size(); ++j) {
            const DialogControl& label = controls[j];
            if (label.kind != ControlKind::Label || AccessibleNameOf(label.text).isEmpty())
                continue;
            const QRect& a = label.rect;
            const QRect& b = control.rect;
            bool near = false;
            int distance = 0;
            // A list's template height includes its open list: take the closed box's middle.
            const int bMiddle = b.y() + std::min(b.height(), 14) / 2;
            if (std::abs(a.y() + a.height() / 2 - bMiddle) <= 6 && a.x() < b.x()) {
                near = true;
                distance = b.x() - (a.x() + a.width());
            } else if (a.y() + a.height() <= b.y() && b.y() - (a.y() + a.height()) <= 20 && a.x() < b.x() + b.width() &&
                       b.x() < a.x() + a.width()) {
                near = true;
                distance = 1000 + b.y() - (a.y() + a.height());
            }
            if (near && distance >= -4 && (!best || distance < bestDistance)) {
                best = &label;
                bestLabel = static_cast<QLabel*>(widgets[j]);
                bestDistance = distance;
            }
        }
        if (best) {
            widgets[i]->setAccessibleName(AccessibleNameOf(best->text));
            bestLabel->setBuddy(widgets[i]);
        }
    }
    return widgets;
}
