// The declared picture size read from image headers, and headers cut short or malformed.
#include "BmpFiles.h"
#include "ImageFixtures.h"
#include "TempFolder.h"
#include "ofImageHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Each case names the file to write and the trace label, the format the header is parsed as, and a
// writer that produces the file and returns its bytes.
struct HeaderCase {
	std::string name;
	ofImageFormat format;
	std::vector<unsigned char> (*write)(const std::filesystem::path & path);
};

// Both helpers write an 8x6 picture, which is the size every header case expects back.
std::vector<unsigned char> solidFile(const std::filesystem::path & path, ImageFileFormat format) {
	EXPECT_TRUE(writeSolidImage(path, 8, 6, 10, 20, 30, format));
	return readFileBytes(path);
}

std::vector<unsigned char> twoToneFile(const std::filesystem::path & path, PixelLayout layout) {
	EXPECT_TRUE(writeTwoToneImage(path, layout, 8, 6, {10, 20, 30, 255}, {200, 100, 50, 255}));
	return readFileBytes(path);
}

// Each writer is a lambda with no captures, which lets it convert to the plain function pointer
// that HeaderCase::write holds.
const HeaderCase headerCases[] = {
	{"jpeg", ofImageFormat::JPEG, [](const std::filesystem::path & p) { return solidFile(p, ImageFileFormat::JPEG); }},
	{"progressive-jpeg", ofImageFormat::JPEG,
		[](const std::filesystem::path & p) { return twoToneFile(p, PixelLayout::ProgressiveJpeg); }},
	{"exif-jpeg", ofImageFormat::JPEG,
		[](const std::filesystem::path & p) {
			// The EXIF block must not change the size that is read: this case still expects 8x6.
			EXPECT_TRUE(writeJpegWithExif(p, 8, 6, 6));
			return readFileBytes(p);
		}},
	{"png", ofImageFormat::PNG, [](const std::filesystem::path & p) { return solidFile(p, ImageFileFormat::PNG); }},
	{"bmp", ofImageFormat::BMP, [](const std::filesystem::path & p) { return solidFile(p, ImageFileFormat::BMP); }},
	{"one-bit-bmp", ofImageFormat::BMP,
		[](const std::filesystem::path & p) { return twoToneFile(p, PixelLayout::OneBitBmp); }},
	{"tiff", ofImageFormat::TIFF, [](const std::filesystem::path & p) { return solidFile(p, ImageFileFormat::TIFF); }},
	{"grey16-tiff", ofImageFormat::TIFF,
		[](const std::filesystem::path & p) { return twoToneFile(p, PixelLayout::Grey16Tiff); }},
	{"gif", ofImageFormat::GIF, [](const std::filesystem::path & p) { return solidFile(p, ImageFileFormat::GIF); }},
	{"animated-gif", ofImageFormat::GIF,
		[](const std::filesystem::path & p) { return twoToneFile(p, PixelLayout::AnimatedGif); }},
};

} // namespace

TEST(ImageHeader, ReadsTheStoredAndThePatchedSize) {
	TempFolder folder;
	const auto check = [&](const HeaderCase & c) {
		const std::vector<unsigned char> file = c.write(folder / c.name);
		ASSERT_FALSE(file.empty());
		ofImageHeader header;
		EXPECT_TRUE(ofReadImageHeader(c.format, file, header));
		EXPECT_EQ(header.width, 8u);
		EXPECT_EQ(header.height, 6u);

		// withDeclaredSize rewrites only the size fields. A reported 60000x50000 therefore shows
		// that the reader returns the declared size as stored and does not refuse a huge size
		// itself.
		const std::vector<unsigned char> bomb = withDeclaredSize(file, 60000, 50000);
		ASSERT_FALSE(bomb.empty());
		EXPECT_TRUE(ofReadImageHeader(c.format, bomb, header));
		EXPECT_EQ(header.width, 60000u);
		EXPECT_EQ(header.height, 50000u);
	};
	for (const HeaderCase & c : headerCases) {
		SCOPED_TRACE(c.name);
		check(c);
	}
}

