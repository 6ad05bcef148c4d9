// The cameras' settings kept in the application profile: one section per camera identity.
#pragma once

#include <QString>

#include "platform/media/devices/CameraSettings.h"

class ProfileCameraSettings final : public CameraSettingsStore {
public:
    std::string Read(const std::string& identity, const std::string& key) override;
    void Write(const std::string& identity, const std::string& key, const std::string& text) override;

    // The profile section of a camera: "Camera " and its identity, whose '/', '\' and '%' are
    // written as %2F, %5C and %25 (the profile takes '/' as the start of a subsection).
    static QString SectionOf(const std::string& identity);
};
