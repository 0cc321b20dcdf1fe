// Loading each format and pixel layout into an image slot, drawn and read back from the screen.
#include "GLTestContext.h"
#include "ImageFixtures.h"
#include "LogRecorder.h"
#include "TempFolder.h"
#include "ofGLRenderer.h"
#include "ofImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Where the tests draw the picture: stretched, away from the window's edges.
constexpr float drawX = 100.f;
constexpr float drawY = 60.f;
constexpr float drawW = 400.f;
constexpr float drawH = 240.f;

// A window pixel for readPixel; whole numbers, so each probe below truncates its float position.
struct Probe {
	int x;
	int y;
};

// Centres of the drawn rectangle's quarters and halves, far from any colour edge.
constexpr Probe topLeft{static_cast<int>(drawX + drawW / 4), static_cast<int>(drawY + drawH / 4)};
// With the rectangle at 100,60 and 400 by 240, the probes fall at 200,120, 400,120, 200,240 and
// 400,240. Each is 100 pixels across and 60 down from both the rectangle's edge and its centre
// lines at 300 and 180, so filtering at colour borders cannot reach them.
constexpr Probe topRight{static_cast<int>(drawX + drawW * 3 / 4), static_cast<int>(drawY + drawH / 4)};
constexpr Probe bottomLeft{static_cast<int>(drawX + drawW / 4), static_cast<int>(drawY + drawH * 3 / 4)};
constexpr Probe bottomRight{static_cast<int>(drawX + drawW * 3 / 4), static_cast<int>(drawY + drawH * 3 / 4)};

// Starts a new test frame and stretches the image into the fixed rectangle with a white draw
// colour, so the texture's own colours reach the screen; probes read the result right after.
void drawFrame(const ofImage & image) {
	beginTestFrame();
	ofSetColor(255);
	image.draw(drawX, drawY, drawW, drawH);
}

// Only red, green and blue are compared, each within the tolerance; alpha is not checked. The
// coordinates go into every message, so a failing probe can be told apart inside the case loops.
void expectColorAt(Probe probe, FixtureColor expected, int tolerance) {
	const ofColor actual = readPixel(probe.x, probe.y);
	EXPECT_NEAR(actual.r, expected.r, tolerance) << "at " << probe.x << "," << probe.y;
	EXPECT_NEAR(actual.g, expected.g, tolerance) << "at " << probe.x << "," << probe.y;
	EXPECT_NEAR(actual.b, expected.b, tolerance) << "at " << probe.x << "," << probe.y;
}

// Every test gets a temporary folder for the files it writes and a log recorder; several tests end
// by requiring that nothing was logged, so any decoder warning fails them.
class ImageLoad : public ::testing::Test {
protected:
	// An ASSERT that fails in SetUp stops the test before its body runs, so no test draws without
	// a GL context.
	void SetUp() override { ASSERT_TRUE(ensureGLContext()); }

	TempFolder folder;
	LogRecorder log;
};

const FixtureColor red{255, 0, 0, 255};
const FixtureColor green{0, 255, 0, 255};
const FixtureColor blue{0, 0, 255, 255};
const FixtureColor white{255, 255, 255, 255};
const FixtureColor black{0, 0, 0, 255};

// One file format with the per-channel tolerance it is checked at: 0 for the lossless formats, 6
// for JPEG's compression error.
struct FormatCase {
	const char * fileName;
	ImageFileFormat format;
	int tolerance;
};

} // namespace

