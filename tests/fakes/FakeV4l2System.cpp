// The fake node list and a ready-made camera.
#include "tests/fakes/FakeV4l2System.h"

#include "tests/fakes/FakeV4l2Handle.h"

FakeV4l2System::FakeV4l2System() : m_override(*this) {}

FakeV4l2System::~FakeV4l2System() = default;

FakeV4l2Device& FakeV4l2System::Add(const std::string& path, std::shared_ptr<FakeV4l2Device> device)
{
    m_nodes.emplace_back(path, std::move(device));
    return *m_nodes.back().second;
}

FakeV4l2Device& FakeV4l2System::Add(const std::string& path, const std::string& card, std::uint32_t caps)
{
    return Add(path, std::make_shared<FakeV4l2Device>(card, caps));
}

int FakeV4l2System::OpenHandles() const
{
    int total = 0;
    for (const auto& node : m_nodes)
        total += node.second->OpenHandles();
    return total;
}

int FakeV4l2System::LiveMappings() const
{
    int total = 0;
    for (const auto& node : m_nodes)
        total += node.second->LiveMappings();
    return total;
}

std::vector<std::string> FakeV4l2System::ListNodes()
{
    std::vector<std::string> paths;
    for (const auto& node : m_nodes)
        paths.push_back(node.first);
    return paths;
}

std::unique_ptr<V4l2Device> FakeV4l2System::Open(const std::string& path, int* error)
{
    for (const auto& node : m_nodes) {
        if (node.first != path)
            continue;
        if (const int failure = node.second->OpenError()) {
            if (error)
                *error = failure;
            return nullptr;
        }
        return std::make_unique<FakeV4l2Handle>(node.second);
    }
    if (error)
        *error = ENOENT;
    return nullptr;
}

std::shared_ptr<FakeV4l2Device> FakeV4l2System::MakeCamera(const std::string& card)
{
    auto camera = std::make_shared<FakeV4l2Device>(card);
    camera->AddFormat({V4L2_PIX_FMT_YUYV, {{176, 144}, {320, 240}, {640, 480}}, std::nullopt, {{1, 30}, {1, 15}}});
    camera->AddFormat({V4L2_PIX_FMT_MJPEG, {{176, 144}, {640, 480}}, std::nullopt, {{1, 30}}});
    camera->AddControl({V4L2_CTRL_CLASS_USER | 1, V4L2_CTRL_TYPE_CTRL_CLASS, "User Controls", 0, 0, 0, 0,
                        V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY, {}, {}, 0, 0});
    camera->AddControl({V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", 0, 255, 1, 128, 0, {}, {}, 128, 0});
    camera->AddControl({V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CTRL_TYPE_BOOLEAN, "White Balance, Automatic", 0, 1, 1, 1,
                        0, {}, {}, 1, 0});
    camera->AddControl({V4L2_CID_POWER_LINE_FREQUENCY, V4L2_CTRL_TYPE_MENU, "Power Line Frequency", 0, 2, 1, 1, 0,
                        {"Disabled", "50 Hz", "60 Hz"}, {}, 1, 0});
    camera->AddControl({V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CTRL_TYPE_INTEGER, "White Balance Temperature",
                        2800, 6500, 10, 4600, V4L2_CTRL_FLAG_INACTIVE, {}, {}, 4600, 0});
    camera->AddControl({V4L2_CID_CAMERA_CLASS | 1, V4L2_CTRL_TYPE_CTRL_CLASS, "Camera Controls", 0, 0, 0, 0,
                        V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY, {}, {}, 0, 0});
    camera->AddControl({V4L2_CID_PAN_RESET, V4L2_CTRL_TYPE_BUTTON, "Pan, Reset", 0, 0, 0, 0, 0, {}, {}, 0, 0});
    camera->AddControl({V4L2_CID_ZOOM_ABSOLUTE, V4L2_CTRL_TYPE_INTEGER, "Zoom, Absolute", 100, 500, 1, 100,
                        V4L2_CTRL_FLAG_READ_ONLY, {}, {}, 100, 0});
    return camera;
}
