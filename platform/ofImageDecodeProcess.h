#pragma once
// Pictures decoded in a separate process, so that no file can crash, hang or fill the display:
// whatever the decoding libraries do with a hostile file happens in a process of its own,
// under limits on memory and time, and at worst the load fails.

#include "ofPixels.h"

#include <filesystem>

// As ofDecodeImage, with the checks that need no decoding made here first, so that obviously bad
// files never start a decode; the decode itself runs in a process of its own, which hands the
// pixels back in shared memory mapped here. False as well when that process crashed, passed a
// limit or its deadline, or answered with anything malformed (the reason is logged at verbose
// level).
bool ofDecodeImageApart(const std::filesystem::path & path, int maxSide, ofPixels & pixels);

// Starts the small helper that the decoding process is forked from, while the calling process is
// still small: before the window and its GL driver exist, forking costs far less, and the
// display's own pages are not left shared with a process that stays. Decodes start it themselves
// when needed (in a forked child, one of its own). Both processes end with the program.
void ofStartImageDecodeProcess();
