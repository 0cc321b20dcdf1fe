#pragma once
// How large a picture the program takes, and how long a file may and must be for the picture
// its header declares: all decided on the header, before any decoder allocates the picture.

#include "ofImageHeader.h"

#include <cstdint>

// Pictures with more pixels are refused before decoding, since the decoders allocate the
// declared size even for a file of a few bytes. Every phone and camera picture sold today
// stays under it.
constexpr std::uint64_t ofMaxImagePixels = 200000000;

// Pictures whose pixels take more bytes as the decoder holds them are refused too: float and
// 16-bit samples multiply the memory of a picture within the pixel cap. The pixel cap in 8-bit
// RGBA is 800 MB; rounded up to 1 GiB, the cap still takes 16-bit RGB up to 178 megapixels and
// 16-bit RGBA up to 134, beyond any camera's 16-bit output.
constexpr std::uint64_t ofMaxImageBytes = std::uint64_t(1) << 30;

// Both sides from 1 to maxSide (a picture is drawn as one texture) and the pixels within the cap.
bool ofImageSizeFits(std::uint64_t width, std::uint64_t height, int maxSide);

// The size fits, the bytes are within the cap, and the decoder can convert the samples.
bool ofImageIsDecodable(const ofImageHeader & header, int maxSide);

// The longest file a decodable picture may come in: twice the picture decoded at its widest (and
// at least 4 bytes a pixel), which no compression inflates to, plus 64 MiB for metadata,
// thumbnails, further pages and frames. A few declared pixels in a huge file are refused
// before it is read.
std::uint64_t ofMaxImageFileBytes(const ofImageHeader & header);

// The shortest file that can hold the declared picture: its data coded as tightly as its coding
// allows at best. Decoders fill in whatever a file lacks, so a file of a few bytes declaring a
// huge picture would hold its memory as if it were whole. 0 where the coding has no useful bound.
std::uint64_t ofMinImageFileBytes(const ofImageHeader & header);

// A file of this length can hold the declared picture and is not longer than it may be.
bool ofImageFileLengthFits(const ofImageHeader & header, std::uint64_t length);
