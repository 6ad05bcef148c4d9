// A dialog template: caption, size and font, and the control list laid out in dialog units.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

// The kinds of control a template can hold.
enum class ControlKind {
    DefPushButton, // push button pressed by Enter
    PushButton,
    Label, // static text
    Icon,  // static picture; text names the icon resource (for instance "128")
    Edit,
    DropDownList, // combo box with a fixed list of items
    GroupBox,
    CheckBox,
};

// Control styles a template can ask for (bit flags).
inline constexpr unsigned kStyleBorder = 0x1;      // a framed edit
inline constexpr unsigned kStyleAutoHScroll = 0x2; // an edit that scrolls horizontally
inline constexpr unsigned kStyleSort = 0x4;        // a list kept sorted
inline constexpr unsigned kStyleCenter = 0x8;      // centred static text
inline constexpr unsigned kStyleRight = 0x10;      // right-aligned static text
inline constexpr unsigned kStyleDisabled = 0x20;
inline constexpr unsigned kStyleNoTabStop = 0x40;

// The identifier of a control without a number of its own (labels, icons).
inline constexpr int IDC_STATIC = -1;

struct DialogControl {
    ControlKind kind = ControlKind::Label;
    int id = IDC_STATIC;
    QString text;
    QRect rect; // position and size in dialog units
    unsigned style = 0;
    QStringList items; // initial items of a list
};

class DialogTemplate {
public:
    int id = 0;
    int language = 1033; // 1033 English, 2052 Chinese (PRC)
    QString caption;
    QSize size; // in dialog units
    QString fontName = QStringLiteral("MS Shell Dlg");
    int pointSize = 8;
    bool closeBox = true; // a modal frame with caption and close box
    std::vector<DialogControl> controls;

    // The font the template asks for: "MS Shell Dlg" (and an empty name) stands for the
    // system's default sans font.
    QFont Font() const;
    // Pixels of one horizontal and one vertical dialog unit, times 4 and times 8: the average
    // character width and the height of the template's font.
    QSize BaseUnits() const;
    // A rectangle in dialog units mapped to pixels with the template's base units.
    QRect MapDialogRect(const QRect& units) const;
    QSize PixelSize() const;

    // Creates the controls as children of host, in template order (which is the tab order),
    // with host's font set to the template's; returns them in that order. Labels give their
    // text (without '&' and a closing ':') as the accessible name of the control after them.
    std::vector<QWidget*> CreateControls(QWidget* host) const;
};