TEST_F(ImageLoad, EachFormatLoadsWithItsSizeAndIsDrawnUpright) {
	const FormatCase cases[] = {
		{"quad.png", ImageFileFormat::PNG, 0},
		{"quad.jpg", ImageFileFormat::JPEG, 6},
		{"quad.bmp", ImageFileFormat::BMP, 0},
		{"quad.tif", ImageFileFormat::TIFF, 0},
		{"quad.gif", ImageFileFormat::GIF, 0},
	};
	// An ASSERT inside the lambda returns only from the lambda, so a failed write or load ends
	// that format's checks while the loop goes on to the next format.
	const auto check = [&](const FormatCase & c) {
		// Odd sizes make rows that need padding to 4 bytes.
		ASSERT_TRUE(writeQuadrantImage(folder / c.fileName, 66, 41, c.format));
		ofImage image;
		ASSERT_TRUE(image.load(folder / c.fileName));
		EXPECT_TRUE(image.isAllocated());
		EXPECT_EQ(image.getWidth(), 66.f);
		EXPECT_EQ(image.getHeight(), 41.f);
		drawFrame(image);
		// The four quadrant colours all differ, so a picture flipped or mirrored while loading,
		// for example from rows stored bottom-up, would fail these probes.
		expectColorAt(topLeft, red, c.tolerance);
		expectColorAt(topRight, green, c.tolerance);
		expectColorAt(bottomLeft, blue, c.tolerance);
		expectColorAt(bottomRight, white, c.tolerance);
		// Outside the rectangle the background stays.
		expectColorAt({static_cast<int>(drawX) - 5, static_cast<int>(drawY) - 5}, black, 0);
		expectColorAt({static_cast<int>(drawX + drawW) + 5, static_cast<int>(drawY + drawH) + 5}, black, 0);
	};
	for (const FormatCase & c : cases) {
		// SCOPED_TRACE attaches the file name to every failure raised inside check.
		SCOPED_TRACE(c.fileName);
		check(c);
	}
	// Checked once after every format has loaded, so a warning from any one of them fails the
	// test.
	EXPECT_TRUE(log.lines().empty());
}

TEST_F(ImageLoad, EveryPixelLayoutIsConvertedToEightBitChannels) {
	struct LayoutCase {
		const char * fileName;
		PixelLayout layout;
		FixtureColor top;
		FixtureColor bottom;
		FixtureColor expectedTop;
		FixtureColor expectedBottom;
		int tolerance;
	};
	const FixtureColor darkGrey{60, 60, 60, 255};
	const FixtureColor lightGrey{200, 200, 200, 255};
	const FixtureColor orange{250, 120, 10, 255};
	const FixtureColor teal{10, 130, 140, 255};
	const FixtureColor clearOrange{250, 120, 10, 0};
	// For float-grey.tif only two sample values occur, the light 200 and the dark 60, so mapping
	// that range onto 0 to 255 gives 255 for the top and 0 for the bottom, hence white and black.
	// The palette file's second colour has alpha 0, and the progressive JPEG gets a wider
	// tolerance of 12.
	const LayoutCase cases[] = {
		{"grey8.png", PixelLayout::Grey8Png, lightGrey, darkGrey, lightGrey, darkGrey, 0},
		{"grey16.png", PixelLayout::Grey16Png, lightGrey, darkGrey, lightGrey, darkGrey, 0},
		{"grey16.tif", PixelLayout::Grey16Tiff, lightGrey, darkGrey, lightGrey, darkGrey, 0},
		// Float samples are scaled from their own range onto 0 to 255.
		{"float-grey.tif", PixelLayout::FloatGreyTiff, lightGrey, darkGrey, white, black, 0},
		{"rgb16.png", PixelLayout::Rgb16Png, orange, teal, orange, teal, 0},
		{"rgba16.png", PixelLayout::Rgba16Png, orange, teal, orange, teal, 0},
		// A transparent palette entry shows the black background.
		{"palette-transparent.png", PixelLayout::PaletteTransparentPng, orange, clearOrange, orange, black, 0},
		{"interlaced.png", PixelLayout::InterlacedPng, orange, teal, orange, teal, 0},
		{"progressive.jpg", PixelLayout::ProgressiveJpeg, orange, teal, orange, teal, 12},
		{"one-bit.bmp", PixelLayout::OneBitBmp, orange, teal, orange, teal, 0},
		{"eight-bit.bmp", PixelLayout::EightBitBmp, orange, teal, orange, teal, 0},
		{"rle8.bmp", PixelLayout::Rle8Bmp, orange, teal, orange, teal, 0},
		{"multi-page-lzw.tif", PixelLayout::LzwMultiPageTiff, orange, teal, orange, teal, 0},
		{"animated.gif", PixelLayout::AnimatedGif, orange, teal, orange, teal, 0},
	};
	// Each file is 37 by 20, an odd width, with the top half in one colour and the bottom half in
	// the other; topLeft lies in the upper half of the drawn rectangle and bottomRight in the
	// lower, so one probe per half is enough.
	const auto check = [&](const LayoutCase & c) {
		ASSERT_TRUE(writeTwoToneImage(folder / c.fileName, c.layout, 37, 20, c.top, c.bottom));
		ofImage image;
		ASSERT_TRUE(image.load(folder / c.fileName));
		EXPECT_EQ(image.getWidth(), 37.f);
		EXPECT_EQ(image.getHeight(), 20.f);
		drawFrame(image);
		expectColorAt(topLeft, c.expectedTop, c.tolerance);
		expectColorAt(bottomRight, c.expectedBottom, c.tolerance);
	};
	for (const LayoutCase & c : cases) {
		SCOPED_TRACE(c.fileName);
		check(c);
	}
	EXPECT_TRUE(log.lines().empty());
}

