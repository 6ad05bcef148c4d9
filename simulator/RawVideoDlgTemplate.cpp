// Dialog 132, "Raw Video File": 316 by 184 dialog units, its controls in tab order.
#include "simulator/RawVideoDlgTemplate.h"

#include "platform/framework/MessageBox.h"

// Builds the dialog's layout as plain data and creates no window. The frame properties are set
// first, then a small helper appends one control per call, and the finished template is returned
// by value. The order of the calls is the tab order, so moving a call changes how the keyboard
// walks through the dialog. The control numbers are those CRawVideoDlg uses for its handlers and
// data exchange.
DialogTemplate RawVideoDlgTemplate(int language)
{
    DialogTemplate t;
    t.id = IDD_RAWVIDEO;
    // Every language other than 2052 falls back to 1033.
    t.language = language == 2052 ? 2052 : 1033;
    t.caption = QStringLiteral("Raw Video File");
    t.size = QSize(316, 184);
    t.fontName = QStringLiteral("MS Shell Dlg");
    t.pointSize = 8;
    t.closeBox = true;
    // Position and size are in dialog units. Style and items may be left out, as only the edit
    // boxes pass a style and only the two lists pass items.
    const auto add = [&t](ControlKind kind, int id, const char* text, int x, int y, int cx, int cy, unsigned style = 0,
                          QStringList items = {}) {
        t.controls.push_back(
            DialogControl{kind, id, QString::fromUtf8(text), QRect(x, y, cx, cy), style, std::move(items)});
    };
    add(ControlKind::DefPushButton, IDOK, "OK", 205, 163, 50, 14);
    add(ControlKind::PushButton, IDCANCEL, "Cancel", 259, 163, 50, 14);
    add(ControlKind::Label, IDC_STATIC, "File Name:", 7, 10, 40, 8);
    add(ControlKind::PushButton, IDC_BROWSE, "Browse ...", 56, 7, 50, 14);
    add(ControlKind::Label, IDC_STATIC, "File Size:", 7, 46, 40, 8);
    add(ControlKind::Label, IDC_FILESIZE, "(Unknown)", 54, 47, 209, 8);
    add(ControlKind::Label, IDC_STATIC, "Four CC:", 7, 71, 37, 8);
    // Item order is part of the contract with kFourCCItems and with the index stored in the
    // profile.
    add(ControlKind::DropDownList, IDC_FOURCC, "", 40, 71, 66, 106, 0,
        {QStringLiteral("YV12"), QStringLiteral("IYUV(I420)"), QStringLiteral("Y800(Y8/GREY)"),
         QStringLiteral("YUY2")});
    add(ControlKind::Label, IDC_STATIC, "Head:", 7, 89, 40, 8);
    add(ControlKind::Edit, IDC_HEAD, "", 66, 89, 40, 14, kStyleBorder | kStyleAutoHScroll);
    add(ControlKind::Label, IDC_STATIC, "Width:", 7, 116, 40, 8);
    add(ControlKind::Edit, IDC_WIDTH, "", 66, 116, 40, 14, kStyleBorder | kStyleAutoHScroll);
    add(ControlKind::Label, IDC_STATIC, "Height:", 7, 140, 40, 8);
    add(ControlKind::Edit, IDC_HEIGHT, "", 66, 140, 40, 14, kStyleBorder | kStyleAutoHScroll);
    add(ControlKind::Label, IDC_STATIC, "Frames per Second:", 7, 162, 67, 8);
    add(ControlKind::Edit, IDC_FPS, "", 87, 162, 19, 14, kStyleBorder | kStyleAutoHScroll);
    add(ControlKind::Label, IDC_STATIC, "Common Resolutions:", 121, 118, 74, 8);
    // One item per entry of kPresets, in the same order; the selected index is used directly to
    // look up the size and rate.
    add(ControlKind::DropDownList, IDC_RESOLUTION, "", 199, 117, 80, 161, 0,
        {QStringLiteral("QCIF"), QStringLiteral("QVGA"), QStringLiteral("SIF(NTSC)"), QStringLiteral("CIF/SIF(PAL)"),
         QStringLiteral("VGA"), QStringLiteral("D1(TV NTSC)"), QStringLiteral("D1(TV PAL)"),
         QStringLiteral("D1(DVD NTSC)"), QStringLiteral("D1(DVD PAL)")});
    add(ControlKind::Edit, IDC_FILENAME, "", 7, 25, 302, 14, kStyleBorder | kStyleAutoHScroll);
    return t;
}