TEST(ImageHeader, EveryCutShortHeaderIsRefusedAndNothingIsReadPastTheEnd) {
	TempFolder folder;
	for (const HeaderCase & c : headerCases) {
		SCOPED_TRACE(c.name);
		const std::vector<unsigned char> file = c.write(folder / c.name);
		ofImageHeader header;
		// This starts at the full length. Each accepted prefix overwrites it, and since lengths
		// fall, the last accepted one is the shortest.
		std::size_t shortestReadable = file.size();
		// The test length-- > 0 checks before decrementing, so for a 100-byte file the loop tries
		// lengths 99 down to 0 without wrapping below zero.
		for (std::size_t length = file.size(); length-- > 0;) {
			// An exact-size copy lets the sanitizers see any read past the end.
			const std::vector<unsigned char> prefix(file.begin(), file.begin() + static_cast<long>(length));
			if (ofReadImageHeader(c.format, prefix, header)) {
				shortestReadable = length;
			}
		}
		EXPECT_FALSE(ofReadImageHeader(c.format, {}, header));
		// Any header accepted from 8 bytes or fewer fails here. Accepted lengths need not be
		// contiguous; only the shortest one is checked.
		EXPECT_GT(shortestReadable, 8u);
	}
}

TEST(ImageHeader, WrongFormatOrGarbageIsRefused) {
	TempFolder folder;
	const std::vector<unsigned char> png = solidFile(folder / "a.png", ImageFileFormat::PNG);
	// These are 28 bytes of text, longer than the 8 bytes the previous test requires a header to
	// exceed, so length alone cannot refuse them.
	const std::vector<unsigned char> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n', 'x', 'y', 'z', 'w',
		'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
	const ofImageFormat formats[] = {
		ofImageFormat::JPEG, ofImageFormat::PNG, ofImageFormat::BMP, ofImageFormat::TIFF, ofImageFormat::GIF};
	ofImageHeader header;
	for (ofImageFormat format : formats) {
		SCOPED_TRACE(static_cast<int>(format));
		EXPECT_FALSE(ofReadImageHeader(format, text, header));
		// The PNG bytes form a sound PNG, so only the other four formats must refuse them.
		if (format != ofImageFormat::PNG) {
			EXPECT_FALSE(ofReadImageHeader(format, png, header));
		}
	}
}

namespace {

// This works on copies and returns the changed file. std::search finds the first occurrence of the
// marker; when there is none it returns end, and the bytes are appended.
std::vector<unsigned char> insertedBefore(std::vector<unsigned char> file, std::vector<unsigned char> marker,
	const std::vector<unsigned char> & inserted) {
	const auto at = std::search(file.begin(), file.end(), marker.begin(), marker.end());
	file.insert(at, inserted.begin(), inserted.end());
	return file;
}

} // namespace

TEST(ImageHeader, JpegBytesBeforeAMarkerAreSkippedAsLibjpegSkipsThem) {
	TempFolder folder;
	const std::vector<unsigned char> jpeg = solidFile(folder / "a.jpg", ImageFileFormat::JPEG);
	struct Case {
		const char * name;
		std::vector<unsigned char> file;
	};
	// In each case the size marker 0xFF 0xC0 follows inserted bytes that are not a marker, and the
	// reader must step over them and still report 8x6. In the third case the result is 0xFF 0xFF
	// 0xC0, with a fill byte before the marker.
	const Case cases[] = {
		{"stray bytes", withStrayBytesBeforeMarker(jpeg, 0xC0)},
		{"an 0xFF 0x00 pair, then fill bytes", insertedBefore(jpeg, {0xFF, 0xC0}, {0x55, 0xFF, 0x00, 0x07, 0xFF, 0xFF})},
		{"a lone 0xFF at the end of stray bytes", insertedBefore(jpeg, {0xFF, 0xC0}, {0x01, 0x02, 0xFF})},
	};
	for (const Case & c : cases) {
		SCOPED_TRACE(c.name);
		ofImageHeader header;
		EXPECT_TRUE(ofReadImageHeader(ofImageFormat::JPEG, c.file, header));
		EXPECT_EQ(header.width, 8u);
		EXPECT_EQ(header.height, 6u);
	}
}

