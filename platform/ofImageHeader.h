#pragma once
// What an image file declares about itself, read from its first bytes without decoding, so
// that a picture too large to hold is refused before any decoder allocates it.

#include <cstdint>
#include <vector>

enum class ofImageFormat {
	JPEG,
	PNG,
	BMP,
	TIFF,
	GIF
};

struct ofImageHeader {
	// Of the frame that is decoded, widened to whatever else the decoder holds whole: a GIF's
	// logical screen, a TIFF's tile.
	std::uint64_t width = 0;
	std::uint64_t height = 0;
	// The file length the header requires where that is cheap to know (uncompressed BMP), else 0.
	std::uint64_t requiredFileSize = 0;
};

// False when the header is missing, cut short or malformed.
bool ofReadImageHeader(ofImageFormat format, const std::vector<unsigned char> & bytes, ofImageHeader & header);
