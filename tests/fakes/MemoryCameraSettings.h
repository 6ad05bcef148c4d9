// Camera settings kept in memory for a test, in place of the profile while the object lives.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/media/devices/CameraSettings.h"

class MemoryCameraSettings final : public CameraSettingsStore {
public:
    std::string Read(const std::string& identity, const std::string& key) override
    {
        const auto found = values.find({identity, key});
        return found != values.end() ? found->second : std::string();
    }
    void Write(const std::string& identity, const std::string& key, const std::string& text) override
    {
        if (text.empty())
            values.erase({identity, key});
        else
            values[{identity, key}] = text;
    }

    std::map<std::pair<std::string, std::string>, std::string> values;

private:
    camera_settings::ScopedStore m_inUse{*this};
};
