// What is remembered of each camera, by its identity: the capture format chosen and the control
// values the user set. The application puts its profile behind the seam; without it nothing is
// kept.
#pragma once

#include <memory>
#include <string>

class CameraSettingsStore {
public:
    virtual ~CameraSettingsStore() = default;
    // The text stored under key for the camera, empty when there is none.
    virtual std::string Read(const std::string& identity, const std::string& key) = 0;
    // Stores text under key for the camera; empty text forgets the key.
    virtual void Write(const std::string& identity, const std::string& key, const std::string& text) = 0;
};

namespace camera_settings {
// Keys of a camera's settings.
inline constexpr const char* kFormatKey = "Format";
inline constexpr const char* kControlsKey = "Controls";

// The store in use. UI thread only, as the profile behind it.
CameraSettingsStore& Current();

// Puts a store in place of the current one while the object lives; the store is borrowed.
class ScopedStore {
public:
    explicit ScopedStore(CameraSettingsStore& store);
    ~ScopedStore();
    ScopedStore(const ScopedStore&) = delete;
    ScopedStore& operator=(const ScopedStore&) = delete;

private:
    CameraSettingsStore* m_previous;
};
} // namespace camera_settings
