// Toolbar 128: the button commands and eight 16 by 15 pictures drawn with the classic 16-colour palette.
#include "app/resources/ToolBarArtwork.h"

#include <QPainter>
#include <QPolygon>
#include <functional>

namespace {

// Builds a toolbar's command list and one small image for each command that is not a gap. Each
// picture function hands a lambda to Picture, which runs it on a painter over a cleared image,
// with Box, Page and TextLines as the shared shapes. Later strokes cover earlier ones, so the
// order of calls inside a lambda decides what lies in front. Nothing is cached: each MainToolBar
// call draws the pictures anew.
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kGray(128, 128, 128);
const QColor kNavy(0, 0, 128);
const QColor kOlive(128, 128, 0);
const QColor kYellow(255, 255, 0);
const QColor kLime(0, 255, 0);

constexpr QSize kButtonSize(16, 15);

// A transparent picture with draw's strokes, pixel-exact (no antialiasing).
QImage Picture(const std::function<void(QPainter&)>& draw)
{
    QImage image(kButtonSize, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size has undefined pixels, so it must be cleared before anything is
    // drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    draw(painter);
    return image;
}

void Box(QPainter& p, const QRect& rect, const QColor& fill, const QColor& outline = kBlack)
{
    p.setPen(outline);
    p.setBrush(fill);
    // With a one-pixel pen, drawRect covers one pixel more than the rectangle in each direction:
    // QRect(1, 1, 13, 13) paints columns and rows 1 to 14, and 14 is the last row of the image.
    p.drawRect(rect);
}

// A page whose top-right corner is folded over.
void Page(QPainter& p, int left, int top, int right, int bottom)
{
    p.setPen(kBlack);
    p.setBrush(kWhite);
    p.drawPolygon(QPolygon({QPoint(left, top), QPoint(right - 3, top), QPoint(right, top + 3), QPoint(right, bottom),
                            QPoint(left, bottom)}));
    p.drawPolyline(QPolygon({QPoint(right - 3, top), QPoint(right - 3, top + 3), QPoint(right, top + 3)}));
}

void TextLines(QPainter& p, int left, int right, int top, int bottom)
{
    p.setPen(kGray);
    // Every other row, both limits included: 4 to 8 draws rows 4, 6 and 8, while 7 to 12 ends at
    // 11.
    for (int y = top; y <= bottom; y += 2)
        p.drawLine(left, y, right, y);
}

QImage NewPicture()
{
    return Picture([](QPainter& p) { Page(p, 3, 1, 12, 14); });
}

QImage OpenPicture()
{
    return Picture([](QPainter& p) {
        p.setPen(kBlack);
        p.setBrush(kOlive);
        p.drawPolygon(
            QPolygon({QPoint(1, 3), QPoint(5, 3), QPoint(6, 4), QPoint(11, 4), QPoint(11, 13), QPoint(1, 13)}));
        p.setBrush(kYellow);
        p.drawPolygon(QPolygon({QPoint(4, 7), QPoint(15, 7), QPoint(12, 13), QPoint(1, 13)}));
    });
}

QImage SavePicture()
{
    return Picture([](QPainter& p) {
        Box(p, QRect(1, 1, 13, 13), kNavy);
        Box(p, QRect(4, 1, 7, 5), kWhite);
        Box(p, QRect(4, 9, 7, 5), kSilver);
        p.fillRect(QRect(9, 10, 1, 3), kNavy);
    });
}

QImage CutPicture()
{
    return Picture([](QPainter& p) {
        p.setPen(kBlack);
        p.drawLine(5, 8, 10, 1);
        p.drawLine(10, 8, 5, 1);
        p.setPen(kNavy);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(1, 9, 4, 4));
        p.drawEllipse(QRect(10, 9, 4, 4));
    });
}

QImage CopyPicture()
{
    return Picture([](QPainter& p) {
        Page(p, 1, 1, 8, 10);
        TextLines(p, 3, 6, 4, 8);
        // Drawn after the first page's text, so that its white fill hides the overlapped part.
        Page(p, 6, 4, 14, 14);
        TextLines(p, 8, 12, 7, 12);
    });
}

QImage PastePicture()
{
    return Picture([](QPainter& p) {
        Box(p, QRect(1, 2, 10, 12), kOlive);
        Box(p, QRect(4, 1, 4, 2), kSilver);
        Box(p, QRect(6, 6, 8, 8), kWhite);
        TextLines(p, 8, 12, 8, 12);
    });
}

QImage PrintPicture()
{
    return Picture([](QPainter& p) {
        Box(p, QRect(4, 1, 7, 5), kWhite);
        Box(p, QRect(1, 6, 13, 5), kSilver);
        Box(p, QRect(4, 11, 7, 3), kWhite);
        p.fillRect(QRect(11, 8, 2, 1), kLime);
    });
}

QImage AboutPicture()
{
    return Picture([](QPainter& p) {
        QPen pen(kNavy);
        pen.setWidth(2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The hook of the question mark: most of a circle, then the stem down the middle.
        p.drawArc(QRect(4, 1, 7, 6), 160 * 16, -250 * 16);
        // Arc angles are sixteenths of a degree, counter-clockwise from three o'clock: the hook
        // starts at 160 degrees and turns 250 clockwise to -90, its lowest point, where this stem
        // takes over.
        p.drawLine(8, 7, 8, 9);
        p.fillRect(QRect(7, 11, 2, 2), kNavy);
    });
}

} // namespace

ToolBarResource MainToolBar()
{
    ToolBarResource toolBar;
    toolBar.buttonSize = kButtonSize;
    toolBar.buttons = {ID_FILE_NEW, ID_FILE_OPEN,  ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
                       0,           ID_FILE_PRINT, ID_APP_ABOUT};
    // One picture per non-zero command, in command order; the zeros take none, so ten entries go
    // with eight pictures.
    toolBar.pictures = {NewPicture(),  OpenPicture(),  SavePicture(),  CutPicture(),
                        CopyPicture(), PastePicture(), PrintPicture(), AboutPicture()};
    return toolBar;
}
