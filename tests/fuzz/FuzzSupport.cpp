// The shared fuzz start-up: one QApplication on the offscreen platform for the whole run.
#include "tests/fuzz/FuzzSupport.h"

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "platform/base/DebugOutput.h"
#include "platform/framework/MessageBox.h"

namespace fuzz_support {
void Start()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static const auto app = std::make_unique<QApplication>(argc, argv);
    static const debug_output::ScopedCapture quiet([](const std::string&) {});
    static const message_box::ScopedHandler boxes([](const QString&, const QString&, unsigned) { return IDOK; });
}
} // namespace fuzz_support
