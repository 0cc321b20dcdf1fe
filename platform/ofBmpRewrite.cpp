#include "ofBmpRewrite.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// Offsets in the file of the fields read, the info header starting after the 14-byte file header.
constexpr std::size_t pixelOffsetAt = 10;
constexpr std::size_t infoSizeAt = 14;
constexpr std::size_t widthAt = 18;
constexpr std::size_t heightAt = 22;
constexpr std::size_t bitsPerPixelAt = 28;
constexpr std::size_t compressionAt = 30;
// Right after a 40-byte header, and at the same place inside the longer ones.
constexpr std::size_t colorMasksAt = 54;
constexpr std::size_t alphaMaskAt = 66;
constexpr std::size_t basicHeaderEnd = 14 + 40;
constexpr std::size_t colorMaskBytes = 12;

constexpr std::uint32_t rle8 = 1;
constexpr std::uint32_t bitFields = 3;

std::uint32_t number(const std::vector<unsigned char> & bytes, std::size_t offset, int count) {
	std::uint32_t value = 0;
	for (int i = count - 1; i >= 0; --i) {
		value = (value << 8) | bytes[offset + static_cast<std::size_t>(i)];
	}
	return value;
}

void putNumber(std::vector<unsigned char> & bytes, std::size_t offset, std::uint32_t value) {
	for (std::size_t i = 0; i < 4; ++i) {
		bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
	}
}

// FreeImage reads 16-bit pixels as 5-5-5 or 5-6-5 and 32-bit ones as blue, green, red and
// alpha bytes, whatever masks the file gives.
bool colorMasksAreRead(const std::vector<unsigned char> & bytes, std::uint32_t bitsPerPixel) {
	if (bytes.size() < colorMasksAt + colorMaskBytes) {
		return false;
	}
	const std::uint32_t red = number(bytes, colorMasksAt, 4);
	const std::uint32_t green = number(bytes, colorMasksAt + 4, 4);
	const std::uint32_t blue = number(bytes, colorMasksAt + 8, 4);
	if (bitsPerPixel == 16) {
		return blue == 0x001F && ((red == 0x7C00 && green == 0x03E0) || (red == 0xF800 && green == 0x07E0));
	}
	return bitsPerPixel == 32 && red == 0x00FF0000 && green == 0x0000FF00 && blue == 0x000000FF;
}

// Only a header of 56 bytes or more has an alpha mask, and only with bit fields; 0 where none.
bool readAlphaMask(const std::vector<unsigned char> & bytes, std::uint32_t infoSize, std::uint32_t compression,
	std::uint32_t & mask) {
	mask = 0;
	if (compression != bitFields || infoSize < alphaMaskAt + 4 - infoSizeAt) {
		return true;
	}
	if (bytes.size() < alphaMaskAt + 4) {
		return false;
	}
	mask = number(bytes, alphaMaskAt, 4);
	return true;
}

// A side as the header gives it; a negative height marks rows stored top-down.
std::uint64_t side(const std::vector<unsigned char> & bytes, std::size_t offset) {
	const std::int64_t value = static_cast<std::int32_t>(number(bytes, offset, 4));
	return static_cast<std::uint64_t>(value < 0 ? -value : value);
}

void makeOpaque(std::vector<unsigned char> & bytes, std::size_t pixelOffset) {
	const std::uint64_t pixels = std::min<std::uint64_t>(
		side(bytes, widthAt) * side(bytes, heightAt), (bytes.size() - pixelOffset) / 4);
	for (std::uint64_t i = 0; i < pixels; ++i) {
		bytes[pixelOffset + 4 * i + 3] = 0xFF;
	}
}

// The longer header's fields past the first 40 bytes (colour space, intent, profile) are what
// FreeImage would not show anyway; the masks it needs stand right after the 40 bytes already.
bool toBasicHeader(std::vector<unsigned char> & bytes, std::uint32_t infoSize, std::uint32_t compression,
	std::size_t pixelOffset) {
	const std::size_t headerEnd = infoSizeAt + infoSize;
	if (bytes.size() < headerEnd || pixelOffset < headerEnd) {
		return false;
	}
	const std::size_t keptEnd = basicHeaderEnd + (compression == bitFields ? colorMaskBytes : 0);
	std::memmove(bytes.data() + keptEnd, bytes.data() + headerEnd, pixelOffset - headerEnd);
	putNumber(bytes, infoSizeAt, 40);
	return true;
}

// FreeImage takes an end of line right before the end of bitmap for a row past the last and
// refuses the picture. The end of bitmap ends it all the same, so the end of line becomes a
// second one. Codes are walked from the start, since run data may hold the same bytes.
void endWithoutEndOfLine(std::vector<unsigned char> & bytes, std::size_t pixelOffset) {
	const unsigned char endOfLine = 0;
	const unsigned char endOfBitmap = 1;
	const unsigned char delta = 2;
	std::size_t at = pixelOffset;
	while (at + 2 <= bytes.size()) {
		const unsigned char count = bytes[at];
		const unsigned char code = bytes[at + 1];
		if (count != 0) {
			at += 2;
		} else if (code == endOfLine) {
			if (at + 4 <= bytes.size() && bytes[at + 2] == 0 && bytes[at + 3] == endOfBitmap) {
				bytes[at + 1] = endOfBitmap;
				return;
			}
			at += 2;
		} else if (code == endOfBitmap) {
			return;
		} else if (code == delta) {
			at += 4;
		} else {
			// An absolute run of that many pixels, padded to an even number of bytes.
			at += 2 + code + (code & 1);
		}
	}
}

} // namespace

bool ofRewriteBmpForDecoder(std::vector<unsigned char> & bytes) {
	if (bytes.size() < basicHeaderEnd || bytes[0] != 'B' || bytes[1] != 'M') {
		return true;
	}
	const std::uint32_t infoSize = number(bytes, infoSizeAt, 4);
	const std::size_t pixelOffset = number(bytes, pixelOffsetAt, 4);
	if (infoSize < 40 || pixelOffset > bytes.size()) {
		return true;
	}
	const std::uint32_t bitsPerPixel = number(bytes, bitsPerPixelAt, 2);
	const std::uint32_t compression = number(bytes, compressionAt, 4);
	const std::uint32_t alpha = 0xFF000000;
	std::uint32_t alphaMask = 0;
	if ((compression == bitFields && !colorMasksAreRead(bytes, bitsPerPixel))
		|| !readAlphaMask(bytes, infoSize, compression, alphaMask)
		|| (alphaMask != 0 && !(bitsPerPixel == 32 && alphaMask == alpha))) {
		return false;
	}
	const std::uint32_t longerHeaders[] = {52, 56, 108, 124};
	if (std::find(std::begin(longerHeaders), std::end(longerHeaders), infoSize) != std::end(longerHeaders)) {
		if (!toBasicHeader(bytes, infoSize, compression, pixelOffset)) {
			return false;
		}
		// The longer headers say whether the fourth byte is alpha; a 40-byte one keeps
		// FreeImage's reading, alpha, which its own encoder writes.
		if (bitsPerPixel == 32 && alphaMask == 0) {
			makeOpaque(bytes, pixelOffset);
		}
	}
	if (compression == rle8) {
		endWithoutEndOfLine(bytes, pixelOffset);
	}
	return true;
}
