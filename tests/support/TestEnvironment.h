// Paths and small helpers shared by the tests.
#pragma once

#include <QString>
#include <functional>

namespace test_env {
// A folder of the source tree (VIDMO_SOURCE_DIR, set by CTest), for fixtures kept in the repo.
QString SourcePath(const QString& relative);
// True when the tests run on a real X server (xcb), where pixels can be read back.
bool HasRealDisplay();
// A UDP port that nothing is bound to just now, so tests running side by side never share one.
unsigned FreeUdpPort();
// Runs the event loop until done() holds or timeoutMs milliseconds have passed; done()'s last answer.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
} // namespace test_env
