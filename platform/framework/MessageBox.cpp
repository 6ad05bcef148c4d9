// Message boxes: on screen through QMessageBox, or to the handler a test installed.
#include "platform/framework/MessageBox.h"

#include "platform/base/ModalRun.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

namespace {
message_box::Handler g_handler;
QString g_caption = QStringLiteral("Vidmo");
} // namespace

int AfxMessageBox(const QString& text, unsigned type)
{
    if (g_handler)
        return g_handler(g_caption, text, type);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(g_caption);
    // The text often holds names from outside (files, devices): never markup to interpret.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    const unsigned icon = type & 0xF0;
    box.setIcon(icon == MB_ICONERROR         ? QMessageBox::Critical
                : icon == MB_ICONWARNING     ? QMessageBox::Warning
                : icon == MB_ICONINFORMATION ? QMessageBox::Information
                                             : QMessageBox::NoIcon);
    // Whoever must close the main window ends the box first, as Cancel would.
    const ModalRun run([&box] { box.done(QMessageBox::Cancel); });
    if ((type & 0xF) == MB_OKCANCEL) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok ? IDOK : IDCANCEL;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}

namespace message_box {
Handler SwapHandler(Handler value) { return std::exchange(g_handler, std::move(value)); }

void SetCaption(const QString& caption) { g_caption = caption; }
QString Caption() { return g_caption; }
} // namespace message_box
