// UTF-8 with the bytes that are not UTF-8 escaped one by one.
#include "platform/framework/FileNames.h"

#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>

namespace {
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kReplacement = 0xFFFD;

bool IsEscape(QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; }

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at bytes[i], 0 when there is none.
int SequenceLength(const QByteArray& bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    const qsizetype left = bytes.size() - i;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return left >= 2 && IsContinuation(at(i + 1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !IsContinuation(at(i + 1)) || !IsContinuation(at(i + 2)))
            return 0;
        // No overlong forms, and no encoded surrogates (which would collide with the escapes).
        if ((lead == 0xE0 && at(i + 1) < 0xA0) || (lead == 0xED && at(i + 1) >= 0xA0))
            return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !IsContinuation(at(i + 1)) || !IsContinuation(at(i + 2)) || !IsContinuation(at(i + 3)))
            return 0;
        if ((lead == 0xF0 && at(i + 1) < 0x90) || (lead == 0xF4 && at(i + 1) >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

// The entry of folder whose decoded name equals decoded, or an empty array when not exactly one.
QByteArray MatchEntry(const QByteArray& folder, const QString& decoded)
{
    DIR* dir = ::opendir(folder.isEmpty() ? "/" : folder.constData());
    if (!dir)
        return {};
    QByteArray found;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (QString::fromUtf8(name) == decoded) {
            found = name;
            ++matches;
        }
    }
    ::closedir(dir);
    return matches == 1 ? found : QByteArray();
}
} // namespace

namespace file_names {
QString FromBytes(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = SequenceLength(bytes, i);
        if (length == 0) {
            name.append(QChar(static_cast<char16_t>(kEscapeBase | static_cast<unsigned char>(bytes[i]))));
            ++i;
            continue;
        }
        name.append(QString::fromUtf8(bytes.constData() + i, length));
        i += length;
    }
    return name;
}

QByteArray ToBytes(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsEscape(name[i]))
            continue;
        bytes.append(QStringView(name).mid(start, i - start).toUtf8());
        if (i < name.size())
            bytes.append(static_cast<char>(name[i].unicode() & 0xFF));
        start = i + 1;
    }
    return bytes;
}

bool HasRawBytes(const QString& name)
{
    for (const QChar c : name) {
        if (IsEscape(c))
            return true;
    }
    return false;
}

QString ForDisplay(const QString& name)
{
    QString shown = name;
    for (QChar& c : shown) {
        if (IsEscape(c))
            c = QChar(kReplacement);
    }
    return shown;
}

QString Recover(const QString& decoded)
{
    struct stat info {};
    if (!decoded.contains(QChar(kReplacement)) || !decoded.startsWith(QLatin1Char('/')) ||
        ::stat(ToBytes(decoded).constData(), &info) == 0)
        return decoded;
    // Folder by folder from the root: each part that holds a U+FFFD is looked up on disk.
    QByteArray path;
    for (const QString& part : decoded.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QByteArray entry = ToBytes(part);
        if (part.contains(QChar(kReplacement))) {
            entry = MatchEntry(path, part);
            if (entry.isEmpty())
                return decoded;
        }
        path += '/' + entry;
    }
    return FromBytes(path);
}
} // namespace file_names
