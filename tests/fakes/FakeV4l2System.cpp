// The fake node list and a ready-made camera.
#include "tests/fakes/FakeV4l2System.h"

#include <algorithm>
#include <cctype>

#include "tests/fakes/FakeV4l2Handle.h"

namespace {
// "/dev/video10" after "/dev/video9", as the machine's own list has them.
bool NodeBefore(const std::string& a, const std::string& b)
{
    // Splits a path into the text before its trailing digits and the value of those digits, so
    // that pairs compare by name first and then by number. "/dev/video9" gives {"/dev/video", 9},
    // which sorts before {"/dev/video", 10}, though as plain text "10" comes before "9". A path
    // without trailing digits gets -1 and so precedes the same name with 0.
    const auto split = [](const std::string& path) {
        std::size_t digits = path.size();
        // The cast is needed because isdigit is undefined for negative values, which a plain char
        // can hold.
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(path[digits - 1])))
            --digits;
        const std::string number = path.substr(digits);
        return std::pair{path.substr(0, digits), number.empty() ? -1L : std::stol(number)};
    };
    return split(a) < split(b);
}
} // namespace

// A watch hears of nodes added and removed, on the thread that adds or removes them, and of
// devices found gone, on the thread that found it.
class FakeV4l2System::Watch final : public NodeWatch {
public:
    // Registers itself by raw pointer and keeps a reference to the system, so the system must
    // outlive the watch.
    Watch(FakeV4l2System& system, std::function<void()> changed) : m_system(system), m_changed(std::move(changed))
    {
        std::lock_guard guard(m_system.m_watchLock);
        m_system.m_watches.push_back(this);
    }
    // Takes the lock that NotifyWatches holds while calling, so once this returns no call to the
    // watch is running and none will follow. For the same reason a watch must not be destroyed
    // from inside its own callback: the mutex is not recursive.
    ~Watch() override
    {
        std::lock_guard guard(m_system.m_watchLock);
        std::erase(m_system.m_watches, this);
    }
    void Changed() { m_changed(); }

private:
    FakeV4l2System& m_system;
    std::function<void()> m_changed;
};

// The override is the last member, so it is made after the lists and locks it exposes and goes
// before them.
FakeV4l2System::FakeV4l2System() : m_override(*this) {}

FakeV4l2System::~FakeV4l2System() = default;

FakeV4l2Device& FakeV4l2System::Add(const std::string& path, std::shared_ptr<FakeV4l2Device> device)
{
    // Taken before device is moved into the list, which leaves the parameter empty.
    FakeV4l2Device* added = device.get();
    {
        std::lock_guard guard(m_lock);
        // Finds the first node that sorts after path, or the end. Adding "/dev/video2" to video0
        // and video10 inserts it before video10, and a path already listed gets its new entry
        // after the old one.
        const auto at = std::find_if(m_nodes.begin(), m_nodes.end(),
                                     [&](const auto& node) { return NodeBefore(path, node.first); });
        m_nodes.emplace(at, path, std::move(device));
    }
    // m_lock is released by now, so a callback that lists the nodes would not block on it.
    NotifyWatches();
    return *added;
}

void FakeV4l2System::Remove(const std::string& path)
{
    // Keeps the device alive after its entry is erased, so it can be unplugged outside the lock.
    std::shared_ptr<FakeV4l2Device> gone;
    {
        std::lock_guard guard(m_lock);
        const auto at = std::find_if(m_nodes.begin(), m_nodes.end(),
                                     [&](const auto& node) { return node.first == path; });
        // An unknown path changes nothing, so watches are not called.
        if (at == m_nodes.end())
            return;
        gone = at->second;
        m_nodes.erase(at);
    }
    // Unplugged before the watches are called: whoever reacts to the change finds the node
    // unlisted and its device already failing.
    gone->Unplug();
    NotifyWatches();
}

int FakeV4l2System::Watches() const
{
    std::lock_guard guard(m_watchLock);
    return static_cast<int>(m_watches.size());
}

void FakeV4l2System::NotifyWatches()
{
    // Held while calling: a watch ending meanwhile waits, and a watch's call only posts.
    std::lock_guard guard(m_watchLock);
    for (Watch* watch : m_watches)
        watch->Changed();
}

void FakeV4l2System::DeviceLost() { NotifyWatches(); }

std::unique_ptr<NodeWatch> FakeV4l2System::WatchNodes(std::function<void()> changed)
{
    return std::make_unique<Watch>(*this, std::move(changed));
}

FakeV4l2Device& FakeV4l2System::Add(const std::string& path, const std::string& card, std::uint32_t caps)
{
    return Add(path, std::make_shared<FakeV4l2Device>(card, caps));
}

// Calls the given count method on each listed device. A removed node's device no longer adds to
// the sum, even if a handle on it is still open.
int FakeV4l2System::Total(int (FakeV4l2Device::*count)() const) const
{
    std::lock_guard guard(m_lock);
    int total = 0;
    for (const auto& node : m_nodes)
        total += (*node.second.*count)();
    return total;
}

int FakeV4l2System::OpenHandles() const { return Total(&FakeV4l2Device::OpenHandles); }

int FakeV4l2System::LiveMappings() const { return Total(&FakeV4l2Device::LiveMappings); }

