// What device search learnt about one capture node: its path and its names.
#pragma once

#include <string>
#include <vector>

struct DeviceNode {
    std::string path;
    std::string card;
    std::string busInfo;
};

class DeviceNodes {
public:
    // The video-capture nodes of the current V4L2 system in device order; nodes that cannot
    // be opened or only carry metadata (as UVC cameras' second node does) are left out.
    static std::vector<DeviceNode> Find();
};
