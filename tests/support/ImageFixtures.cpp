/*
 * Builds test image files in two ways: real pictures drawn pixel by pixel into FreeImage bitmaps
 * and saved in a chosen format and layout, and byte vectors that are hand-assembled or patched
 * copies of saved files. The bitmap makers (solid, two-tone, palette, quadrant) return null on
 * allocation failure, and `save` turns a null bitmap into a false result, so failures propagate
 * without checks at each step. The byte-level helpers (endian readers and writers, CRC-32,
 * per-format patchers) rewrite headers of already-encoded files to declare other sizes, insert
 * metadata or break structures. Several public functions write to a caller's scratch path and read
 * it back, so calls sharing one scratch path must not overlap.
 */
#include "ImageFixtures.h"

#include <FreeImage.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <functional>
#include <iterator>
#include <memory>

namespace {

// Deleter for `Bitmap`, so every FreeImage bitmap made here is unloaded when its owner goes out of
// scope, including on early returns.
struct BitmapUnloader {
	void operator()(FIBITMAP * bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnloader>;

// y counted from the top, as the picture is seen.
using ColorAt = std::function<FixtureColor(int x, int y)>;

// FreeImage stores the bottom row first.
int scanLineOf(int y, int height) {
	return height - 1 - y;
}

bool isTopHalf(int y, int height) {
	// With an odd height the middle row falls in the bottom half: height 5 gives rows 0 and 1 to
	// the top and rows 2 to 4 to the bottom.
	return y < height / 2;
}

// Fills a 32-bit bitmap by asking `colorAt` for every pixel in picture order, writing each channel
// through the `FI_RGBA_*` indices so the byte order matches FreeImage's layout on this platform.
// Returns null when allocation fails.
Bitmap makeRgbaBitmap(int width, int height, const ColorAt & colorAt) {
	Bitmap bitmap(FreeImage_Allocate(width, height, 32));
	if (!bitmap) {
		return nullptr;
	}
	for (int y = 0; y < height; ++y) {
		BYTE * row = FreeImage_GetScanLine(bitmap.get(), scanLineOf(y, height));
		for (int x = 0; x < width; ++x) {
			const FixtureColor color = colorAt(x, y);
			BYTE * pixel = row + 4 * x;
			pixel[FI_RGBA_RED] = color.r;
			pixel[FI_RGBA_GREEN] = color.g;
			pixel[FI_RGBA_BLUE] = color.b;
			pixel[FI_RGBA_ALPHA] = color.a;
		}
	}
	return bitmap;
}

// One sample type for every pixel: the top half gets `top`, the bottom half `bottom`.
template <typename Sample>
Bitmap makeTwoToneSamples(FREE_IMAGE_TYPE type, unsigned bitsPerPixel, int width, int height, Sample top, Sample bottom) {
	// `bitsPerPixel` has to equal the size of `Sample` in bits (for example 96 for three floats in
	// `FIRGBF`), because each scan line is read as an array of `Sample`.
	Bitmap bitmap(FreeImage_AllocateT(type, width, height, static_cast<int>(bitsPerPixel)));
	if (!bitmap) {
		return nullptr;
	}
	for (int y = 0; y < height; ++y) {
		Sample * row = reinterpret_cast<Sample *>(FreeImage_GetScanLine(bitmap.get(), scanLineOf(y, height)));
		for (int x = 0; x < width; ++x) {
			row[x] = isTopHalf(y, height) ? top : bottom;
		}
	}
	return bitmap;
}

// Palette entry 0 is the top colour, entry 1 the bottom one; alpha goes to the transparency table.
Bitmap makeTwoTonePalette(unsigned bitsPerPixel, int width, int height, FixtureColor top, FixtureColor bottom,
	bool withAlpha) {
	// Only palette entries 0 and 1 are set; with 8 bits per pixel the other 254 entries keep
	// whatever the allocation gave them, but no pixel uses them. For 1 bit per pixel,
	// `FreeImage_SetPixelIndex` packs the index bits into each byte.
	Bitmap bitmap(FreeImage_Allocate(width, height, static_cast<int>(bitsPerPixel)));
	if (!bitmap) {
		return nullptr;
	}
	RGBQUAD * palette = FreeImage_GetPalette(bitmap.get());
	const FixtureColor entries[2] = {top, bottom};
	for (int i = 0; i < 2; ++i) {
		palette[i].rgbRed = entries[i].r;
		palette[i].rgbGreen = entries[i].g;
		palette[i].rgbBlue = entries[i].b;
	}
	for (int y = 0; y < height; ++y) {
		BYTE index = isTopHalf(y, height) ? 0 : 1;
		for (int x = 0; x < width; ++x) {
			FreeImage_SetPixelIndex(bitmap.get(), static_cast<unsigned>(x), static_cast<unsigned>(scanLineOf(y, height)),
				&index);
		}
	}
	if (withAlpha) {
		BYTE alphas[2] = {top.a, bottom.a};
		FreeImage_SetTransparencyTable(bitmap.get(), alphas, 2);
	}
	return bitmap;
}

// Same split as the other two-tone makers, so every layout puts the boundary on the same row.
Bitmap makeTwoToneRgba(int width, int height, FixtureColor top, FixtureColor bottom) {
	return makeRgbaBitmap(width, height, [&](int, int y) { return isTopHalf(y, height) ? top : bottom; });
}

// The fallback returns `FIF_UNKNOWN` only for a value outside the enum, since every named format
// has a case.
FREE_IMAGE_FORMAT freeImageFormat(ImageFileFormat format) {
	switch (format) {
	case ImageFileFormat::PNG: return FIF_PNG;
	case ImageFileFormat::JPEG: return FIF_JPEG;
	case ImageFileFormat::BMP: return FIF_BMP;
	case ImageFileFormat::TIFF: return FIF_TIFF;
	case ImageFileFormat::GIF: return FIF_GIF;
	}
	return FIF_UNKNOWN;
}

bool save(FREE_IMAGE_FORMAT fif, const Bitmap & bitmap, const std::filesystem::path & path, int flags = 0) {
	// The short-circuit means a null bitmap from any maker yields false without reaching
	// FreeImage.
	return bitmap && FreeImage_Save(fif, bitmap.get(), path.c_str(), flags);
}

// GIF holds only palettes; a quantizer keeps a handful of colours exact.
Bitmap toSavable(const Bitmap & rgba, ImageFileFormat format) {
	// Dropping to 24 bits discards alpha, which is why callers use this only for opaque pictures;
	// a failed conversion returns null and is rejected later by `save`.
	Bitmap rgb(FreeImage_ConvertTo24Bits(rgba.get()));
	if (rgb && format == ImageFileFormat::GIF) {
		return Bitmap(FreeImage_ColorQuantize(rgb.get(), FIQ_WUQUANT));
	}
	return rgb;
}

// Top quality with 4:4:4 keeps full chroma resolution, so colour edges in the two-tone and
// quadrant pictures stay close to their exact values.
int saveFlags(ImageFileFormat format) {
	return format == ImageFileFormat::JPEG ? JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444 : 0;
}

// An opaque picture stored as cameras and scanners do: 24-bit, or a palette for GIF.
bool saveOpaque(const Bitmap & rgba, const std::filesystem::path & path, ImageFileFormat format) {
	// The first `rgba` check stops a null bitmap from reaching `FreeImage_ConvertTo24Bits` inside
	// `toSavable`.
	return rgba && save(freeImageFormat(format), toSavable(rgba, format), path, saveFlags(format));
}

// The first page two-tone, the second with the colours swapped, so a wrong page shows.
bool saveTwoPages(ImageFileFormat format, const std::filesystem::path & path, int width, int height, FixtureColor top,
	FixtureColor bottom, int flags) {
	// Both pages are converted before the file is opened, so a failed conversion returns false
	// without creating the file.
	const Bitmap pages[2] = {toSavable(makeTwoToneRgba(width, height, top, bottom), format),
		toSavable(makeTwoToneRgba(width, height, bottom, top), format)};
	if (!pages[0] || !pages[1]) {
		return false;
	}
	// Opened as a new, writable file with its page cache kept in memory; the save flags, such as
	// LZW for TIFF, are applied when the file is closed below.
	FIMULTIBITMAP * file = FreeImage_OpenMultiBitmap(freeImageFormat(format), path.c_str(), TRUE, FALSE, TRUE, 0);
	if (!file) {
		return false;
	}
	FreeImage_AppendPage(file, pages[0].get());
	FreeImage_AppendPage(file, pages[1].get());
	return FreeImage_CloseMultiBitmap(file, flags);
}

// Scales an 8-bit level to 16 bits so that 255 maps to 65535 and 0 to 0; for example 128 becomes
// 32896.
WORD wide(unsigned char level) {
	return static_cast<WORD>(level * 257);
}

// Writes the low byte first; any bits above `count` bytes are dropped, so a value of 0x12345 with
// count 2 gives 0x45 0x23.
void appendLittleEndian(std::vector<unsigned char> & bytes, unsigned value, int count) {
	for (int i = 0; i < count; ++i) {
		bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
	}
}

// One 12-byte TIFF directory entry with a count of 1 and the value held inline in the 4-byte value
// field; for types whose value does not fit inline, callers pass an offset as the value.
void appendTiffEntry(std::vector<unsigned char> & bytes, unsigned tag, unsigned type, unsigned value) {
	appendLittleEndian(bytes, tag, 2);
	appendLittleEndian(bytes, type, 2);
	appendLittleEndian(bytes, 1, 4);
	appendLittleEndian(bytes, value, 4);
}

// An APP1 segment: IFD0 with the orientation and a pointer to an EXIF directory holding an
// exposure time and an ISO speed, as a camera writes them.
std::vector<unsigned char> exifSegment(int orientation) {
	// Offsets from the start of the TIFF header: IFD0 at 8 holds 2 entries, so the EXIF directory
	// starts at 8 + 2 + 2 × 12 + 4 = 38, and its 2 entries put the rational value at 38 + 2 + 24 +
	// 4 = 68, written last as numerator 1 and denominator 125.
	const unsigned shortType = 3;
	const unsigned longType = 4;
	const unsigned rationalType = 5;
	const unsigned exifDirectoryOffset = 38;
	const unsigned exposureValueOffset = 68;
	std::vector<unsigned char> tiff = {'I', 'I', 42, 0};
	appendLittleEndian(tiff, 8, 4);
	appendLittleEndian(tiff, 2, 2);
	appendTiffEntry(tiff, 0x0112, shortType, static_cast<unsigned>(orientation));
	appendTiffEntry(tiff, 0x8769, longType, exifDirectoryOffset);
	appendLittleEndian(tiff, 0, 4);
	appendLittleEndian(tiff, 2, 2);
	appendTiffEntry(tiff, 0x829A, rationalType, exposureValueOffset);
	appendTiffEntry(tiff, 0x8827, shortType, 100);
	appendLittleEndian(tiff, 0, 4);
	appendLittleEndian(tiff, 1, 4);
	appendLittleEndian(tiff, 125, 4);

	std::vector<unsigned char> segment = {0xFF, 0xE1};
	// The segment length counts its own two bytes, the six-byte identifier and the TIFF data: 2 +
	// 6 + 76 = 84 here.
	const std::size_t length = 2 + 6 + tiff.size();
	segment.push_back(static_cast<unsigned char>(length >> 8));
	segment.push_back(static_cast<unsigned char>(length & 0xFF));
	const char header[6] = {'E', 'x', 'i', 'f', 0, 0};
	segment.insert(segment.end(), header, header + 6);
	segment.insert(segment.end(), tiff.begin(), tiff.end());
	return segment;
}

// Returns an empty vector when the stream cannot be opened, the bitmap is null or the save fails.
// The bytes are copied out before the stream is closed because `data` points into the stream's
// buffer.
std::vector<unsigned char> encodeJpeg(const Bitmap & rgb) {
	std::vector<unsigned char> bytes;
	FIMEMORY * memory = FreeImage_OpenMemory();
	BYTE * data = nullptr;
	DWORD size = 0;
	if (memory && rgb && FreeImage_SaveToMemory(FIF_JPEG, rgb.get(), memory, JPEG_QUALITYSUPERB)
		&& FreeImage_AcquireMemory(memory, &data, &size)) {
		bytes.assign(data, data + size);
	}
	if (memory) {
		FreeImage_CloseMemory(memory);
	}
	return bytes;
}

// No bounds check: callers must make sure `offset + count` is within the vector. Example: value
// 0x0102 with count 2 writes 01 02 big-endian and 02 01 little-endian.
void putNumber(std::vector<unsigned char> & bytes, std::size_t offset, std::uint32_t value, int count, bool bigEndian) {
	for (int i = 0; i < count; ++i) {
		const int shift = 8 * (bigEndian ? count - 1 - i : i);
		bytes[offset + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> shift);
	}
}

// Reads the byte that is most significant first and shifts it up, so the same `bigEndian` flag
// reverses `putNumber`; the same bounds precondition applies.
std::uint32_t getNumber(const std::vector<unsigned char> & bytes, std::size_t offset, int count, bool bigEndian) {
	std::uint32_t value = 0;
	for (int i = 0; i < count; ++i) {
		const int index = bigEndian ? i : count - 1 - i;
		value = (value << 8) | bytes[offset + static_cast<std::size_t>(index)];
	}
	return value;
}

// `text` comes from a C string, so it cannot hold a zero byte. The size check runs first, so a
// short vector gives false instead of reading past its end.
bool startsWith(const std::vector<unsigned char> & bytes, const std::string & text, std::size_t offset = 0) {
	return bytes.size() >= offset + text.size() && std::equal(text.begin(), text.end(), bytes.begin() + static_cast<long>(offset),
		[](char c, unsigned char byte) { return static_cast<unsigned char>(c) == byte; });
}

// Bitwise CRC-32 with the reflected polynomial that PNG chunks use. `0u - (crc & 1u)` is all ones
// when the low bit is set and zero otherwise, which applies the polynomial only on a set bit.
std::uint32_t crc32(const unsigned char * data, std::size_t size) {
	std::uint32_t crc = 0xFFFFFFFFu;
	for (std::size_t i = 0; i < size; ++i) {
		crc ^= data[i];
		for (int bit = 0; bit < 8; ++bit) {
			crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
		}
	}
	return ~crc;
}

// Walks the segments that follow the start marker, each being two marker bytes plus a big-endian
// length that counts itself, until it finds a baseline, extended or progressive frame header. In
// that header the height is at +5 and the width at +7, after the length and the precision byte.
// The `offset + 9` bound keeps both writes inside the file, and a file without such a header gives
// false.
bool patchJpeg(std::vector<unsigned char> & file, std::uint32_t width, std::uint32_t height) {
	for (std::size_t offset = 2; offset + 9 <= file.size();) {
		const unsigned char marker = file[offset + 1];
		if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
			putNumber(file, offset + 5, height, 2, true);
			putNumber(file, offset + 7, width, 2, true);
			return true;
		}
		offset += 2 + getNumber(file, offset + 2, 2, true);
	}
	return false;
}

// Callers have checked for the signature, the header chunk type at 12 and at least 33 bytes. The
// header data starts at 16 with width then height, and its CRC at 29 covers the 4 type bytes plus
// 13 data bytes, which must be recomputed or a decoder rejects the chunk.
bool patchPng(std::vector<unsigned char> & file, std::uint32_t width, std::uint32_t height) {
	putNumber(file, 16, width, 4, true);
	putNumber(file, 20, height, 4, true);
	putNumber(file, 29, crc32(file.data() + 12, 17), 4, true);
	return true;
}

// Width and height are the little-endian fields of the info header that follows the 14-byte file
// header; callers have checked for at least 54 bytes.
bool patchBmp(std::vector<unsigned char> & file, std::uint32_t width, std::uint32_t height) {
	putNumber(file, 18, width, 4, false);
	putNumber(file, 22, height, 4, false);
	return true;
}

// Rewrites the width and height entries of the first directory and switches their type to 4-byte
// values, so sides above 65535 still fit even when the encoder stored them as 2-byte values.
bool patchTiff(std::vector<unsigned char> & file, std::uint32_t width, std::uint32_t height) {
	const bool bigEndian = file[0] == 'M';
	const std::size_t directory = getNumber(file, 4, 4, bigEndian);
	const std::uint32_t count = getNumber(file, directory, 2, bigEndian);
	for (std::uint32_t i = 0; i < count; ++i) {
		const std::size_t entry = directory + 2 + 12 * i;
		const std::uint32_t tag = getNumber(file, entry, 2, bigEndian);
		if (tag == 256 || tag == 257) {
			putNumber(file, entry + 2, 4, 2, bigEndian);
			putNumber(file, entry + 8, tag == 256 ? width : height, 4, bigEndian);
		}
	}
	return true;
}

// Patches the screen size at 6 and 8, then skips the global colour table, whose size is 3 ×
// 2^(n+1) for the low three flag bits n (6 bytes for n = 0), and each extension: introducer,
// label, then sub-blocks until a zero length. The image descriptor found next gets its size at +5
// and +7, after its left and top fields; false when no descriptor follows.
bool patchGif(std::vector<unsigned char> & file, std::uint32_t width, std::uint32_t height) {
	putNumber(file, 6, width, 2, false);
	putNumber(file, 8, height, 2, false);
	std::size_t offset = 13;
	if (file[10] & 0x80) {
		offset += 3u << ((file[10] & 0x07) + 1);
	}
	while (offset + 10 <= file.size() && file[offset] == 0x21) {
		offset += 2;
		while (offset < file.size() && file[offset] != 0) {
			offset += 1 + file[offset];
		}
		offset += 1;
	}
	if (offset + 10 > file.size() || file[offset] != 0x2C) {
		return false;
	}
	putNumber(file, offset + 5, width, 2, false);
	putNumber(file, offset + 7, height, 2, false);
	return true;
}

} // namespace

// Alpha is fixed at 255 because `saveOpaque` drops it when it converts to 24 bits.
bool writeSolidImage(const std::filesystem::path & path, int width, int height, unsigned char r, unsigned char g,
	unsigned char b, ImageFileFormat format) {
	const FixtureColor color{r, g, b, 255};
	return saveOpaque(makeRgbaBitmap(width, height, [&](int, int) { return color; }), path, format);
}

// Saved straight from the 32-bit bitmap, so the alpha channel stays in the file.
bool writeTransparentPng(const std::filesystem::path & path, int width, int height, unsigned char r, unsigned char g,
	unsigned char b, unsigned char a) {
	const FixtureColor color{r, g, b, a};
	return save(FIF_PNG, makeRgbaBitmap(width, height, [&](int, int) { return color; }), path);
}

// Relies on FreeImage reporting a 32-bit bitmap as RGB when no pixel is transparent; such pictures
// go through `saveOpaque` as 24-bit, and the rest keep their alpha.
bool writePicturePng(const std::filesystem::path & path, int width, int height, const ColorAt & colorAt) {
	const Bitmap rgba = makeRgbaBitmap(width, height, colorAt);
	if (rgba && FreeImage_GetColorType(rgba.get()) == FIC_RGB) {
		return saveOpaque(rgba, path, ImageFileFormat::PNG);
	}
	return save(FIF_PNG, rgba, path);
}

// With an odd width the extra middle column goes to the right half, as with `isTopHalf` for rows.
bool writeQuadrantImage(const std::filesystem::path & path, int width, int height, ImageFileFormat format) {
	const FixtureColor red{255, 0, 0, 255};
	const FixtureColor green{0, 255, 0, 255};
	const FixtureColor blue{0, 0, 255, 255};
	const FixtureColor white{255, 255, 255, 255};
	const Bitmap rgba = makeRgbaBitmap(width, height, [&](int x, int y) {
		const bool left = x < width / 2;
		if (isTopHalf(y, height)) {
			return left ? red : green;
		}
		return left ? blue : white;
	});
	return saveOpaque(rgba, path, format);
}

// Each case builds the bitmap in the sample type its layout needs and saves it with that layout's
// flags; an out-of-range value returns false.
bool writeTwoToneImage(const std::filesystem::path & path, PixelLayout layout, int width, int height, FixtureColor top,
	FixtureColor bottom) {
	switch (layout) {
	case PixelLayout::Grey8Png: {
		// An 8-bit bitmap stores palette indices, so the palette is then set to the ramp i → (i,
		// i, i) so that each index reads back as that grey level.
		Bitmap grey = makeTwoToneSamples<BYTE>(FIT_BITMAP, 8, width, height, top.r, bottom.r);
		RGBQUAD * palette = grey ? FreeImage_GetPalette(grey.get()) : nullptr;
		for (int i = 0; palette && i < 256; ++i) {
			palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
		}
		return save(FIF_PNG, grey, path);
	}
	case PixelLayout::Grey16Png:
		return save(FIF_PNG, makeTwoToneSamples<WORD>(FIT_UINT16, 16, width, height, wide(top.r), wide(bottom.r)), path);
	case PixelLayout::Grey16Tiff:
		return save(FIF_TIFF, makeTwoToneSamples<WORD>(FIT_UINT16, 16, width, height, wide(top.r), wide(bottom.r)), path);
	case PixelLayout::FloatGreyTiff:
		return save(FIF_TIFF, makeTwoToneSamples<float>(FIT_FLOAT, 32, width, height, top.r / 255.f, bottom.r / 255.f),
			path);
	case PixelLayout::FloatRgbTiff:
		return save(FIF_TIFF,
			makeTwoToneSamples<FIRGBF>(FIT_RGBF, 96, width, height, FIRGBF{top.r / 255.f, top.g / 255.f, top.b / 255.f},
				FIRGBF{bottom.r / 255.f, bottom.g / 255.f, bottom.b / 255.f}),
			path);
	case PixelLayout::Rgb16Png:
		return save(FIF_PNG,
			makeTwoToneSamples<FIRGB16>(FIT_RGB16, 48, width, height, FIRGB16{wide(top.r), wide(top.g), wide(top.b)},
				FIRGB16{wide(bottom.r), wide(bottom.g), wide(bottom.b)}),
			path);
	case PixelLayout::Rgba16Png:
		return save(FIF_PNG,
			makeTwoToneSamples<FIRGBA16>(FIT_RGBA16, 64, width, height,
				FIRGBA16{wide(top.r), wide(top.g), wide(top.b), wide(top.a)},
				FIRGBA16{wide(bottom.r), wide(bottom.g), wide(bottom.b), wide(bottom.a)}),
			path);
	case PixelLayout::PaletteTransparentPng:
		return save(FIF_PNG, makeTwoTonePalette(8, width, height, top, bottom, true), path);
	// The temporary RGBA bitmap lives until the end of the full expression, so its pointer stays
	// valid while it is converted; 24 bits drop alpha, as in the progressive JPEG below.
	case PixelLayout::InterlacedPng:
		return save(FIF_PNG, Bitmap(FreeImage_ConvertTo24Bits(makeTwoToneRgba(width, height, top, bottom).get())), path,
			PNG_INTERLACED);
	case PixelLayout::ProgressiveJpeg:
		return save(FIF_JPEG, Bitmap(FreeImage_ConvertTo24Bits(makeTwoToneRgba(width, height, top, bottom).get())), path,
			JPEG_PROGRESSIVE | JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444);
	case PixelLayout::OneBitBmp:
		return save(FIF_BMP, makeTwoTonePalette(1, width, height, top, bottom, false), path);
	case PixelLayout::EightBitBmp:
		return save(FIF_BMP, makeTwoTonePalette(8, width, height, top, bottom, false), path);
	case PixelLayout::Rle8Bmp:
		return save(FIF_BMP, makeTwoTonePalette(8, width, height, top, bottom, false), path, BMP_SAVE_RLE);
	case PixelLayout::LzwMultiPageTiff:
		return saveTwoPages(ImageFileFormat::TIFF, path, width, height, top, bottom, TIFF_LZW);
	case PixelLayout::AnimatedGif:
		return saveTwoPages(ImageFileFormat::GIF, path, width, height, top, bottom, 0);
	}
	return false;
}

// Fills only the first scan line, with palette index 0 or the 24-bit colour, then copies it to
// every other row, so the cost per row is one copy. Copying `rowBytes` also copies the padding.
// With BMP, RLE packs each row into a few runs.
bool writeFlatImage(const std::filesystem::path & path, int width, int height, FixtureColor color, ImageFileFormat format) {
	const bool palette = format != ImageFileFormat::JPEG;
	if (format == ImageFileFormat::TIFF) {
		return false;
	}
	Bitmap bitmap(FreeImage_Allocate(width, height, palette ? 8 : 24));
	if (!bitmap) {
		return false;
	}
	const unsigned rowBytes = FreeImage_GetLine(bitmap.get());
	BYTE * first = FreeImage_GetScanLine(bitmap.get(), 0);
	if (palette) {
		RGBQUAD * entries = FreeImage_GetPalette(bitmap.get());
		entries[0].rgbRed = color.r;
		entries[0].rgbGreen = color.g;
		entries[0].rgbBlue = color.b;
		std::fill(first, first + rowBytes, BYTE(0));
	} else {
		for (int x = 0; x < width; ++x) {
			first[3 * x + FI_RGBA_RED] = color.r;
			first[3 * x + FI_RGBA_GREEN] = color.g;
			first[3 * x + FI_RGBA_BLUE] = color.b;
		}
	}
	for (int y = 1; y < height; ++y) {
		std::copy(first, first + rowBytes, FreeImage_GetScanLine(bitmap.get(), y));
	}
	return format == ImageFileFormat::BMP ? save(FIF_BMP, bitmap, path, BMP_SAVE_RLE)
										  : save(freeImageFormat(format), bitmap, path);
}

// The EXIF segment goes in right after the two start bytes, ahead of every segment the encoder
// wrote. A vector shorter than 2 means the encode failed.
bool writeJpegWithExif(const std::filesystem::path & path, int width, int height, int orientation) {
	const FixtureColor grey{128, 128, 128, 255};
	const Bitmap rgba = makeRgbaBitmap(width, height, [&](int, int) { return grey; });
	std::vector<unsigned char> jpeg = encodeJpeg(Bitmap(rgba ? FreeImage_ConvertTo24Bits(rgba.get()) : nullptr));
	if (jpeg.size() < 2) {
		return false;
	}
	const std::vector<unsigned char> exif = exifSegment(orientation);
	jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
	return writeFileBytes(path, jpeg);
}

// The directory follows the 8-byte header, and the pixels follow the directory: 9 entries put them
// at 8 + 2 + 108 + 4 = 122 and 10 at 134. Entries are appended in rising tag order, and the strip
// case declares the whole height in one strip, so there is a single pixel block of width × height
// bytes at one byte per pixel.
std::vector<unsigned char> directoryFirstTiff(int width, int height, unsigned char level, int tileSide) {
	const unsigned shortType = 3;
	const unsigned longType = 4;
	const unsigned entryCount = tileSide > 0 ? 10 : 9;
	const unsigned pixelOffset = 8 + 2 + 12 * entryCount + 4;
	const unsigned pixelBytes = static_cast<unsigned>(width * height);
	std::vector<unsigned char> file = {'I', 'I', 42, 0};
	appendLittleEndian(file, 8, 4);
	appendLittleEndian(file, entryCount, 2);
	appendTiffEntry(file, 256, longType, static_cast<unsigned>(width));
	appendTiffEntry(file, 257, longType, static_cast<unsigned>(height));
	appendTiffEntry(file, 258, shortType, 8);
	appendTiffEntry(file, 259, shortType, 1);
	appendTiffEntry(file, 262, shortType, 1);
	if (tileSide > 0) {
		appendTiffEntry(file, 277, shortType, 1);
		appendTiffEntry(file, 322, longType, static_cast<unsigned>(tileSide));
		appendTiffEntry(file, 323, longType, static_cast<unsigned>(tileSide));
		appendTiffEntry(file, 324, longType, pixelOffset);
		appendTiffEntry(file, 325, longType, pixelBytes);
	} else {
		appendTiffEntry(file, 273, longType, pixelOffset);
		appendTiffEntry(file, 277, shortType, 1);
		appendTiffEntry(file, 278, longType, static_cast<unsigned>(height));
		appendTiffEntry(file, 279, longType, pixelBytes);
	}
	appendLittleEndian(file, 0, 4);
	file.insert(file.end(), pixelBytes, level);
	return file;
}

// Rebuilds the directory-first file as header, pixels, directory. Example: 4 × 2 pixels put the
// directory at 8 + 8 = 16, and the strip offset becomes 8. The scan stops once 12 bytes no longer
// fit, so the final 4-byte next-directory pointer is never read as an entry.
std::vector<unsigned char> directoryLastTiff(int width, int height, unsigned char level) {
	const std::vector<unsigned char> first = directoryFirstTiff(width, height, level);
	const std::size_t headerBytes = 8;
	const std::size_t pixelBytes = static_cast<std::size_t>(width * height);
	const std::size_t directoryBytes = first.size() - headerBytes - pixelBytes;
	std::vector<unsigned char> file(first.begin(), first.begin() + headerBytes);
	file.insert(file.end(), pixelBytes, level);
	file.insert(file.end(), first.begin() + headerBytes, first.begin() + static_cast<long>(headerBytes + directoryBytes));
	const std::size_t directory = headerBytes + pixelBytes;
	putNumber(file, 4, static_cast<std::uint32_t>(directory), 4, false);
	const std::uint32_t stripOffsetsTag = 273;
	for (std::size_t entry = directory + 2; entry + 12 <= file.size(); entry += 12) {
		if (getNumber(file, entry, 2, false) == stripOffsetsTag) {
			putNumber(file, entry + 8, static_cast<std::uint32_t>(headerBytes), 4, false);
		}
	}
	return file;
}

// JPEG padding is made of application segments with a length of 0xFFFF, whose 65533 payload bytes
// are that length minus its own two bytes, inserted after the start marker. GIF padding is one
// comment extension of 255-byte sub-blocks plus a terminator, inserted after the header and any
// global colour table. Example: 56 KiB needs 224 sub-blocks, 57347 bytes in all. With zero bytes
// the JPEG comes back unchanged, and the GIF gets an empty comment.
std::vector<unsigned char> withMetadataBeforePicture(std::vector<unsigned char> file, std::size_t bytes) {
	std::vector<unsigned char> metadata;
	std::size_t at = 0;
	if (startsWith(file, "\xFF\xD8")) {
		const std::size_t segmentPayload = 65533;
		while (metadata.size() < bytes) {
			const unsigned char segment[] = {0xFF, 0xEF, 0xFF, 0xFF};
			metadata.insert(metadata.end(), std::begin(segment), std::end(segment));
			metadata.insert(metadata.end(), segmentPayload, 'm');
		}
		at = 2;
	} else if (startsWith(file, "GIF") && file.size() >= 13) {
		const unsigned char commentExtension[] = {0x21, 0xFE};
		metadata.assign(std::begin(commentExtension), std::end(commentExtension));
		while (metadata.size() < bytes) {
			metadata.push_back(255);
			metadata.insert(metadata.end(), 255, 'm');
		}
		metadata.push_back(0);
		at = 13 + ((file[10] & 0x80) ? 3u << ((file[10] & 0x07) + 1) : 0u);
	} else {
		return {};
	}
	file.insert(file.begin() + static_cast<long>(at), metadata.begin(), metadata.end());
	return file;
}

// Picks a patcher by signature and checks the minimum size for its fixed offsets; an empty file
// matches none and comes back empty, as does any file whose patcher fails.
std::vector<unsigned char> withDeclaredSize(std::vector<unsigned char> file, std::uint32_t width, std::uint32_t height) {
	bool patched = false;
	if (startsWith(file, "\xFF\xD8")) {
		patched = patchJpeg(file, width, height);
	} else if (startsWith(file, "\x89PNG") && startsWith(file, "IHDR", 12) && file.size() >= 33) {
		patched = patchPng(file, width, height);
	} else if (startsWith(file, "BM") && file.size() >= 54) {
		patched = patchBmp(file, width, height);
	} else if ((startsWith(file, "II") || startsWith(file, "MM")) && file.size() >= 8) {
		patched = patchTiff(file, width, height);
	} else if (startsWith(file, "GIF") && file.size() >= 13) {
		patched = patchGif(file, width, height);
	}
	return patched ? file : std::vector<unsigned char>();
}

// `at == 0` means not found, which is sound because no marker can sit at offset 0 in the search.
// The segment walk stops at a segment that does not begin with 0xFF or at the start of scan, since
// entropy-coded data follows it. The bytes are inserted before the marker's 0xFF.
std::vector<unsigned char> withStrayBytesBeforeMarker(std::vector<unsigned char> jpeg, unsigned char marker) {
	const unsigned char endOfImage = 0xD9;
	const unsigned char startOfScan = 0xDA;
	std::size_t at = 0;
	if (marker == endOfImage) {
		at = jpeg.size() >= 4 && jpeg[jpeg.size() - 2] == 0xFF && jpeg[jpeg.size() - 1] == endOfImage ? jpeg.size() - 2 : 0;
	} else {
		for (std::size_t offset = 2; at == 0 && offset + 4 <= jpeg.size() && jpeg[offset] == 0xFF;) {
			if (jpeg[offset + 1] == marker) {
				at = offset;
			} else if (jpeg[offset + 1] == startOfScan) {
				break;
			}
			offset += 2 + getNumber(jpeg, offset + 2, 2, true);
		}
	}
	if (at == 0) {
		return {};
	}
	const unsigned char stray[] = {0x12, 0x34};
	jpeg.insert(jpeg.begin() + static_cast<long>(at), std::begin(stray), std::end(stray));
	return jpeg;
}

// 6 signature bytes, 4 for the screen size, 9 for the flags and two-colour table, 9 for the image
// descriptor and 7 for the frame data and trailer, which gives the 35 bytes.
std::vector<unsigned char> minimalGif(std::uint16_t width, std::uint16_t height) {
	std::vector<unsigned char> gif = {'G', 'I', 'F', '8', '9', 'a'};
	appendLittleEndian(gif, width, 2);
	appendLittleEndian(gif, height, 2);
	// A global table of two colours, black and white.
	const unsigned char screen[] = {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};
	gif.insert(gif.end(), std::begin(screen), std::end(screen));
	gif.push_back(0x2C);
	appendLittleEndian(gif, 0, 4);
	appendLittleEndian(gif, width, 2);
	appendLittleEndian(gif, height, 2);
	// No local table; 2-bit LZW, whose 3-bit codes clear (4), pixel 0, end (5) pack into 0x44 0x01.
	const unsigned char frame[] = {0, 2, 2, 0x44, 0x01, 0, 0x3B};
	gif.insert(gif.end(), std::begin(frame), std::end(frame));
	return gif;
}

// The BMP is written and read back before the GIF overwrites the same scratch path, so the order
// matters. A failed write leaves an empty vector, which `withDeclaredSize` returns empty. The
// declared sizes are 199,999,488, 199,996,164 and 196,000,000 pixels. The comment is inserted
// before patching, and `patchGif` skips past it to reach the image descriptor.
std::vector<NamedFile> tinyFilesDeclaringHugePictures(const std::filesystem::path & scratch) {
	const FixtureColor top{250, 120, 10, 255};
	const FixtureColor bottom{10, 130, 140, 255};
	const std::vector<unsigned char> rle8 =
		writeTwoToneImage(scratch, PixelLayout::Rle8Bmp, 64, 48, top, bottom) ? readFileBytes(scratch) : std::vector<unsigned char>();
	const std::vector<unsigned char> gif =
		writeSolidImage(scratch, 64, 48, 90, 160, 30, ImageFileFormat::GIF) ? readFileBytes(scratch) : std::vector<unsigned char>();
	return {
		{"minimal.gif", minimalGif(16384, 12207)},
		{"rle8.bmp", withDeclaredSize(rle8, 14142, 14142)},
		{"commented.gif", withDeclaredSize(withMetadataBeforePicture(gif, 56 * 1024), 14000, 14000)},
	};
}

// Truncates any existing file; the result is false when the file could not be opened or the write
// failed.
bool writeFileBytes(const std::filesystem::path & path, const std::vector<unsigned char> & bytes) {
	std::ofstream file(path, std::ios::binary | std::ios::trunc);
	file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
	return static_cast<bool>(file);
}

// A file that cannot be opened gives an empty vector, since the iterator starts at end of stream.
std::vector<unsigned char> readFileBytes(const std::filesystem::path & path) {
	std::ifstream file(path, std::ios::binary);
	return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

// The resource block is a signature, a two-byte id, an empty even-padded name, a big-endian size
// and the 29 thumbnail bytes, 41 in all. The directory at 8 holds 10 entries, so the resources
// start at 8 + 2 + 120 + 4 = 134 and the single pixel byte at 175, 176 bytes in all. Entries are
// written with their own loop because the resource entry needs a count above 1, which
// `appendTiffEntry` cannot write.
std::vector<unsigned char> tiffWithBrokenPhotoshopThumbnail() {
	std::vector<unsigned char> resource = {'8', 'B', 'I', 'M', 0x04, 0x0C, 0, 0};
	// The thumbnail's header: raw RGB, 1 wide, -1 high, 4 bytes a row, 24 bits in one plane.
	std::vector<unsigned char> thumbnail(28 + 1, 0);
	putNumber(thumbnail, 4, 1, 4, true);
	putNumber(thumbnail, 8, 0xFFFFFFFFu, 4, true);
	putNumber(thumbnail, 12, 4, 4, true);
	putNumber(thumbnail, 16, 4, 4, true);
	putNumber(thumbnail, 20, 4, 4, true);
	putNumber(thumbnail, 24, 24, 2, true);
	putNumber(thumbnail, 26, 1, 2, true);
	resource.resize(resource.size() + 4);
	putNumber(resource, resource.size() - 4, static_cast<std::uint32_t>(thumbnail.size()), 4, true);
	resource.insert(resource.end(), thumbnail.begin(), thumbnail.end());

	struct Entry {
		unsigned tag;
		unsigned type;
		unsigned count;
		unsigned value;
	};
	const unsigned directory = 8;
	const unsigned entries = 10;
	const unsigned resourceOffset = directory + 2 + 12 * entries + 4;
	const unsigned pixelOffset = resourceOffset + static_cast<unsigned>(resource.size());
	const Entry tags[] = {{256, 3, 1, 1}, {257, 3, 1, 1}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
		{273, 4, 1, pixelOffset}, {277, 3, 1, 1}, {278, 3, 1, 1}, {279, 4, 1, 1},
		{34377, 1, static_cast<unsigned>(resource.size()), resourceOffset}};
	std::vector<unsigned char> tiff = {'I', 'I', 42, 0};
	appendLittleEndian(tiff, directory, 4);
	appendLittleEndian(tiff, entries, 2);
	for (const Entry & entry : tags) {
		appendLittleEndian(tiff, entry.tag, 2);
		appendLittleEndian(tiff, entry.type, 2);
		appendLittleEndian(tiff, entry.count, 4);
		appendLittleEndian(tiff, entry.value, 4);
	}
	appendLittleEndian(tiff, 0, 4);
	tiff.insert(tiff.end(), resource.begin(), resource.end());
	tiff.push_back(0x80);
	return tiff;
}

// The text is compressed once at level 9 and the same chunk is repeated `count` times. The length
// field counts only keyword, separators and data, which is chunk size minus 8 before the CRC is
// appended. The CRC covers the type and data. Offset 33 is right after the signature and the
// header chunk, so the texts come before the pixel data; a count of 0 returns the PNG unchanged.
std::vector<unsigned char> pngWithLargeTexts(const std::filesystem::path & scratch, int count, std::size_t textBytes) {
	if (!writeSolidImage(scratch, 2048, 2048, 90, 160, 30, ImageFileFormat::PNG)) {
		return {};
	}
	std::vector<unsigned char> png = readFileBytes(scratch);
	const std::string text(textBytes, 'x');
	std::vector<unsigned char> packed(compressBound(static_cast<uLong>(textBytes)));
	uLongf packedSize = static_cast<uLongf>(packed.size());
	if (png.size() < 33
		|| compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef *>(text.data()), static_cast<uLong>(text.size()), 9) != Z_OK) {
		return {};
	}
	packed.resize(packedSize);
	// Keyword "Comment", its end, compression method 0, then the zlib stream.
	std::vector<unsigned char> chunk = {0, 0, 0, 0, 'z', 'T', 'X', 't', 'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
	chunk.insert(chunk.end(), packed.begin(), packed.end());
	putNumber(chunk, 0, static_cast<std::uint32_t>(chunk.size() - 8), 4, true);
	chunk.resize(chunk.size() + 4);
	putNumber(chunk, chunk.size() - 4, crc32(chunk.data() + 4, chunk.size() - 8), 4, true);
	// After the signature and the header chunk.
	std::vector<unsigned char> chunks;
	for (int i = 0; i < count; ++i) {
		chunks.insert(chunks.end(), chunk.begin(), chunk.end());
	}
	png.insert(png.begin() + 33, chunks.begin(), chunks.end());
	return png;
}
