// Copying an image slot: the copy shares the source's pixels and texture, yet keeps showing its
// picture whatever the source does next (a reload, a failed load, a clear).
#include "GLTestContext.h"
#include "ImageFixtures.h"
#include "LogRecorder.h"
#include "TempFolder.h"
#include "ofGLRenderer.h"
#include "ofImage.h"

#include <gtest/gtest.h>

namespace {

// The colour the slot draws in the middle of a rectangle drawn over the whole test window.
ofColor drawnColor(const ofImage & image) {
	beginTestFrame();
	ofSetColor(255);
	image.draw(0, 0, kGLTestWidth, kGLTestHeight);
	return readPixel(kGLTestWidth / 2, kGLTestHeight / 2);
}

void expectDraws(const ofImage & image, int r, int g, int b) {
	const ofColor drawn = drawnColor(image);
	EXPECT_EQ(drawn.r, r);
	EXPECT_EQ(drawn.g, g);
	EXPECT_EQ(drawn.b, b);
}

class ImageCopy : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(ensureGLContext());
		ASSERT_TRUE(writeSolidImage(folder / "red.png", 30, 20, 255, 0, 0, ImageFileFormat::PNG));
		ASSERT_TRUE(writeSolidImage(folder / "green.png", 30, 20, 0, 255, 0, ImageFileFormat::PNG));
		ASSERT_TRUE(writeSolidImage(folder / "blue.bmp", 17, 9, 0, 0, 255, ImageFileFormat::BMP));
	}

	TempFolder folder;
	LogRecorder log;
};

} // namespace

TEST_F(ImageCopy, CopyKeepsItsPictureWhenTheSourceIsReloadedOrFails) {
	ofImage current;
	ofImage next;
	ASSERT_TRUE(next.load(folder / "red.png"));
	current = next;
	EXPECT_TRUE(next.isAllocated());
	EXPECT_EQ(current.getWidth(), 30.f);
	EXPECT_EQ(current.getHeight(), 20.f);
	expectDraws(current, 255, 0, 0);

	ASSERT_TRUE(next.load(folder / "green.png"));
	expectDraws(next, 0, 255, 0);
	expectDraws(current, 255, 0, 0);

	EXPECT_FALSE(next.load(folder / "missing.png"));
	EXPECT_FALSE(next.isAllocated());
	expectDraws(current, 255, 0, 0);
	EXPECT_EQ(current.getWidth(), 30.f);
}

TEST_F(ImageCopy, LoadRightAfterACompletionLeavesTheShownPictureIntact) {
	// Colour, colour with alpha and grey pictures, each followed by one of the same size and
	// one of another: the load into the incoming slot refills the texture that the shown slot
	// gave up at the copy, or makes one, but never touches the shown one.
	ASSERT_TRUE(writeTransparentPng(folder / "yellow-alpha.png", 30, 20, 255, 255, 0, 255));
	ASSERT_TRUE(writeSolidImage(folder / "grey.png", 30, 20, 90, 90, 90, ImageFileFormat::PNG));
	ASSERT_TRUE(writeSolidImage(folder / "wide-green.png", 64, 8, 0, 255, 0, ImageFileFormat::PNG));
	struct Step {
		const char * file;
		bool loads;
		int r, g, b;
	};
	const Step steps[] = {{"red.png", true, 255, 0, 0}, {"green.png", true, 0, 255, 0},
		{"missing.png", false, 0, 0, 0}, {"yellow-alpha.png", true, 255, 255, 0}, {"wide-green.png", true, 0, 255, 0},
		{"grey.png", true, 90, 90, 90}, {"blue.bmp", true, 0, 0, 255}, {"missing.png", false, 0, 0, 0},
		{"red.png", true, 255, 0, 0}};
	ofImage current;
	ofImage next;
	ASSERT_TRUE(current.load(folder / "blue.bmp"));
	int shown[3] = {0, 0, 255};
	for (const Step & step : steps) {
		SCOPED_TRACE(step.file);
		expectDraws(current, shown[0], shown[1], shown[2]);
		EXPECT_EQ(next.load(folder / step.file), step.loads);
		expectDraws(current, shown[0], shown[1], shown[2]);
		if (!step.loads) {
			EXPECT_FALSE(next.isAllocated());
			continue;
		}
		expectDraws(next, step.r, step.g, step.b);
		// The completion: both slots hold the new picture.
		current = next;
		EXPECT_TRUE(next.isAllocated());
		expectDraws(current, step.r, step.g, step.b);
		shown[0] = step.r;
		shown[1] = step.g;
		shown[2] = step.b;
	}
}

TEST_F(ImageCopy, CopyOverAPictureOfTheSameOrAnotherSize) {
	ofImage source;
	ofImage destination;
	ASSERT_TRUE(destination.load(folder / "green.png"));
	ASSERT_TRUE(source.load(folder / "red.png"));
	destination = source;
	expectDraws(destination, 255, 0, 0);

	ASSERT_TRUE(source.load(folder / "blue.bmp"));
	destination = source;
	EXPECT_EQ(destination.getWidth(), 17.f);
	EXPECT_EQ(destination.getHeight(), 9.f);
	expectDraws(destination, 0, 0, 255);
	expectDraws(source, 0, 0, 255);
}

TEST_F(ImageCopy, SelfAssignmentChangesNothing) {
	ofImage image;
	ASSERT_TRUE(image.load(folder / "red.png"));
	ofImage & alias = image;
	image = alias;
	EXPECT_TRUE(image.isAllocated());
	EXPECT_EQ(image.getWidth(), 30.f);
	expectDraws(image, 255, 0, 0);
}

TEST_F(ImageCopy, CopyConstructionAndCopyOfAnEmptySlot) {
	ofImage source;
	ASSERT_TRUE(source.load(folder / "blue.bmp"));
	const ofImage constructed(source);
	source.clear();
	EXPECT_FALSE(source.isAllocated());
	expectDraws(constructed, 0, 0, 255);

	ofImage destination = constructed;
	destination = source;
	EXPECT_FALSE(destination.isAllocated());
	EXPECT_EQ(destination.getWidth(), 0.f);
	EXPECT_TRUE(log.lines().empty());
}
