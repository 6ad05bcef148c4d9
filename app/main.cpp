// Vidmo's entry point.
#include <cstdio>
#include <cstdlib>

int main()
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "Vidmo needs a graphical display: run it in a desktop session, "
                             "or under a virtual X server with: xvfb-run -a vidmo\n");
        return 1;
    }
    return 0;
}
