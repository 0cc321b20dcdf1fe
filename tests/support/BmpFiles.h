#pragma once
// BMP files laid out byte for byte as common writers lay them out, ImageMagick's above all
// (`convert x.png x.bmp`, with `-compress RLE` for a palette picture), made without them.

#include "ImageFixtures.h"

#include <vector>

// A picture of at most 16 palette colours, which every kind of BMP below can hold.
struct PalettePicture {
	int width = 0;
	int height = 0;
	std::vector<FixtureColor> palette;
	// Top row first.
	std::vector<unsigned char> indices;

	FixtureColor colorAt(int x, int y) const;
};

// 13x7, so that rows need padding: twelve colours in runs of three, the top row starting with
// indices 0, 0, 0, 1, the bytes of an end of line and an end of bitmap. With alpha, the colours
// go from opaque to fully transparent.
PalettePicture bmpTestPicture(bool withAlpha);

enum class BmpKind {
	// ImageMagick's default for a picture without a palette: a 124-byte V5 info header, BGR pixels.
	V5Rgb24,
	// The same with the 108-byte V4 header.
	V4Rgb24,
	// BGRA pixels with bit-field masks, alpha among them.
	V5Bgra32,
	// Bit-field masks without alpha; the fourth byte of each pixel is 0.
	V5Xrgb32,
	// ImageMagick's default for a picture of at most 16 colours: 4 bits a pixel, 16 palette entries.
	V5Palette4,
	// 256 palette entries and every row, padding included, in runs, each row ending with an end
	// of line and the last one followed by the end of bitmap.
	V5Rle8,
	// The same in RLE4 with 16 entries, each row without its padding.
	V5Rle4,
	// RLE8 with each row in one absolute run, as encoders write rows without repeats.
	V5Rle8Absolute
};

std::vector<unsigned char> bmpOf(const PalettePicture & picture, BmpKind kind);

// Offsets of the fields tests change.
constexpr std::size_t bmpPixelOffsetAt = 10;
constexpr std::size_t bmpColorMasksAt = 54;
