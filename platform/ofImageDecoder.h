#pragma once
// Turns the bytes of an image file into 8-bit pixels with FreeImage, refusing files that
// could hang the decoder, exhaust memory or come out silently wrong.

#include "ofImageHeader.h"
#include "ofPixels.h"

#include <cstdint>
#include <filesystem>

// Pictures with more pixels are refused before decoding, since the decoders allocate the
// declared size even for a file of a few bytes. Every phone and camera picture sold today
// stays under it.
constexpr std::uint64_t ofMaxImagePixels = 200000000;

// Pictures whose pixels take more bytes as the decoder holds them are refused too: float and
// 16-bit samples multiply the memory of a picture within the pixel cap. The pixel cap in 8-bit
// RGBA is 800 MB; rounded up to 1 GiB, the cap still takes 16-bit RGB up to 178 megapixels and
// 16-bit RGBA up to 134, beyond any camera's 16-bit output.
constexpr std::uint64_t ofMaxImageBytes = std::uint64_t(1) << 30;

// Both sides within maxSide (a picture is drawn as one texture), pixels and bytes within the
// caps, and samples the decoder can convert.
bool ofImageIsDecodable(const ofImageHeader & header, int maxSide);

// The longest file a decodable picture may come in: twice the picture decoded at its widest (and
// at least 4 bytes a pixel), which no compression inflates to, plus 64 MiB for metadata,
// thumbnails, further pages and frames. A few declared pixels in a huge file are refused
// before it is read.
std::uint64_t ofMaxImageFileBytes(const ofImageHeader & header);

// Decodes JPEG, PNG, BMP, TIFF (first page) or GIF (first frame), recognised by content or,
// failing that, by the path's extension. Only the first bytes and the header are read before
// the picture is known to be decodable and the file no longer than it may be. The picture
// must fit maxSide in both directions. False on any failure; FreeImage's and libtiff's own
// messages are never shown.
bool ofDecodeImage(const std::filesystem::path & path, int maxSide, ofPixels & pixels);
