// DescribedStream: RTP ports and files that describe their frames, turned into push source settings.
#pragma once

#include <QString>
#include <cstddef>
#include <string>

#include "simulator/RawVideoSettings.h"

enum class SourceName { RawFile, Udp, Rtp, Sdp, Y4m };

// What a name in the dialog stands for: the "udp:" or "rtp:" prefix in any case, a file name
// ending in ".sdp" or ".y4m" in any case, or a raw file.
SourceName KindOfSourceName(const QString& name);
// True for names whose source brings its own frame size.
bool IsSelfDescribingName(const QString& name);

// Up to limit bytes from the start of a regular file, without waiting: a FIFO or a device is
// refused. False when the file cannot be read.
bool ReadFileHead(const QString& path, std::size_t limit, std::string& bytes);

// Completes settings for an "rtp:" name (the typed layout and size), a ".sdp" file (its
// stream) or a ".y4m" file (its header). Empty when the source can play; otherwise a message
// naming what is missing or not supported. Other names are left as they are.
QString DescribeStream(RawVideoSettings& settings);
