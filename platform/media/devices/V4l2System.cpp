// The real list of /dev/video nodes in numeric order, and the test seam around it.
#include "platform/media/devices/V4l2System.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <vector>

#include "platform/base/Mutex.h"
#include "platform/media/devices/DevNodeWatch.h"
#include "platform/media/devices/LibV4l2Device.h"

namespace {
// Scans /dev for video nodes, opens them through LibV4l2Device and merges two sources of change
// into one callback. A Watch hands its callback to a folder watch and also enters the callback's
// address in m_lost, which DeviceLost walks. Callers reach the object through Current, which reads
// an atomic pointer that ScopedOverride swaps for a while.
class LinuxV4l2System final : public V4l2System {
public:
    std::vector<std::string> ListNodes() override
    {
        std::vector<std::pair<int, std::string>> found;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
            const std::string name = entry.path().filename().string();
            constexpr std::string_view prefix = "video";
            if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
                continue;
            int number = 0;
            const char* first = name.data() + prefix.size();
            const char* last = name.data() + name.size();
            const auto [end, err] = std::from_chars(first, last, number);
            // The rest of the name must be a number to its last character: "video10" gives 10,
            // while "video1a" stops at the "a" and is skipped.
            if (err != std::errc() || end != last)
                continue;
            found.emplace_back(number, entry.path().string());
        }
        // Pairs sort by number first, so video2 comes before video10, which text order would
        // reverse.
        std::sort(found.begin(), found.end());
        std::vector<std::string> paths;
        paths.reserve(found.size());
        for (auto& [number, path] : found)
            paths.push_back(std::move(path));
        return paths;
    }

    std::vector<std::string> LinksTo(const std::string& path) override
    {
        std::vector<std::string> links;
        std::error_code ec;
        const std::filesystem::path node = std::filesystem::canonical(path, ec);
        if (ec)
            return links;
        for (const char* folder : {"/dev/v4l/by-id", "/dev/v4l/by-path"}) {
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
                std::error_code linkError;
                // A dangling link sets linkError and is skipped; the comparison runs first, so
                // linkError is filled before it is read.
                if (std::filesystem::canonical(entry.path(), linkError) == node && !linkError)
                    links.push_back(entry.path().string());
            }
        }
        return links;
    }

    std::unique_ptr<V4l2Device> Open(const std::string& path, int* error) override
    {
        return LibV4l2Device::Open(path, error);
    }

    std::unique_ptr<NodeWatch> WatchNodes(std::function<void()> changed) override
    {
        return std::make_unique<Watch>(*this, std::move(changed));
    }

    void DeviceLost() override
    {
        // Callbacks run with the lock held, so a Watch being destroyed waits here for a call under
        // way. A callback must not make or destroy a watch, since both change the list being
        // walked.
        MutexLock guard(m_lock);
        for (const std::function<void()>* changed : m_lost)
            (*changed)();
    }

private:
    // The folder's watch, and a listener for devices found gone.
    class Watch final : public NodeWatch {
    public:
        Watch(LinuxV4l2System& system, std::function<void()> changed)
            : m_system(system), m_changed(std::move(changed)), m_nodes(DevNodeWatch::Start("/dev", "video", m_changed))
        {
            MutexLock guard(m_system.m_lock);
            m_system.m_lost.push_back(&m_changed);
        }
        ~Watch() override
        {
            {
                // The lock is released before the folder watch ends: were that to wait for a
                // callback that is itself in DeviceLost, holding the lock would deadlock.
                MutexLock guard(m_system.m_lock);
                std::erase(m_system.m_lost, &m_changed);
            }
            m_nodes.reset();
        }

    private:
        LinuxV4l2System& m_system;
        std::function<void()> m_changed;
        std::unique_ptr<DevNodeWatch> m_nodes;
    };

    Mutex m_lock;
    // Borrowed addresses of the live watches' m_changed; each Watch adds its own and removes it by
    // address.
    std::vector<const std::function<void()>*> m_lost GUARDED_BY(m_lock);
};

LinuxV4l2System g_linux;
std::atomic<V4l2System*> g_current{&g_linux};
} // namespace

namespace v4l2_system {
V4l2System& Current() { return *g_current.load(); }

// The exchange returns the system replaced, so overrides nest, provided they are destroyed in the
// reverse order of their making.
ScopedOverride::ScopedOverride(V4l2System& system) : m_previous(g_current.exchange(&system)) {}

ScopedOverride::~ScopedOverride() { g_current.store(m_previous); }
} // namespace v4l2_system
