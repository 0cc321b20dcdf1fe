#pragma once
// Turns the bytes of an image file into 8-bit pixels with FreeImage, refusing files that
// could hang the decoder, exhaust memory or come out silently wrong.

#include "ofImageHeader.h"
#include "ofPixels.h"
#include "ofRegularFile.h"

#include <filesystem>

// Decodes JPEG, PNG, BMP, TIFF (first page) or GIF (first frame), recognised by content or,
// failing that, by the path's extension. Only the first bytes and the header are read before
// the picture is known to be decodable and the file neither too long nor too short for it. The
// picture must fit maxSide in both directions. False on any failure; FreeImage's and libtiff's
// own messages are never shown.
bool ofDecodeImage(const std::filesystem::path & path, int maxSide, ofPixels & pixels);

// The same on a file already open, read from where it stands.
bool ofDecodeImage(ofRegularFile & file, const std::filesystem::path & path, int maxSide, ofPixels & pixels);

// Only the checks that need no decoding, on the first bytes and the header: the format is one of
// the five, the picture within the caps and the file's length within bounds for it.
bool ofCheckImageFile(ofRegularFile & file, const std::filesystem::path & path, int maxSide, ofImageHeader & header);