TEST(ImageHeader, TiffTilesLargerThanThePictureCount) {
	ofImageHeader header;
	// With the fourth argument at 80, beyond both sides of the 64x48 picture, the reported size is
	// 80x80. At 16, the picture's own 64x48 comes back.
	ASSERT_TRUE(ofReadImageHeader(ofImageFormat::TIFF, directoryFirstTiff(64, 48, 9, 80), header));
	EXPECT_EQ(header.width, 80u);
	EXPECT_EQ(header.height, 80u);
	ASSERT_TRUE(ofReadImageHeader(ofImageFormat::TIFF, directoryFirstTiff(64, 48, 9, 16), header));
	EXPECT_EQ(header.width, 64u);
	EXPECT_EQ(header.height, 48u);
}

TEST(ImageHeader, CodingAndWhatTheDataDecodesTo) {
	TempFolder folder;
	const auto twoTone = [&](PixelLayout layout) { return twoToneFile(folder / "layout", layout); };
	const auto flat = [&](ImageFileFormat format) {
		EXPECT_TRUE(writeFlatImage(folder / "flat", 24, 16, {1, 2, 3, 255}, format));
		return readFileBytes(folder / "flat");
	};
	// Bytes 6 and 7 of a GIF hold the logical screen width, low byte first. 0xE8 0x03 sets it to
	// 1000 while the 10x10 frame stays unchanged.
	std::vector<unsigned char> largeScreenGif = minimalGif(10, 10);
	largeScreenGif[6] = 0xE8;
	largeScreenGif[7] = 0x03;
	struct Case {
		const char * name;
		ofImageFormat format;
		std::vector<unsigned char> file;
		ofImageCoding coding;
		std::uint64_t codedUnits;
	};
	// As the cases show, codedUnits counts in the coding's own unit: 8x8 blocks for JPEG, and raw
	// sample bytes for PNG without the per-row filter byte. For an uncompressed BMP it counts
	// every byte from the file's start, where 54 is the 14-byte file header plus the 40-byte info
	// header.
	const Case cases[] = {
		// One 8x8 block for each of three components.
		{"jpeg 4:4:4", ofImageFormat::JPEG, solidFile(folder / "a.jpg", ImageFileFormat::JPEG), ofImageCoding::HuffmanJpeg, 3},
		{"progressive jpeg", ofImageFormat::JPEG, twoTone(PixelLayout::ProgressiveJpeg), ofImageCoding::HuffmanJpeg, 3},
		// 24x16: 3x2 luma blocks, and 12x8 chroma in one and a half blocks, counted as 2.
		{"jpeg 4:2:0", ofImageFormat::JPEG, flat(ImageFileFormat::JPEG), ofImageCoding::HuffmanJpeg, 6 + 2 + 2},
		{"png rgb", ofImageFormat::PNG, solidFile(folder / "a.png", ImageFileFormat::PNG), ofImageCoding::Deflate, 8 * 6 * 3},
		{"png grey 16-bit", ofImageFormat::PNG, twoTone(PixelLayout::Grey16Png), ofImageCoding::Deflate, 8 * 6 * 2},
		{"png palette", ofImageFormat::PNG, twoTone(PixelLayout::PaletteTransparentPng), ofImageCoding::Deflate, 8 * 6},
		// From the start of the file: 8 pixels of 3 bytes make 24-byte rows, already a multiple of 4.
		{"bmp", ofImageFormat::BMP, solidFile(folder / "a.bmp", ImageFileFormat::BMP), ofImageCoding::Uncompressed,
			54 + 24 * 6},
		// A 2-colour palette, and rows of 1 byte padded to 4.
		{"bmp one bit", ofImageFormat::BMP, twoTone(PixelLayout::OneBitBmp), ofImageCoding::Uncompressed, 54 + 8 + 4 * 6},
		{"bmp rle8", ofImageFormat::BMP, twoTone(PixelLayout::Rle8Bmp), ofImageCoding::Rle, 8 * 6},
		// A 124-byte info header, and 13 pixels of 3 bytes padded to 40.
		{"bmp v5", ofImageFormat::BMP, bmpOf(bmpTestPicture(false), BmpKind::V5Rgb24), ofImageCoding::Uncompressed,
			14 + 124 + 40 * 7},
		{"bmp v5 rle8", ofImageFormat::BMP, bmpOf(bmpTestPicture(false), BmpKind::V5Rle8), ofImageCoding::Rle, 13 * 7},
		{"tiff", ofImageFormat::TIFF, solidFile(folder / "a.tif", ImageFileFormat::TIFF), ofImageCoding::Lzw, 8 * 6 * 3},
		{"tiff uncompressed", ofImageFormat::TIFF, directoryFirstTiff(8, 6, 1), ofImageCoding::Uncompressed, 8 * 6},
		// The picture's data, not the tile's.
		{"tiff tiled", ofImageFormat::TIFF, directoryFirstTiff(8, 6, 1, 16), ofImageCoding::Uncompressed, 8 * 6},
		{"gif", ofImageFormat::GIF, solidFile(folder / "a.gif", ImageFileFormat::GIF), ofImageCoding::Lzw, 8 * 6},
		// Only the frame is decoded from the data.
		{"gif frame on a larger screen", ofImageFormat::GIF, largeScreenGif, ofImageCoding::Lzw, 10 * 10},
	};
	// A failing ASSERT here leaves only this lambda, so the loop goes on to the next case.
	const auto check = [](const Case & c) {
		ofImageHeader header;
		ASSERT_TRUE(ofReadImageHeader(c.format, c.file, header));
		EXPECT_EQ(header.coding, c.coding);
		EXPECT_EQ(header.codedUnits, c.codedUnits);
	};
	for (const Case & c : cases) {
		SCOPED_TRACE(c.name);
		check(c);
	}
}

