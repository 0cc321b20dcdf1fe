/*
 * Builds complete BMP files in memory from a palette picture. bmpOf takes the header size, bit
 * depth, compression code and palette length of the kind from layoutOf and the encoded rows from
 * pixelData, which picks one of three encoders; it then writes the 14-byte file header, the info
 * header with masks and colour-space fields, the palette and the rows. Every multi-byte field is
 * written little-endian by append.
 */
#include "BmpFiles.h"

#include <cstdint>

namespace {

// Little-endian, low byte first: 2835 with count 4 gives 0x13, 0x0B, 0, 0.
void append(std::vector<unsigned char> & bytes, std::uint32_t value, int count) {
	for (int i = 0; i < count; ++i) {
		bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
	}
}

struct KindLayout {
	std::uint32_t infoSize;
	std::uint32_t bitsPerPixel;
	std::uint32_t compression;
	std::uint32_t paletteEntries;
};

// The compression codes are the BMP values for none, RLE8, RLE4 and bit fields.
KindLayout layoutOf(BmpKind kind) {
	const std::uint32_t uncompressed = 0;
	const std::uint32_t rle8 = 1;
	const std::uint32_t rle4 = 2;
	const std::uint32_t bitFields = 3;
	switch (kind) {
	case BmpKind::V5Rgb24: return {124, 24, uncompressed, 0};
	case BmpKind::V4Rgb24: return {108, 24, uncompressed, 0};
	case BmpKind::V5Bgra32:
	case BmpKind::V5Xrgb32: return {124, 32, bitFields, 0};
	case BmpKind::V5Palette4: return {124, 4, uncompressed, 16};
	case BmpKind::V5Rle8:
	case BmpKind::V5Rle8Absolute: return {124, 8, rle8, 256};
	case BmpKind::V5Rle4: return {124, 4, rle4, 16};
	}
	return {};
}

// Rounds up to a multiple of four: 39 becomes 40, 7 becomes 8.
std::size_t paddedTo4(std::size_t bytes) {
	return (bytes + 3) / 4 * 4;
}

// Rows bottom-up, each padded to 4 bytes.
std::vector<unsigned char> truecolorRows(const PalettePicture & picture, BmpKind kind) {
	// For the 13-pixel-wide picture: 39 bytes a row padded to 40 at three channels, 52 unpadded at
	// four.
	const int channels = kind == BmpKind::V5Rgb24 || kind == BmpKind::V4Rgb24 ? 3 : 4;
	const std::size_t rowBytes = paddedTo4(static_cast<std::size_t>(picture.width * channels));
	std::vector<unsigned char> rows;
	for (int y = picture.height - 1; y >= 0; --y) {
		const std::size_t rowStart = rows.size();
		for (int x = 0; x < picture.width; ++x) {
			const FixtureColor color = picture.colorAt(x, y);
			// BMP stores blue first.
			rows.insert(rows.end(), {color.b, color.g, color.r});
			if (channels == 4) {
				rows.push_back(kind == BmpKind::V5Xrgb32 ? 0 : color.a);
			}
		}
		// Growing the row appends zero bytes as its padding.
		rows.resize(rowStart + rowBytes);
	}
	return rows;
}

// Two pixels a byte, the first in the high bits.
std::vector<unsigned char> paletteRows(const PalettePicture & picture) {
	// 13 pixels take 7 bytes, padded to 8.
	const std::size_t rowBytes = paddedTo4(static_cast<std::size_t>(picture.width + 1) / 2);
	std::vector<unsigned char> rows;
	for (int y = picture.height - 1; y >= 0; --y) {
		const std::size_t rowStart = rows.size();
		// The row is zeroed first because the pixels are ORed into it.
		rows.resize(rowStart + rowBytes);
		for (int x = 0; x < picture.width; ++x) {
			const unsigned char index = picture.indices[static_cast<std::size_t>(y * picture.width + x)];
			// Even x goes to the high nibble: indices 3 then 5 give 0x35.
			rows[rowStart + static_cast<std::size_t>(x / 2)] |= static_cast<unsigned char>(x % 2 == 0 ? index << 4 : index);
		}
	}
	return rows;
}

void appendRun(std::vector<unsigned char> & data, std::size_t count, unsigned char value) {
	data.push_back(static_cast<unsigned char>(count));
	data.push_back(value);
}

// Runs of equal values of at most 255, then the end of line, for each row bottom-up; then the
// end of bitmap. ImageMagick codes RLE8 rows with their padding, as index 0.
std::vector<unsigned char> runRows(const PalettePicture & picture, BmpKind kind) {
	const std::size_t width = static_cast<std::size_t>(picture.width);
	// For width 13, RLE8 codes 16 indices a row, the last three being padding 0; RLE4 and the
	// absolute form code 13.
	const std::size_t codedWidth = kind == BmpKind::V5Rle8 ? paddedTo4(width) : width;
	std::vector<unsigned char> data;
	for (int y = picture.height - 1; y >= 0; --y) {
		std::vector<unsigned char> row(picture.indices.begin() + static_cast<long>(y * picture.width),
			picture.indices.begin() + static_cast<long>((y + 1) * picture.width));
		row.resize(codedWidth, 0);
		if (kind == BmpKind::V5Rle8Absolute) {
			// An absolute run is 0, its length, the indices, then one pad byte when the length is
			// odd; width 13 gets one.
			data.insert(data.end(), {0, static_cast<unsigned char>(width)});
			data.insert(data.end(), row.begin(), row.end());
			data.resize(data.size() + width % 2);
		} else {
			for (std::size_t x = 0; x < codedWidth;) {
				std::size_t run = 1;
				// A run stops at 255, the most one count byte holds.
				while (x + run < codedWidth && run < 255 && row[x + run] == row[x]) {
					++run;
				}
				// An RLE4 value byte holds two pixels, so the index goes in both nibbles: 7 gives
				// 0x77.
				const unsigned char value = kind == BmpKind::V5Rle4 ? static_cast<unsigned char>(row[x] << 4 | row[x]) : row[x];
				appendRun(data, run, value);
				x += run;
			}
		}
		// The pair 0, 0 ends a line; 0, 1 below ends the bitmap.
		data.insert(data.end(), {0, 0});
	}
	data.insert(data.end(), {0, 1});
	return data;
}

std::vector<unsigned char> pixelData(const PalettePicture & picture, BmpKind kind) {
	switch (kind) {
	case BmpKind::V5Rgb24:
	case BmpKind::V4Rgb24:
	case BmpKind::V5Bgra32:
	case BmpKind::V5Xrgb32: return truecolorRows(picture, kind);
	case BmpKind::V5Palette4: return paletteRows(picture);
	case BmpKind::V5Rle8:
	case BmpKind::V5Rle4:
	case BmpKind::V5Rle8Absolute: return runRows(picture, kind);
	}
	return {};
}

} // namespace

