// Counts the distinct video frames an X screen shows, from the frame-number barcode that
// whole_path_bench.sh draws into the top band of every frame of its test file.
//
// The barcode is 22 equal cells across the frame: a white cell, the frame number's ten bits
// (most significant first, white for 1), the same ten bits inverted, and a white cell. The
// inverted half makes a torn or half-drawn read fail instead of giving a wrong number.
//
// Usage: screen_frame_counter WARMUP SECONDS
// Waits (up to 20 s) for a changing barcode to show, waits WARMUP seconds, finds it again, prints
// "counting", then reads the barcode's row about every 2 ms for SECONDS and prints one line:
// "frames_shown N seconds S fps F misses M ...".
#include "ScreenBarcode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace screen_barcode;

int main(int argc, char** argv)
{
    if (argc != 3 || std::atof(argv[1]) < 0 || std::atof(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: %s WARMUP SECONDS\n", argv[0]);
        return 2;
    }
    const double warmup = std::atof(argv[1]);
    const double seconds = std::atof(argv[2]);
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "screen_frame_counter: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_screen_t* screen = it.data;

    using Clock = std::chrono::steady_clock;
    std::optional<Placement> placement;
    for (const auto until = Clock::now() + std::chrono::seconds(20); !placement && Clock::now() < until;) {
        placement = Locate(c, screen);
        if (!placement)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!placement) {
        std::fprintf(stderr, "screen_frame_counter: no barcode on the screen\n");
        return 1;
    }
    // Found again after the warm-up: a window may have been moved or resized meanwhile.
    std::this_thread::sleep_for(std::chrono::duration<double>(warmup));
    if (std::optional<Placement> settled = Locate(c, screen))
        placement = settled;
    const Span span = placement->span;
    std::printf("counting\n");
    std::fflush(stdout);
    int shown = 0, misses = 0, last = -1;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (auto next = start; next < end; next += std::chrono::milliseconds(2)) {
        std::this_thread::sleep_until(next);
        ImageReply row = Grab(c, screen->root, span.x, placement->row, span.width, 1);
        if (!row) {
            ++misses;
            continue;
        }
        std::vector<bool> light = Lightness(xcb_get_image_data(row.get()), span.width);
        const std::optional<int> value = Decode(light, Span{0, span.width});
        if (!value) {
            ++misses;
            continue;
        }
        if (*value != last && last >= 0)
            ++shown;
        last = *value;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("frames_shown %d seconds %.2f fps %.2f misses %d at %d,%d width %d\n", shown, elapsed, shown / elapsed,
                misses, span.x, placement->row, span.width);
    xcb_disconnect(c);
    return 0;
}
