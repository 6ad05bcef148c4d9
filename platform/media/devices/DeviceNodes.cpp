// Device search over the current V4L2 system.
#include "platform/media/devices/DeviceNodes.h"

#include <linux/videodev2.h>

#include <cstring>

#include "platform/media/devices/V4l2System.h"

namespace {
// Searches for usable capture nodes by opening each listed path, asking for its capabilities and
// recording its names, which Text cuts at the field's size in case no terminator is found. Each
// device is closed again before the next is opened.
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
        // capabilities describes the whole physical device, device_caps this node alone, so a
        // camera's metadata node could pass on the first.
        const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING))
            continue;
        nodes.push_back({path, Text(cap.card, sizeof cap.card), Text(cap.bus_info, sizeof cap.bus_info)});
    }
    return nodes;
}
