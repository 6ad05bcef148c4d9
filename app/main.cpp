// Vidmo's entry point: the one application object, the terminal's options, the display check,
// and start-up.
#include "app/StartupOptions.h"
#include "app/VidmoApp.h"
#include "app/resources/VidmoResources.h"
#include "platform/framework/WinApp.h"
#include "platform/media/MediaPlatform.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

// The application object, made when the program is loaded.
CVidmoApp theApp;

int main(int argc, char** argv)
{
    if (const auto answered = startup_options::AnswerInformationRequest(argc, argv))
        return *answered;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "Vidmo needs a graphical display: run it in a desktop session, "
                             "or under a virtual X server with: xvfb-run -a vidmo\n");
        return 1;
    }
    QApplication application(argc, argv);
    // The toolkit has taken its own options out of argv; the rest go on as bytes.
    AfxSetCommandLine(argc, argv);
    if (const auto refused = startup_options::RejectUnknownOptions(QCoreApplication::arguments()))
        return *refused;
    // Lets desktops match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vidmo"));
    RegisterMediaPlatform();
    InstallVidmoResources();
    return AfxWinMain();
}
