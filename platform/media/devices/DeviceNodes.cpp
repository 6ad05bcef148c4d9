// Device search over the current V4L2 system.
#include "platform/media/devices/DeviceNodes.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/media/devices/V4l2System.h"

namespace {
// Turns the node paths of the current V4L2 system into records of usable cameras. Find opens each
// path just long enough to query it and passes over a node that fails on the way, so one bad node
// does not end the search. The links and driver names then go to IdentityOf, which picks the
// steadiest name on offer. Text copies the driver's fixed-size fields and stops at their capacity
// if no zero byte comes first.
std::string Text(const __u8* bytes, std::size_t capacity)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    return std::string(text, strnlen(text, capacity));
}
} // namespace

std::vector<DeviceNode> DeviceNodes::Find()
{
    std::vector<DeviceNode> nodes;
    V4l2System& system = v4l2_system::Current();
    for (const std::string& path : system.ListNodes()) {
        int error = 0;
        std::unique_ptr<V4l2Device> device = system.Open(path, &error);
        if (!device)
            continue;
        v4l2_capability cap{};
        if (IoctlRetrying(*device, VIDIOC_QUERYCAP, &cap) != 0)
            continue;
        // The capabilities field speaks for the whole physical device, device_caps for this node
        // alone. Going by the former would let a camera's metadata node pass as a capture node.
        const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING))
            continue;
        DeviceNode node{path, Text(cap.card, sizeof cap.card), Text(cap.bus_info, sizeof cap.bus_info), {}};
        node.identity = IdentityOf(system.LinksTo(path), node.busInfo, node.card);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

std::string DeviceNodes::IdentityOf(const std::vector<std::string>& links, const std::string& busInfo,
                                    const std::string& card)
{
    for (const std::string_view folder : {"/dev/v4l/by-id/", "/dev/v4l/by-path/"}) {
        std::vector<std::string> found;
        // The link must be longer than the folder, so the bare folder name does not count as a
        // link.
        for (const std::string& link : links)
            if (link.size() > folder.size() && link.compare(0, folder.size(), folder) == 0)
                found.push_back(link);
        // Several links of one kind (a driver naming a node twice) give the same answer each time.
        if (!found.empty())
            return *std::min_element(found.begin(), found.end());
    }
    if (busInfo.empty() && card.empty())
        return {};
    return busInfo + " " + card;
}
