// What device search learnt about one capture node: its path and its names.
#pragma once

#include <string>
#include <vector>

struct DeviceNode {
    std::string path;
    std::string card;
    std::string busInfo;
    // Who the camera is, whichever node it has now (IdentityOf); empty when not known.
    std::string identity;
};

class DeviceNodes {
public:
    // The video-capture nodes of the current V4L2 system in device order; nodes that cannot
    // be opened or only carry metadata (as UVC cameras' second node does) are left out.
    static std::vector<DeviceNode> Find();
    // A camera's stable name: its /dev/v4l/by-id link (udev names it by the camera's serial
    // number), else its /dev/v4l/by-path link (the port it is plugged into), else the driver's
    // bus and card names ("platform:vivid-000 vivid").
    static std::string IdentityOf(const std::vector<std::string>& links, const std::string& busInfo,
                                  const std::string& card);
};