TEST_F(ImageLoad, JpegWithStrayBytesBeforeAMarkerDrawsTheSamePixels) {
	// libjpeg skips them with a warning and decodes every pixel.
	const int side = 64;
	ASSERT_TRUE(writeQuadrantImage(folder / "clean.jpg", side, side, ImageFileFormat::JPEG));
	const std::vector<unsigned char> clean = readFileBytes(folder / "clean.jpg");
	// Draws unscaled at the origin, one screen pixel per image pixel, and samples every third
	// pixel both ways: 0, 3 and so on up to 63 gives 22 by 22, or 484 samples, in the same order
	// for every image.
	const auto drawnPixels = [&](const ofImage & image) {
		beginTestFrame();
		ofSetColor(255);
		image.draw(0, 0, side, side);
		std::vector<ofColor> pixels;
		for (int y = 0; y < side; y += 3) {
			for (int x = 0; x < side; x += 3) {
				pixels.push_back(readPixel(x, y));
			}
		}
		return pixels;
	};
	// The clean file's own drawing is the expectation, so JPEG's loss is the same on both sides
	// and the comparison below can be exact.
	ofImage reference;
	ASSERT_TRUE(reference.load(folder / "clean.jpg"));
	const std::vector<ofColor> expected = drawnPixels(reference);
	struct Case {
		const char * name;
		unsigned char marker;
	};
	// Standard JPEG markers: start of a baseline frame, a Huffman table, and end of image.
	const Case cases[] = {
		{"before-frame.jpg", 0xC0},
		{"before-huffman-table.jpg", 0xC4},
		{"before-end.jpg", 0xD9},
	};
	const auto check = [&](const Case & c) {
		const std::vector<unsigned char> stray = withStrayBytesBeforeMarker(clean, c.marker);
		// Exactly two bytes more than the clean file, so each case really holds stray bytes.
		ASSERT_EQ(stray.size(), clean.size() + 2);
		ASSERT_TRUE(writeFileBytes(folder / c.name, stray));
		ofImage image;
		ASSERT_TRUE(image.load(folder / c.name));
		const std::vector<ofColor> drawn = drawnPixels(image);
		for (std::size_t i = 0; i < drawn.size(); ++i) {
			EXPECT_EQ(drawn[i].r, expected[i].r) << "sample " << i;
			EXPECT_EQ(drawn[i].g, expected[i].g) << "sample " << i;
			EXPECT_EQ(drawn[i].b, expected[i].b) << "sample " << i;
		}
	};
	for (const Case & c : cases) {
		SCOPED_TRACE(c.name);
		check(c);
	}
	// The decoder's warning about the skipped bytes must not reach the log either.
	EXPECT_TRUE(log.lines().empty());
}

