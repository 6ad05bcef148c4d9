// Paths and small helpers shared by the tests.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

class QTemporaryDir;
class QWidget;

namespace test_env {
// A folder of the source tree (VIDMO_SOURCE_DIR, set by CTest), for fixtures kept in the repo.
QString SourcePath(const QString& relative);
// True when the tests run on a real X server (xcb), where pixels can be read back.
bool HasRealDisplay();
// A UDP port that nothing is bound to just now, so tests running side by side never share one.
unsigned FreeUdpPort();
// Runs the event loop until done() holds or timeoutMs milliseconds have passed; done()'s last answer.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
// Writes bytes to a new file name in dir (a failure to open it fails the test); its path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);
// Raises the window once pending events are handled and grabs it from the screen, as RGB32; the
// shot is also kept as /tmp/vidmo-shots/name.png for a person to look at.
QImage WindowShot(QWidget* window, const QString& name);
} // namespace test_env
