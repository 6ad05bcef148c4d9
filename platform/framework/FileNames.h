// File names as the system keeps them: bytes, carried in QStrings without loss.
#pragma once

#include <QByteArray>
#include <QString>

// A name's bytes that are not UTF-8 travel as the lone low surrogates U+DC80..U+DCFF (one for
// each byte), which no decoded UTF-8 text holds; every other character is the UTF-8 text
// itself. ToBytes gives back exactly the bytes FromBytes was given.
namespace file_names {
QString FromBytes(const QByteArray& bytes);
QByteArray ToBytes(const QString& name);
// Whether the name holds any byte that is not UTF-8.
bool HasRawBytes(const QString& name);
// The name for showing: each byte that is not UTF-8 as U+FFFD.
QString ForDisplay(const QString& name);
// A name a file dialog returned, as the toolkit decoded it (each undecodable byte already lost
// to U+FFFD): the name of the file on disk it stands for, found by reading its folders; the
// name unchanged when it names a file as it is, or when none or several match.
QString Recover(const QString& decoded);
} // namespace file_names