TEST(ImageHeader, SampleLayoutsGiveTheBytesOfAPixelAndWhetherTheyConvert) {
	struct LayoutCase {
		PixelLayout layout;
		ofImageFormat format;
		std::uint64_t bytesPerPixel;
		bool convertible;
	};
	// Bytes per pixel follow the stored samples: 6 and 8 for 16-bit RGB and RGBA, 12 for three
	// floats. A 1-bit BMP and a palette PNG report 1. Only the float colour TIFF is marked not
	// convertible; float grey at 4 bytes is convertible.
	const LayoutCase cases[] = {
		{PixelLayout::Grey8Png, ofImageFormat::PNG, 1, true},
		{PixelLayout::Grey16Png, ofImageFormat::PNG, 2, true},
		{PixelLayout::Rgb16Png, ofImageFormat::PNG, 6, true},
		{PixelLayout::Rgba16Png, ofImageFormat::PNG, 8, true},
		{PixelLayout::PaletteTransparentPng, ofImageFormat::PNG, 1, true},
		{PixelLayout::ProgressiveJpeg, ofImageFormat::JPEG, 3, true},
		{PixelLayout::OneBitBmp, ofImageFormat::BMP, 1, true},
		{PixelLayout::EightBitBmp, ofImageFormat::BMP, 1, true},
		{PixelLayout::Grey16Tiff, ofImageFormat::TIFF, 2, true},
		{PixelLayout::LzwMultiPageTiff, ofImageFormat::TIFF, 3, true},
		{PixelLayout::FloatGreyTiff, ofImageFormat::TIFF, 4, true},
		{PixelLayout::FloatRgbTiff, ofImageFormat::TIFF, 12, false},
		{PixelLayout::AnimatedGif, ofImageFormat::GIF, 1, true},
	};
	TempFolder folder;
	const auto check = [&](const LayoutCase & c) {
		ofImageHeader header;
		// Every case writes to the same path, each file replacing the one before.
		ASSERT_TRUE(ofReadImageHeader(c.format, twoToneFile(folder / "layout", c.layout), header));
		EXPECT_EQ(header.bytesPerPixel, c.bytesPerPixel);
		EXPECT_EQ(header.convertible, c.convertible);
	};
	for (const LayoutCase & c : cases) {
		// Layouts have no names here, so the trace shows the enum's integer value.
		SCOPED_TRACE(static_cast<int>(c.layout));
		check(c);
	}
}

