// RawVideoSettings: what the Raw Video File dialog hands to the simulator's push source.
#pragma once

#include <QString>

struct RawVideoSettings {
    int fps = 0;     // frames per second, 1..30
    int head = 0;    // bytes before the first frame of the file, 0..10000
    int height = 0;  // pixels, 1..1920
    int width = 0;   // pixels, 1..1080
    int port = 0;    // UDP port 1..65535; 0 means the frames come from fileName
    QString fileName;
    QString fourCC;  // an item text of the FourCC list: its first four characters name the layout
};
