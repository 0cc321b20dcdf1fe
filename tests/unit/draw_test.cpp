// What the draw hook puts on screen: each slot fitted on black at its truncated opacity,
// nothing for an empty slot, and black through transparent parts; read back from a real GL frame.
#include "GLTestContext.h"
#include "ImageFixtures.h"
#include "RecordingWindow.h"
#include "TempFolder.h"
#include "ofApp.h"
#include "ofMainLoop.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Point {
	int x, y;
};

// The whole drawn frame, read back.
std::vector<unsigned char> readFrame(int width, int height) {
	std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
	glReadBuffer(GL_BACK);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
	return rgba;
}

// A textured quad of one bright colour drawn at alpha 0 by plain GL, with the renderer's state:
// what the renderer would have drawn for a slot at opacity 0.
void drawTransparentQuad(const ofRectangle & r) {
	const unsigned char magenta[4 * 4] = {255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255};
	GLuint texture = 0;
	glGenTextures(1, &texture);
	glBindTexture(GL_TEXTURE_2D, texture);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, magenta);
	glEnable(GL_TEXTURE_2D);
	glColor4ub(255, 255, 255, 0);
	glBegin(GL_QUADS);
	glTexCoord2f(0.f, 1.f);
	glVertex2f(r.x, r.y);
	glTexCoord2f(1.f, 1.f);
	glVertex2f(r.x + r.width, r.y);
	glTexCoord2f(1.f, 0.f);
	glVertex2f(r.x + r.width, r.y + r.height);
	glTexCoord2f(0.f, 0.f);
	glVertex2f(r.x, r.y + r.height);
	glEnd();
	glBindTexture(GL_TEXTURE_2D, 0);
	glDisable(GL_TEXTURE_2D);
	glDeleteTextures(1, &texture);
}

bool sameRgb(const ofColor & c, int r, int g, int b) {
	return c.r == r && c.g == g && c.b == b;
}

class DrawTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(ensureGLContext()); }
	void TearDown() override { ofGetMainLoop().addWindow(nullptr); }

	// The window size that the draw hook reads; the GL frame is set up for the same area.
	void useScreen(int width, int height) {
		auto window = std::make_shared<RecordingWindow>(calls);
		window->width = width;
		window->height = height;
		ofGetMainLoop().addWindow(window);
		screenWidth = width;
		screenHeight = height;
	}

	void load(ofImage & slot, const std::string & name, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
		const auto path = folder / name;
		ASSERT_TRUE(writeSolidImage(path, w, h, r, g, b, ImageFileFormat::PNG));
		ASSERT_TRUE(slot.load(path));
	}

	void drawFrame() {
		beginTestFrame(screenWidth, screenHeight);
		app.draw();
	}

	void expectColorAt(const std::vector<Point> & points, int r, int g, int b) {
		for (const Point & p : points) {
			const ofColor c = readPixel(p.x, p.y);
			EXPECT_TRUE(sameRgb(c, r, g, b)) << "at " << p.x << "," << p.y << ": " << c.r << " " << c.g << " " << c.b;
		}
	}

	std::vector<std::string> calls;
	TempFolder folder;
	ofApp app;
	int screenWidth = 0;
	int screenHeight = 0;
};

} // namespace

TEST_F(DrawTest, PictureFillsItsFittedRectangleBetweenBlackBands) {
	struct Case {
		int screenW, screenH, imageW, imageH;
		int left, top, right, bottom; // the drawn rectangle, edges exclusive
	};
	const Case cases[] = {
		{1920, 1080, 200, 100, 0, 60, 1920, 1020}, // wider: bands above and below
		{1920, 1080, 100, 200, 690, 0, 1230, 1080}, // taller: bands left and right
		{1280, 720, 200, 100, 0, 40, 1280, 680},
		{1280, 720, 90, 160, 437, 0, 842, 720},
	};
	for (const Case & c : cases) {
		SCOPED_TRACE(testing::Message() << c.imageW << "x" << c.imageH << " on " << c.screenW << "x" << c.screenH);
		useScreen(c.screenW, c.screenH);
		load(app.currentImage, "shown.png", c.imageW, c.imageH, 255, 0, 0);
		app.isShowing = true;
		app.currentAlpha = 255;
		drawFrame();

		const int inset = 3;
		expectColorAt({{c.left + inset, c.top + inset}, {c.right - 1 - inset, c.top + inset},
						   {c.left + inset, c.bottom - 1 - inset}, {c.right - 1 - inset, c.bottom - 1 - inset},
						   {(c.left + c.right) / 2, (c.top + c.bottom) / 2}},
			255, 0, 0);
		std::vector<Point> bands;
		if (c.top > inset) bands.push_back({c.screenW / 2, c.top - 1 - inset});
		if (c.bottom < c.screenH - inset) bands.push_back({c.screenW / 2, c.bottom + inset});
		if (c.left > inset) bands.push_back({c.left - 1 - inset, c.screenH / 2});
		if (c.right < c.screenW - inset) bands.push_back({c.right + inset, c.screenH / 2});
		bands.push_back({0, 0});
		if (c.top > 0) bands.push_back({c.screenW - 1, c.screenH - 1});
		expectColorAt(bands, 0, 0, 0);
	}
}

