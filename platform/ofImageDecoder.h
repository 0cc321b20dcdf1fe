#pragma once
// Turns the bytes of an image file into 8-bit pixels with FreeImage, refusing files that
// could hang the decoder, exhaust memory or come out silently wrong.

#include "ofPixels.h"

#include <cstdint>
#include <filesystem>
#include <vector>

// Pictures with more pixels are refused before decoding, since the decoders allocate the
// declared size even for a file of a few bytes. Every phone and camera picture sold today
// stays under it.
constexpr std::uint64_t ofMaxImagePixels = 200000000;

// Decodes JPEG, PNG, BMP, TIFF (first page) or GIF (first frame), recognised by content or,
// failing that, by fileName's extension. The picture must fit maxSide in both directions.
// False on any failure; FreeImage's and libtiff's own messages are never shown.
bool ofDecodeImage(const std::vector<unsigned char> & bytes, const std::filesystem::path & fileName, int maxSide,
	ofPixels & pixels);