FixtureColor PalettePicture::colorAt(int x, int y) const {
	// Indices are row-major with the top row first.
	return palette[indices[static_cast<std::size_t>(y * width + x)]];
}

// Colour i has red 20i, green 250 - 13i and blue (i % 3) * 120; with alpha, colour 1 gets 255 - 23
// = 232 and colour 11 gets 0. The pixel at (x, y) takes index (x / 3 + 2y) % 12, so (12, 6) takes
// 4.
PalettePicture bmpTestPicture(bool withAlpha) {
	PalettePicture picture;
	picture.width = 13;
	picture.height = 7;
	const int colours = 12;
	for (int i = 0; i < colours; ++i) {
		const unsigned char alpha = withAlpha ? static_cast<unsigned char>(255 - i * 255 / (colours - 1)) : 255;
		picture.palette.push_back({static_cast<unsigned char>(20 * i), static_cast<unsigned char>(250 - 13 * i),
			static_cast<unsigned char>(i % 3 * 120), alpha});
	}
	for (int y = 0; y < picture.height; ++y) {
		for (int x = 0; x < picture.width; ++x) {
			picture.indices.push_back(static_cast<unsigned char>((x / 3 + 2 * y) % colours));
		}
	}
	return picture;
}

std::vector<unsigned char> bmpOf(const PalettePicture & picture, BmpKind kind) {
	const KindLayout layout = layoutOf(kind);
	const std::vector<unsigned char> data = pixelData(picture, kind);
	// V4Rgb24 gives 14 + 108 = 122, V5Palette4 14 + 124 + 64 = 202 and V5Rle8 14 + 124 + 1024 =
	// 1162.
	const std::uint32_t pixelOffset = 14 + layout.infoSize + 4 * layout.paletteEntries;
	std::vector<unsigned char> bytes{'B', 'M'};
	append(bytes, pixelOffset + static_cast<std::uint32_t>(data.size()), 4);
	append(bytes, 0, 4);
	append(bytes, pixelOffset, 4);
	append(bytes, layout.infoSize, 4);
	// A positive height means rows are stored bottom-up, as the encoders write them.
	append(bytes, static_cast<std::uint32_t>(picture.width), 4);
	append(bytes, static_cast<std::uint32_t>(picture.height), 4);
	append(bytes, 1, 2);
	append(bytes, layout.bitsPerPixel, 2);
	append(bytes, layout.compression, 4);
	append(bytes, static_cast<std::uint32_t>(data.size()), 4);
	// 72 dots an inch, as a PNG made by FreeImage says; colours used and important.
	const std::uint32_t pixelsPerMetre = 2835;
	append(bytes, pixelsPerMetre, 4);
	append(bytes, pixelsPerMetre, 4);
	append(bytes, layout.paletteEntries, 4);
	append(bytes, layout.paletteEntries, 4);
	// Red, green, blue and alpha masks, written whatever the compression.
	append(bytes, 0x00FF0000, 4);
	append(bytes, 0x0000FF00, 4);
	append(bytes, 0x000000FF, 4);
	append(bytes, kind == BmpKind::V5Xrgb32 ? 0 : 0xFF000000, 4);
	// sRGB colour space, then its unused end points and gamma.
	append(bytes, 0x73524742, 4);
	// After these 36 and 12 bytes the header has 108 bytes, the whole V4 header; V5 adds 16 more
	// to reach 124.
	bytes.resize(bytes.size() + 36 + 12);
	if (layout.infoSize == 124) {
		// Rendering intent for pictures, then no profile.
		append(bytes, 4, 4);
		bytes.resize(bytes.size() + 12);
	}
	// Entries past the picture's palette are zero, so RLE8 writes 12 colours and 244 empty
	// entries; the fourth byte of each entry is 0, not the colour's alpha.
	for (std::uint32_t i = 0; i < layout.paletteEntries; ++i) {
		const FixtureColor color = i < picture.palette.size() ? picture.palette[i] : FixtureColor{0, 0, 0, 0};
		bytes.insert(bytes.end(), {color.b, color.g, color.r, 0});
	}
	bytes.insert(bytes.end(), data.begin(), data.end());
	return bytes;
}