TEST_F(DrawTest, OpacityIsTruncatedToAWholeValue) {
	useScreen(1920, 1080);
	load(app.currentImage, "white.png", 16, 9, 255, 255, 255);
	app.isShowing = true;
	const std::pair<float, int> cases[] = {{255.f, 255}, {254.9f, 254}, {128.5f, 128}, {0.9f, 0}};
	for (const auto & [alpha, level] : cases) {
		SCOPED_TRACE(alpha);
		app.currentAlpha = alpha;
		drawFrame();
		expectColorAt({{960, 540}}, level, level, level);
	}
	// The hook leaves the draw colour opaque white.
	const ofColor after = ofGetGLRenderer().getColor();
	EXPECT_TRUE(sameRgb(after, 255, 255, 255) && after.a == 255);
}

TEST_F(DrawTest, IncomingImageLiesOnTopAndEmptySlotsAreNeverDrawn) {
	useScreen(1920, 1080);
	load(app.currentImage, "old.png", 16, 9, 255, 0, 0);
	load(app.nextImage, "new.png", 9, 16, 0, 255, 0);
	app.isShowing = true;
	app.isFading = true;

	// Fading in: the old picture at 0, the new one over black at its rising opacity.
	app.currentAlpha = 0;
	app.nextAlpha = 255;
	drawFrame();
	expectColorAt({{960, 540}}, 0, 255, 0);
	expectColorAt({{100, 540}}, 0, 0, 0);

	// Fading out: the new picture at 0 leaves the old one as it is.
	app.currentAlpha = 255;
	app.nextAlpha = 0;
	drawFrame();
	expectColorAt({{960, 540}, {100, 540}}, 255, 0, 0);

	// Flags without pictures draw nothing, whatever the opacities.
	app.currentImage.clear();
	app.nextImage.clear();
	app.nextAlpha = 255;
	drawFrame();
	expectColorAt({{960, 540}, {100, 540}, {0, 0}}, 0, 0, 0);

	// A picture whose flag is clear is not drawn either.
	load(app.currentImage, "old.png", 16, 9, 255, 0, 0);
	app.isShowing = false;
	app.isFading = false;
	drawFrame();
	expectColorAt({{960, 540}}, 0, 0, 0);
}

TEST_F(DrawTest, ASlotAtOpacityZeroIsSkippedWithoutChangingAPixel) {
	// Each frame the hook draws, against the same frame with the invisible slot's quad drawn
	// after all, below the visible one (fading in) or above it (fading out).
	useScreen(1920, 1080);
	load(app.currentImage, "old.png", 16, 9, 255, 0, 0);
	ASSERT_TRUE(writeTransparentPng(folder / "new.png", 9, 16, 40, 200, 90, 180));
	ASSERT_TRUE(app.nextImage.load(folder / "new.png"));
	app.isShowing = true;
	app.isFading = true;
	const ofRectangle oldRect = fitRect(16, 9, 0, 0, 1920, 1080);
	const ofRectangle newRect = fitRect(9, 16, 0, 0, 1920, 1080);
	const float hidden[] = {0.f, 0.9f};
	const float shown[] = {0.f, 1.f, 77.5f, 128.f, 254.9f, 255.f};
	for (const bool fadingIn : {true, false}) {
		for (const float zero : hidden) {
			for (const float alpha : shown) {
				SCOPED_TRACE(testing::Message() << (fadingIn ? "fading in" : "fading out") << ", hidden at " << zero
												<< ", shown at " << alpha);
				app.currentAlpha = fadingIn ? zero : alpha;
				app.nextAlpha = fadingIn ? alpha : zero;
				drawFrame();
				const std::vector<unsigned char> skipped = readFrame(1920, 1080);

				beginTestFrame(1920, 1080);
				if (fadingIn) {
					drawTransparentQuad(oldRect);
				}
				const int visible = static_cast<int>(alpha);
				ofSetColor(255, 255, 255, visible);
				(fadingIn ? app.nextImage : app.currentImage).draw(fadingIn ? newRect.x : oldRect.x,
					fadingIn ? newRect.y : oldRect.y, fadingIn ? newRect.width : oldRect.width,
					fadingIn ? newRect.height : oldRect.height);
				ofSetColor(255);
				if (!fadingIn) {
					drawTransparentQuad(newRect);
				}
				EXPECT_TRUE(readFrame(1920, 1080) == skipped);
			}
		}
	}
}

TEST_F(DrawTest, BlackShowsThroughTransparentParts) {
	useScreen(1920, 1080);
	const auto clear = folder / "clear.png";
	const auto half = folder / "half.png";
	ASSERT_TRUE(writeTransparentPng(clear, 16, 9, 255, 255, 255, 0));
	ASSERT_TRUE(writeTransparentPng(half, 16, 9, 255, 255, 255, 128));
	app.isShowing = true;
	app.currentAlpha = 255;

	ASSERT_TRUE(app.currentImage.load(clear));
	drawFrame();
	expectColorAt({{960, 540}}, 0, 0, 0);

	ASSERT_TRUE(app.currentImage.load(half));
	drawFrame();
	const ofColor c = readPixel(960, 540);
	EXPECT_NEAR(c.r, 128, 1);
	EXPECT_EQ(c.r, c.g);
	EXPECT_EQ(c.g, c.b);
}