TEST_F(ImageLoad, ContentDecidesOverTheExtension) {
	ASSERT_TRUE(writeQuadrantImage(folder / "real.png", 30, 20, ImageFileFormat::PNG));
	// The file keeps its PNG bytes under a JPEG name.
	std::filesystem::rename(folder / "real.png", folder / "named.jpg");
	ofImage image;
	ASSERT_TRUE(image.load(folder / "named.jpg"));
	EXPECT_EQ(image.getWidth(), 30.f);
	drawFrame(image);
	// Exact colours: decoded losslessly as the PNG it is.
	expectColorAt(topLeft, red, 0);
	expectColorAt(bottomRight, white, 0);
}

TEST_F(ImageLoad, HeadersFarFromTheStartAreFound) {
	// Only the first bytes are read before the header; these headers lie well past them.
	const std::size_t metadataBytes = 1024 * 1024;
	ASSERT_TRUE(writeQuadrantImage(folder / "plain.jpg", 64, 48, ImageFileFormat::JPEG));
	ASSERT_TRUE(writeQuadrantImage(folder / "plain.gif", 64, 48, ImageFileFormat::GIF));
	// 1024 * 1024 bytes of metadata are put before the picture in both the JPEG and the GIF copy.
	ASSERT_TRUE(writeFileBytes(folder / "metadata.jpg", withMetadataBeforePicture(readFileBytes(folder / "plain.jpg"), metadataBytes)));
	ASSERT_TRUE(writeFileBytes(folder / "comment.gif", withMetadataBeforePicture(readFileBytes(folder / "plain.gif"), metadataBytes)));
	ASSERT_TRUE(writeFileBytes(folder / "directory-last.tif", directoryLastTiff(64, 2048, 200)));
	struct Case {
		const char * name;
		float width;
		float height;
	};
	const Case cases[] = {{"metadata.jpg", 64.f, 48.f}, {"comment.gif", 64.f, 48.f}, {"directory-last.tif", 64.f, 2048.f}};
	// One image is reloaded for every case. EXPECT rather than ASSERT lets a failed load still
	// leave the other cases checked. Only the last file loaded, the TIFF, is drawn after the loop,
	// and its top-left is expected in grey 200.
	ofImage image;
	for (const Case & c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_TRUE(image.load(folder / c.name));
		EXPECT_EQ(image.getWidth(), c.width);
		EXPECT_EQ(image.getHeight(), c.height);
	}
	drawFrame(image);
	expectColorAt(topLeft, FixtureColor{200, 200, 200, 255}, 0);
	EXPECT_TRUE(log.lines().empty());
}

// Exif orientation 6 calls for a quarter turn, which would swap the size to 32 by 64; the loaded
// size stays as stored.
TEST_F(ImageLoad, ExifOrientationIsNotApplied) {
	ASSERT_TRUE(writeJpegWithExif(folder / "rotated.jpg", 64, 32, 6));
	ofImage image;
	ASSERT_TRUE(image.load(folder / "rotated.jpg"));
	EXPECT_EQ(image.getWidth(), 64.f);
	EXPECT_EQ(image.getHeight(), 32.f);
}

// The draw colour multiplies the white texture, so 255,128,0 comes out as 255,128,0. With alpha 64
// the white blends over the black background: 255 × 64 / 255 = 64 per channel, with a little
// tolerance for rounding.
TEST_F(ImageLoad, DrawColorModulatesAndItsAlphaBlends) {
	ASSERT_TRUE(writeSolidImage(folder / "white.png", 16, 16, 255, 255, 255, ImageFileFormat::PNG));
	ofImage image;
	ASSERT_TRUE(image.load(folder / "white.png"));

	beginTestFrame();
	ofSetColor(255, 128, 0, 255);
	image.draw(drawX, drawY, drawW, drawH);
	expectColorAt(topLeft, {255, 128, 0, 255}, 1);

	beginTestFrame();
	ofSetColor(255, 255, 255, 64);
	image.draw(drawX, drawY, drawW, drawH);
	expectColorAt(topLeft, {64, 64, 64, 255}, 2);
	// Restores the default white draw colour, which otherwise stays set after this test.
	ofSetColor(255);
}

