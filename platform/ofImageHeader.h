#pragma once
// What an image file declares about itself, read from its first bytes without decoding, so
// that a picture too large to hold is refused before any decoder allocates it.

#include <cstdint>
#include <functional>
#include <vector>

enum class ofImageFormat {
	JPEG,
	PNG,
	BMP,
	TIFF,
	GIF
};

// How the data of the decoded picture is coded, which bounds how much of the picture one byte
// of the file can hold.
enum class ofImageCoding {
	// No useful bound: arithmetic-coded JPEG, TIFF fax, JPEG, LZMA or ZSTD, BMP holding a JPEG or PNG.
	Unbounded,
	Uncompressed,
	// PNG, TIFF deflate.
	Deflate,
	// GIF, TIFF LZW.
	Lzw,
	// TIFF PackBits.
	PackBits,
	// BMP RLE8 and RLE4.
	Rle,
	// JPEG with Huffman codes: baseline, extended and progressive.
	HuffmanJpeg
};

struct ofImageHeader {
	// Of the frame that is decoded, widened to whatever else the decoder holds whole: a GIF's
	// logical screen, a TIFF's tile.
	std::uint64_t width = 0;
	std::uint64_t height = 0;
	// What one pixel takes as the decoder holds it, before it becomes 8-bit channels: 8 for
	// 16-bit RGBA, 12 for float RGB, 1 for a palette index.
	std::uint64_t bytesPerPixel = 0;
	// False for samples the decoder has no conversion to 8-bit channels for (float or complex
	// colour TIFF), which it would decode whole only to fail.
	bool convertible = true;
	ofImageCoding coding = ofImageCoding::Unbounded;
	// What the data of the decoded picture decodes to, in the units its coding is bounded in:
	// bytes of samples, leaving out row padding and PNG filter bytes (a GIF pixel is one byte);
	// pixels for RLE; 8x8 blocks of all components for JPEG. An uncompressed BMP counts exactly,
	// from the start of the file to the end of its padded rows.
	std::uint64_t codedUnits = 0;
};

// The bytes of a file as the header reader sees them: a prefix in memory and, past it, bytes
// fetched from the file on demand, so that a directory written after the pixels or a frame
// header behind large metadata is found without reading the file up to it.
class ofImageBytes {
public:
	// Reads up to count bytes at offset into bytes; false on a read error.
	using Fetch = std::function<bool(std::uint64_t offset, std::size_t count, std::vector<unsigned char> & bytes)>;

	// A whole file in memory.
	explicit ofImageBytes(const std::vector<unsigned char> & whole);
	// The first bytes of a file of fileSize bytes, the rest read through fetch.
	ofImageBytes(const std::vector<unsigned char> & prefix, std::uint64_t fileSize, Fetch fetch);

	// True when the range lies within the file and could be read. Only a few windows are read
	// past the prefix: a header spread wider than that is refused as if cut short.
	bool has(std::uint64_t offset, std::uint64_t count);
	// A byte of a range that has() accepted.
	unsigned char at(std::uint64_t offset);
	// False once a byte was asked for that could not be read.
	bool intact() const { return !failed; }

private:
	bool load(std::uint64_t offset, std::uint64_t count);

	const std::vector<unsigned char> & prefix;
	std::uint64_t fileSize;
	Fetch fetch;
	std::vector<unsigned char> window;
	std::uint64_t windowStart = 0;
	int fetchesLeft;
	bool failed = false;
};

// False when the header is missing, cut short or malformed.
bool ofReadImageHeader(ofImageFormat format, ofImageBytes & bytes, ofImageHeader & header);
bool ofReadImageHeader(ofImageFormat format, const std::vector<unsigned char> & bytes, ofImageHeader & header);
