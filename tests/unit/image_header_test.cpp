// The declared picture size read from image headers, and headers cut short or malformed.
#include "ImageFixtures.h"
#include "TempFolder.h"
#include "ofImageHeader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct HeaderCase {
	std::string name;
	ofImageFormat format;
	std::vector<unsigned char> (*write)(const std::filesystem::path & path);
};

std::vector<unsigned char> solidFile(const std::filesystem::path & path, ImageFileFormat format) {
	EXPECT_TRUE(writeSolidImage(path, 8, 6, 10, 20, 30, format));
	return readFileBytes(path);
}

std::vector<unsigned char> twoToneFile(const std::filesystem::path & path, PixelLayout layout) {
	EXPECT_TRUE(writeTwoToneImage(path, layout, 8, 6, {10, 20, 30, 255}, {200, 100, 50, 255}));
	return readFileBytes(path);
}

const HeaderCase headerCases[] = {
	{"jpeg", ofImageFormat::JPEG, [](const std::filesystem::path & p) { return solidFile(p, ImageFileFormat::JPEG); }},
	{"progressive-jpeg", ofImageFormat::JPEG,
		[](const std::filesystem::path & p) { return twoToneFile(p, PixelLayout::ProgressiveJpeg); }},
	{"exif-jpeg", ofImageFormat::JPEG,
		[](const std::filesystem::path & p) {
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
	for (const HeaderCase & c : headerCases) {
		SCOPED_TRACE(c.name);
		const std::vector<unsigned char> file = c.write(folder / c.name);
		ASSERT_FALSE(file.empty());
		ofImageHeader header;
		ASSERT_TRUE(ofReadImageHeader(c.format, file, header));
		EXPECT_EQ(header.width, 8u);
		EXPECT_EQ(header.height, 6u);

		const std::vector<unsigned char> bomb = withDeclaredSize(file, 60000, 50000);
		ASSERT_FALSE(bomb.empty());
		ASSERT_TRUE(ofReadImageHeader(c.format, bomb, header));
		EXPECT_EQ(header.width, 60000u);
		EXPECT_EQ(header.height, 50000u);
	}
}

TEST(ImageHeader, EveryCutShortHeaderIsRefusedAndNothingIsReadPastTheEnd) {
	TempFolder folder;
	for (const HeaderCase & c : headerCases) {
		SCOPED_TRACE(c.name);
		const std::vector<unsigned char> file = c.write(folder / c.name);
		ofImageHeader header;
		std::size_t shortestReadable = file.size();
		for (std::size_t length = file.size(); length-- > 0;) {
			// An exact-size copy lets the sanitizers see any read past the end.
			const std::vector<unsigned char> prefix(file.begin(), file.begin() + static_cast<long>(length));
			if (ofReadImageHeader(c.format, prefix, header)) {
				shortestReadable = length;
			}
		}
		EXPECT_FALSE(ofReadImageHeader(c.format, {}, header));
		EXPECT_GT(shortestReadable, 8u);
	}
}

TEST(ImageHeader, WrongFormatOrGarbageIsRefused) {
	TempFolder folder;
	const std::vector<unsigned char> png = solidFile(folder / "a.png", ImageFileFormat::PNG);
	const std::vector<unsigned char> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n', 'x', 'y', 'z', 'w',
		'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
	const ofImageFormat formats[] = {
		ofImageFormat::JPEG, ofImageFormat::PNG, ofImageFormat::BMP, ofImageFormat::TIFF, ofImageFormat::GIF};
	ofImageHeader header;
	for (ofImageFormat format : formats) {
		EXPECT_FALSE(ofReadImageHeader(format, text, header));
		if (format != ofImageFormat::PNG) {
			EXPECT_FALSE(ofReadImageHeader(format, png, header));
		}
	}
}

TEST(ImageHeader, TiffTilesLargerThanThePictureCount) {
	ofImageHeader header;
	ASSERT_TRUE(ofReadImageHeader(ofImageFormat::TIFF, directoryFirstTiff(64, 48, 9, 80), header));
	EXPECT_EQ(header.width, 80u);
	EXPECT_EQ(header.height, 80u);
	ASSERT_TRUE(ofReadImageHeader(ofImageFormat::TIFF, directoryFirstTiff(64, 48, 9, 16), header));
	EXPECT_EQ(header.width, 64u);
	EXPECT_EQ(header.height, 48u);
}

TEST(ImageHeader, UncompressedBmpRequiresItsPixelRows) {
	TempFolder folder;
	const std::vector<unsigned char> bmp = solidFile(folder / "a.bmp", ImageFileFormat::BMP);
	ofImageHeader header;
	ASSERT_TRUE(ofReadImageHeader(ofImageFormat::BMP, bmp, header));
	// 8 pixels of 3 bytes make 24-byte rows, already a multiple of 4.
	EXPECT_EQ(header.requiredFileSize, 54u + 24u * 6u);
	EXPECT_LE(header.requiredFileSize, bmp.size());
}
