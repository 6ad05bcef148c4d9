// Camera settings over the profile store.
#include "catalogue/ProfileCameraSettings.h"

#include "platform/framework/ProfileStore.h"

QString ProfileCameraSettings::SectionOf(const std::string& identity)
{
    QString section = QStringLiteral("Camera ");
    // Each character is escaped once, in a single pass, so an inserted '%' is not escaped again.
    // "a/b%2F" gives "Camera a%2Fb%252F", which keeps it apart from the identity "a/b/".
    for (const QChar c : QString::fromStdString(identity)) {
        if (c == QLatin1Char('%'))
            section += QStringLiteral("%25");
        else if (c == QLatin1Char('/'))
            section += QStringLiteral("%2F");
        else if (c == QLatin1Char('\\'))
            section += QStringLiteral("%5C");
        else
            section += c;
    }
    return section;
}

std::string ProfileCameraSettings::Read(const std::string& identity, const std::string& key)
{
    // Read and Write must both go through SectionOf, or a stored setting would be looked for in
    // another section.
    return profile_store::GetString(SectionOf(identity), QString::fromStdString(key), QString()).toStdString();
}

void ProfileCameraSettings::Write(const std::string& identity, const std::string& key, const std::string& text)
{
    // An empty text is kept as empty, which reads back as none.
    profile_store::WriteString(SectionOf(identity), QString::fromStdString(key), QString::fromStdString(text));
}
