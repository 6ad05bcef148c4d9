// The camera settings seam and its default store, which keeps nothing.
#include "platform/media/devices/CameraSettings.h"

#include <utility>

namespace {
class NoStore final : public CameraSettingsStore {
public:
    std::string Read(const std::string&, const std::string&) override { return {}; }
    void Write(const std::string&, const std::string&, const std::string&) override {}
};

NoStore g_none;
CameraSettingsStore* g_current = &g_none;
} // namespace

namespace camera_settings {
CameraSettingsStore& Current() { return *g_current; }

ScopedStore::ScopedStore(CameraSettingsStore& store) : m_previous(std::exchange(g_current, &store)) {}

ScopedStore::~ScopedStore() { g_current = m_previous; }
} // namespace camera_settings
