// Registration of every class the media platform makes, so CoCreateInstance can find it.
#pragma once

// Registers the graph manager, allocator, Sample Grabber, converters, renderers and the
// system device enumerator. Safe to call more than once.
void RegisterMediaPlatform();