void FakeV4l2System::AddLink(const std::string& link, const std::string& path)
{
    std::lock_guard guard(m_lock);
    m_links.emplace_back(link, path);
}

// Matches on the path text alone. Remove leaves links in place, so a node added again at the same
// path has its links back.
std::vector<std::string> FakeV4l2System::LinksTo(const std::string& path)
{
    std::lock_guard guard(m_lock);
    std::vector<std::string> links;
    for (const auto& [link, node] : m_links)
        if (node == path)
            links.push_back(link);
    return links;
}

std::vector<std::string> FakeV4l2System::ListNodes()
{
    std::lock_guard guard(m_lock);
    std::vector<std::string> paths;
    for (const auto& node : m_nodes)
        paths.push_back(node.first);
    return paths;
}

std::unique_ptr<V4l2Device> FakeV4l2System::Open(const std::string& path, int* error)
{
    // A shared reference, so the device survives a Remove on another thread while the open below
    // waits.
    std::shared_ptr<FakeV4l2Device> device;
    {
        std::lock_guard guard(m_lock);
        for (const auto& node : m_nodes)
            if (node.first == path)
                device = node.second;
    }
    // Unlocked: an open the test holds back must not hold up the rest of the system.
    const int failure = device ? device->OpenError() : ENOENT;
    // The failure is ENOENT for a path not listed, otherwise the errno the device gives. On
    // success *error is left as it was.
    if (failure) {
        if (error)
            *error = failure;
        return nullptr;
    }
    return std::make_unique<FakeV4l2Handle>(device);
}

std::shared_ptr<FakeV4l2Device> FakeV4l2System::MakeCamera(const std::string& card)
{
    auto camera = std::make_shared<FakeV4l2Device>(card);
    // Intervals are seconds per frame, so {1, 30} is 30 frames per second. YUYV also offers 15,
    // while MJPEG has 30 only and lacks 320x240, which lets a test see choices differ by format.
    camera->AddFormat({V4L2_PIX_FMT_YUYV, {{176, 144}, {320, 240}, {640, 480}}, std::nullopt, {{1, 30}, {1, 15}}});
    camera->AddFormat({V4L2_PIX_FMT_MJPEG, {{176, 144}, {640, 480}}, std::nullopt, {{1, 30}}});
    // The initializers follow FakeControl's field order, ending with menu names, integer menu,
    // current value and presses. This entry is a class heading, not a setting: it has no range,
    // and the two flags together make it neither readable nor writable. Controls are added in
    // ascending id order, the order a "next control" walk reports them in V4L2.
    camera->AddControl({V4L2_CTRL_CLASS_USER | 1,
                        V4L2_CTRL_TYPE_CTRL_CLASS,
                        "User Controls",
                        0,
                        0,
                        0,
                        0,
                        V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY,
                        {},
                        {},
                        0,
                        0});
    camera->AddControl({V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", 0, 255, 1, 128, 0, {}, {}, 128, 0});
    camera->AddControl(
        {V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CTRL_TYPE_BOOLEAN, "White Balance, Automatic", 0, 1, 1, 1, 0, {}, {}, 1, 0});
    // Menu names are indexed from the minimum 0, so the default and current value 1 is "50 Hz".
    camera->AddControl({V4L2_CID_POWER_LINE_FREQUENCY,
                        V4L2_CTRL_TYPE_MENU,
                        "Power Line Frequency",
                        0,
                        2,
                        1,
                        1,
                        0,
                        {"Disabled", "50 Hz", "60 Hz"},
                        {},
                        1,
                        0});
    // Starts inactive to agree with automatic white balance, which starts at 1. No Govern call is
    // made here, so a test that wants the one to follow the other sets that up itself.
    camera->AddControl({V4L2_CID_WHITE_BALANCE_TEMPERATURE,
                        V4L2_CTRL_TYPE_INTEGER,
                        "White Balance Temperature",
                        2800,
                        6500,
                        10,
                        4600,
                        V4L2_CTRL_FLAG_INACTIVE,
                        {},
                        {},
                        4600,
                        0});
    // V4L2_CID_CAMERA_CLASS already has its lowest bit set, so the "| 1" leaves the id unchanged.
    camera->AddControl({V4L2_CID_CAMERA_CLASS | 1,
                        V4L2_CTRL_TYPE_CTRL_CLASS,
                        "Camera Controls",
                        0,
                        0,
                        0,
                        0,
                        V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY,
                        {},
                        {},
                        0,
                        0});
    // A button has no range or value; its effect shows in the press count.
    camera->AddControl({V4L2_CID_PAN_RESET, V4L2_CTRL_TYPE_BUTTON, "Pan, Reset", 0, 0, 0, 0, 0, {}, {}, 0, 0});
    // The read-only case: it has a real range and value, but the flag tells callers not to set it.
    camera->AddControl({V4L2_CID_ZOOM_ABSOLUTE,
                        V4L2_CTRL_TYPE_INTEGER,
                        "Zoom, Absolute",
                        100,
                        500,
                        1,
                        100,
                        V4L2_CTRL_FLAG_READ_ONLY,
                        {},
                        {},
                        100,
                        0});
    return camera;
}