// Red at alpha 128 drawn over opaque blue gives red 255 × 128/255 = 128 and blue 255 × 127/255 =
// 127, while green stays 0.
TEST_F(ImageLoad, PictureAlphaBlendsOverWhatIsBelow) {
	ASSERT_TRUE(writeSolidImage(folder / "blue.png", 16, 16, 0, 0, 255, ImageFileFormat::PNG));
	ASSERT_TRUE(writeTransparentPng(folder / "half-red.png", 16, 16, 255, 0, 0, 128));
	ofImage below;
	ofImage above;
	ASSERT_TRUE(below.load(folder / "blue.png"));
	ASSERT_TRUE(above.load(folder / "half-red.png"));
	beginTestFrame();
	ofSetColor(255);
	below.draw(drawX, drawY, drawW, drawH);
	above.draw(drawX, drawY, drawW, drawH);
	expectColorAt(topLeft, {128, 0, 127, 255}, 2);
}

TEST_F(ImageLoad, LinearFilteringBlendsNeighbouringPixels) {
	// Two pixels stretched over 400: the middle of the rectangle lies between their colours.
	ASSERT_TRUE(writeQuadrantImage(folder / "tiny.png", 2, 2, ImageFileFormat::PNG));
	ofImage image;
	ASSERT_TRUE(image.load(folder / "tiny.png"));
	drawFrame(image);
	// At 300,120, the horizontal middle, on the border between the red and green pixels, each
	// stretched to 200 screen pixels. Linear filtering mixes about half of each there, so red and
	// green are both near 128.
	const ofColor middleTop = readPixel(static_cast<int>(drawX + drawW / 2), static_cast<int>(drawY + drawH / 4));
	EXPECT_NEAR(middleTop.r, 128, 8);
	EXPECT_NEAR(middleTop.g, 128, 8);
	// Clamped edges: the corners keep their own colour, nothing wraps in from the far side.
	expectColorAt({static_cast<int>(drawX) + 1, static_cast<int>(drawY) + 1}, red, 2);
	expectColorAt({static_cast<int>(drawX + drawW) - 2, static_cast<int>(drawY + drawH) - 2}, white, 2);
}

TEST_F(ImageLoad, ReloadReplacesThePictureAtTheSameOrAnotherSize) {
	ASSERT_TRUE(writeSolidImage(folder / "red.png", 40, 30, 255, 0, 0, ImageFileFormat::PNG));
	ASSERT_TRUE(writeSolidImage(folder / "green.png", 40, 30, 0, 255, 0, ImageFileFormat::PNG));
	ASSERT_TRUE(writeQuadrantImage(folder / "quad.bmp", 21, 13, ImageFileFormat::BMP));
	ofImage image;
	ASSERT_TRUE(image.load(folder / "red.png"));
	// A second load at the same size must replace the red picture, not leave it on screen.
	ASSERT_TRUE(image.load(folder / "green.png"));
	drawFrame(image);
	expectColorAt(topLeft, green, 0);

	// Then a load at another size, 21 by 13, must change both the reported size and the drawn
	// picture.
	ASSERT_TRUE(image.load(folder / "quad.bmp"));
	EXPECT_EQ(image.getWidth(), 21.f);
	EXPECT_EQ(image.getHeight(), 13.f);
	drawFrame(image);
	expectColorAt(topLeft, red, 0);
	expectColorAt(bottomRight, white, 0);
}
