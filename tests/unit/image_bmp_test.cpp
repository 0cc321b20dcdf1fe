// BMPs as common writers lay them out load and draw the pixels of the same picture's PNG; those
// whose pixels would come out wrong are refused.
#include "BmpFiles.h"
#include "GLTestContext.h"
#include "ImageFixtures.h"
#include "LogRecorder.h"
#include "TempFolder.h"
#include "ofBmpRewrite.h"
#include "ofImage.h"
#include "ofImageDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

constexpr int maxSide = 16384;

// Where the PNG and the BMP are drawn, side by side at their own size.
constexpr float pngX = 10.f;
constexpr float bmpX = 60.f;
constexpr float drawY = 10.f;

class CommonBmp : public ::testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(ensureGLContext()); }

	TempFolder folder;
	LogRecorder log;
};

// Blue, green, red and alpha of a pixel; opaque where the pixels hold no alpha.
std::array<unsigned char, 4> bgraAt(const ofPixels & pixels, int x, int row) {
	const unsigned char * pixel = pixels.getData() + pixels.getBytesPerRow() * static_cast<std::size_t>(row)
		+ static_cast<std::size_t>(x * pixels.getNumChannels());
	return {pixel[0], pixel[1], pixel[2], pixels.getNumChannels() == 4 ? pixel[3] : static_cast<unsigned char>(255)};
}

void expectSamePixels(const ofPixels & png, const ofPixels & bmp) {
	ASSERT_EQ(bmp.getWidth(), png.getWidth());
	ASSERT_EQ(bmp.getHeight(), png.getHeight());
	ASSERT_GE(bmp.getNumChannels(), 3);
	ASSERT_GE(png.getNumChannels(), 3);
	for (int row = 0; row < png.getHeight(); ++row) {
		for (int x = 0; x < png.getWidth(); ++x) {
			EXPECT_EQ(bgraAt(bmp, x, row), bgraAt(png, x, row)) << "at " << x << ", row " << row;
		}
	}
}

void expectSameDrawing(const ofImage & png, const ofImage & bmp) {
	beginTestFrame();
	ofSetColor(255);
	png.draw(pngX, drawY, png.getWidth(), png.getHeight());
	bmp.draw(bmpX, drawY, bmp.getWidth(), bmp.getHeight());
	for (int y = 0; y < static_cast<int>(png.getHeight()); ++y) {
		for (int x = 0; x < static_cast<int>(png.getWidth()); ++x) {
			const ofColor expected = readPixel(static_cast<int>(pngX) + x, static_cast<int>(drawY) + y);
			const ofColor actual = readPixel(static_cast<int>(bmpX) + x, static_cast<int>(drawY) + y);
			EXPECT_TRUE(actual.r == expected.r && actual.g == expected.g && actual.b == expected.b)
				<< "at " << x << "," << y;
		}
	}
}

} // namespace

TEST_F(CommonBmp, LoadsAndDrawsThePixelsOfThePng) {
	struct Case {
		const char * name;
		BmpKind kind;
		bool withAlpha;
	};
	const Case cases[] = {
		{"v5-24.bmp", BmpKind::V5Rgb24, false},
		{"v4-24.bmp", BmpKind::V4Rgb24, false},
		{"v5-32-alpha.bmp", BmpKind::V5Bgra32, true},
		// Without an alpha mask the fourth byte is not alpha: the picture is opaque.
		{"v5-32-no-alpha.bmp", BmpKind::V5Xrgb32, false},
		{"v5-palette4.bmp", BmpKind::V5Palette4, false},
		{"v5-rle8.bmp", BmpKind::V5Rle8, false},
		{"v5-rle4.bmp", BmpKind::V5Rle4, false},
		// Its last row's run holds the bytes of an end of line and an end of bitmap.
		{"v5-rle8-absolute.bmp", BmpKind::V5Rle8Absolute, false},
	};
	const auto check = [&](const Case & c) {
		const PalettePicture picture = bmpTestPicture(c.withAlpha);
		const std::filesystem::path png = folder / (std::string(c.name) + ".png");
		const std::filesystem::path bmp = folder / c.name;
		ASSERT_TRUE(writePicturePng(png, picture.width, picture.height,
			[&](int x, int y) { return picture.colorAt(x, y); }));
		ASSERT_TRUE(writeFileBytes(bmp, bmpOf(picture, c.kind)));
		ofPixels pngPixels;
		ofPixels bmpPixels;
		ASSERT_TRUE(ofDecodeImage(png, maxSide, pngPixels));
		ASSERT_TRUE(ofDecodeImage(bmp, maxSide, bmpPixels));
		expectSamePixels(pngPixels, bmpPixels);
		ofImage pngImage;
		ofImage bmpImage;
		ASSERT_TRUE(pngImage.load(png));
		ASSERT_TRUE(bmpImage.load(bmp));
		expectSameDrawing(pngImage, bmpImage);
	};
	for (const Case & c : cases) {
		SCOPED_TRACE(c.name);
		check(c);
	}
	EXPECT_TRUE(log.lines().empty());
}

TEST_F(CommonBmp, RefusedWhenItsPixelsWouldComeOutWrong) {
	const PalettePicture picture = bmpTestPicture(true);
	// FreeImage reads 32-bit pixels as blue, green, red, alpha whatever the masks say.
	std::vector<unsigned char> rgbaMasks = bmpOf(picture, BmpKind::V5Bgra32);
	const unsigned char masksInRgbaOrder[] = {0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
	std::memcpy(rgbaMasks.data() + bmpColorMasksAt, masksInRgbaOrder, sizeof masksInRgbaOrder);
	// Pixels said to start inside the header.
	std::vector<unsigned char> pixelsInHeader = bmpOf(picture, BmpKind::V5Rgb24);
	pixelsInHeader[bmpPixelOffsetAt] = 54;
	const NamedFile cases[] = {{"rgba-masks.bmp", rgbaMasks}, {"pixels-in-header.bmp", pixelsInHeader}};
	for (const NamedFile & c : cases) {
		SCOPED_TRACE(c.name);
		const std::filesystem::path path = folder / c.name;
		ASSERT_TRUE(writeFileBytes(path, c.bytes));
		ofImage image;
		log.clear();
		EXPECT_FALSE(image.load(path));
		EXPECT_EQ(log.lines(), std::vector<std::string>{
			"[ error ] ofImage: loadImage(): couldn't load image from \"\"" + path.string() + "\"\""});
	}
}

TEST(BmpRewrite, ReadsNothingPastTheEndOfAFileCutShort) {
	// The decoder refuses such files on their length first; the rewrite must hold on its own.
	const BmpKind kinds[] = {BmpKind::V4Rgb24, BmpKind::V5Bgra32, BmpKind::V5Xrgb32, BmpKind::V5Palette4,
		BmpKind::V5Rle8, BmpKind::V5Rle8Absolute};
	for (BmpKind kind : kinds) {
		SCOPED_TRACE(static_cast<int>(kind));
		const std::vector<unsigned char> file = bmpOf(bmpTestPicture(kind == BmpKind::V5Bgra32), kind);
		for (std::size_t length = 0; length <= file.size(); ++length) {
			// An exact-size copy lets the sanitizers see any access past the end.
			std::vector<unsigned char> prefix(file.begin(), file.begin() + static_cast<long>(length));
			ofRewriteBmpForDecoder(prefix);
			EXPECT_EQ(prefix.size(), length);
		}
	}
}