namespace {

// Reads a header as a load does: the first 64 KiB in memory, the rest fetched and counted.
struct PrefixRead {
	bool found = false;
	ofImageHeader header;
	// This counts calls to the fetch callback. fetchedBytes sums the bytes those calls returned,
	// which can fall short of the request at the file's end.
	int fetches = 0;
	std::uint64_t fetchedBytes = 0;
};

PrefixRead readFromPrefix(ofImageFormat format, const std::vector<unsigned char> & file) {
	PrefixRead read;
	// At most the first 65536 bytes sit in memory. A 2 MiB file gives 65536 here, and the rest is
	// reached only through the callback.
	const std::vector<unsigned char> prefix(file.begin(), file.begin() + static_cast<long>(std::min<std::size_t>(file.size(), 65536)));
	ofImageBytes bytes(prefix, file.size(), [&](std::uint64_t offset, std::size_t count, std::vector<unsigned char> & out) {
		++read.fetches;
		// The end is clamped to the file size, so a request running past the end returns fewer
		// bytes. The callback never reports failure.
		const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(offset + count, file.size()));
		out.assign(file.begin() + static_cast<long>(offset), file.begin() + static_cast<long>(end));
		read.fetchedBytes += out.size();
		return true;
	});
	// The reader sees the prefix, the file's full length and the callback, not the whole vector.
	read.found = ofReadImageHeader(format, bytes, read.header);
	return read;
}

} // namespace

TEST(ImageHeader, HeadersPastTheFirstBytesAreFetchedInAFewBoundedReads) {
	TempFolder folder;
	const std::vector<unsigned char> jpeg = solidFile(folder / "a.jpg", ImageFileFormat::JPEG);
	const std::vector<unsigned char> gif = solidFile(folder / "a.gif", ImageFileFormat::GIF);
	struct Case {
		const char * name;
		ofImageFormat format;
		std::vector<unsigned char> file;
	};
	// 2 << 20 is 2 MiB. The TIFF is 8 wide and 3 << 17, or 393216, rows tall, with its directory
	// after the pixels.
	const Case found[] = {
		{"jpeg after 2 MiB of metadata", ofImageFormat::JPEG, withMetadataBeforePicture(jpeg, 2 << 20)},
		{"gif after a 2 MiB comment", ofImageFormat::GIF, withMetadataBeforePicture(gif, 2 << 20)},
		{"tiff directory after 3 MiB of pixels", ofImageFormat::TIFF, directoryLastTiff(8, 3 << 17, 9)},
	};
	const auto checkFound = [](const Case & c) {
		const PrefixRead read = readFromPrefix(c.format, c.file);
		ASSERT_TRUE(read.found);
		EXPECT_EQ(read.header.width, 8u);
		// Only the width is checked. The header must turn up within 64 fetches, however far past
		// the 64 KiB prefix it lies.
		EXPECT_LE(read.fetches, 64);
	};
	for (const Case & c : found) {
		SCOPED_TRACE(c.name);
		checkFound(c);
	}
	// Metadata beyond any camera's, or stray bytes, keep the reader from walking the whole file.
	const Case spread[] = {
		{"32 MiB of metadata", ofImageFormat::JPEG, withMetadataBeforePicture(jpeg, 32 << 20)},
		{"8 MiB of stray bytes", ofImageFormat::JPEG, insertedBefore(jpeg, {0xFF, 0xC0}, std::vector<unsigned char>(8 << 20, 0x20))},
	};
	// 32 << 20 is 32 MiB, and 8 << 20 spaces are 8 MiB. The reader must give up after fetching at
	// most 64 * 65536 bytes, or 4 MiB, well short of either file.
	for (const Case & c : spread) {
		SCOPED_TRACE(c.name);
		const PrefixRead read = readFromPrefix(c.format, c.file);
		EXPECT_FALSE(read.found);
		EXPECT_LE(read.fetchedBytes, 64u * 65536u);
	}
}
