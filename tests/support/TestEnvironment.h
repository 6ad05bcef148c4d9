// Paths and small helpers shared by the tests.
#pragma once

#include <QString>

namespace test_env {
// A folder of the source tree (VIDMO_SOURCE_DIR, set by CTest), for fixtures kept in the repo.
QString SourcePath(const QString& relative);
// True when the tests run on a real X server (xcb), where pixels can be read back.
bool HasRealDisplay();
} // namespace test_env
