#include "ofImageLimits.h"

#include <algorithm>

namespace {

// The longest file read at all: a picture within the byte cap needs less, even uncompressed and
// with its metadata.
constexpr std::uint64_t maxFileBytes = 0x7FFFFFFF;

// At most `units` of decoded data for every `bytes` bytes of a file.
struct CodingBound {
	std::uint64_t units;
	std::uint64_t bytes;
};

// The most each coding can pack into a byte: no encoder can do better, so no sound file is
// refused, and the margin is what the encoder leaves. Measured with FreeImage at its defaults on
// flat 8000x8000 pictures: a palette PNG takes 63,175 bytes, 1.02 times the bound's 62,016 (zlib
// on data of one value is within 0.3% of deflate's best), a 24-bit PNG 203,116 (1.09 times
// 186,047), a GIF 48,687 (2.08 times 23,438), an RLE8 BMP 529,080 (1.05 times 501,961); a white
// 6000x4000 JPEG takes 375,627 (5.3 times 70,313).
CodingBound codingBound(ofImageCoding coding) {
	switch (coding) {
	case ofImageCoding::Uncompressed: return {1, 1};
	// A match of 258 bytes in a 1-bit length code and a 1-bit distance code; zlib reaches
	// 1029 on data of one value.
	case ofImageCoding::Deflate: return {1032, 1};
	// A code of at most 12 bits stands for at most a whole table of 4096 entries.
	case ofImageCoding::Lzw: return {4096 * 2, 3};
	// A run of 128 bytes in 2.
	case ofImageCoding::PackBits: return {128, 2};
	// A run of 255 pixels in 2 bytes. Pixels skipped by end-of-line and delta codes, which
	// the decoder leaves blank, are not held by the file.
	case ofImageCoding::Rle: return {255, 2};
	// Every block of every component takes at least one bit: its DC code, which a progressive
	// first scan codes on its own.
	case ofImageCoding::HuffmanJpeg: return {8, 1};
	case ofImageCoding::Unbounded: break;
	}
	return {0, 0};
}

} // namespace

bool ofImageSizeFits(std::uint64_t width, std::uint64_t height, int maxSide) {
	const std::uint64_t side = static_cast<std::uint64_t>(std::max(maxSide, 0));
	return width > 0 && height > 0 && width <= side && height <= side && width * height <= ofMaxImagePixels;
}

bool ofImageIsDecodable(const ofImageHeader & header, int maxSide) {
	return ofImageSizeFits(header.width, header.height, maxSide)
		&& header.bytesPerPixel <= ofMaxImageBytes / (header.width * header.height) && header.convertible;
}

std::uint64_t ofMaxImageFileBytes(const ofImageHeader & header) {
	const std::uint64_t metadataBytes = 64 * 1024 * 1024;
	const std::uint64_t pixelBytes = header.width * header.height * std::max<std::uint64_t>(header.bytesPerPixel, 4);
	return std::min(2 * pixelBytes + metadataBytes, maxFileBytes);
}

std::uint64_t ofMinImageFileBytes(const ofImageHeader & header) {
	const CodingBound bound = codingBound(header.coding);
	if (bound.units == 0) {
		return 0;
	}
	// Rounded up, without overflow for any count of units.
	const std::uint64_t whole = header.codedUnits / bound.units * bound.bytes;
	const std::uint64_t rest = header.codedUnits % bound.units * bound.bytes;
	return whole + (rest + bound.units - 1) / bound.units;
}

bool ofImageFileLengthFits(const ofImageHeader & header, std::uint64_t length) {
	return length >= ofMinImageFileBytes(header) && length <= ofMaxImageFileBytes(header);
}
