// The fitted rectangle: scaled to fit without cropping or distortion, centred, exact to the float.
#include "ofApp.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
	float iw, ih;
	ofRectangle expected;
};

} // namespace

TEST(FitRect, FitsAndCentresInA1920x1080Window) {
	const FitCase cases[] = {
		{2560, 1440, {0, 0, 1920, 1080}}, // same aspect: fills the window
		{3840, 1080, {0, 270, 1920, 540}}, // wider: bands above and below
		{3024, 4032, {555, 0, 810, 1080}}, // taller: bands left and right
		{640, 480, {240, 0, 1440, 1080}}, // enlarged
		{1, 1, {420, 0, 1080, 1080}},
		{1080, 1920, {656.25f, 0, 607.5f, 1080}}, // not rounded to whole pixels
		{1920, 1080, {0, 0, 1920, 1080}},
	};
	for (const FitCase & c : cases) {
		const ofRectangle r = fitRect(c.iw, c.ih, 0, 0, 1920, 1080);
		SCOPED_TRACE(testing::Message() << c.iw << "x" << c.ih);
		EXPECT_EQ(r.x, c.expected.x);
		EXPECT_EQ(r.y, c.expected.y);
		EXPECT_EQ(r.width, c.expected.width);
		EXPECT_EQ(r.height, c.expected.height);
	}
}

TEST(FitRect, OffsetRectangleAndZeroSize) {
	const ofRectangle offset = fitRect(100, 50, 10, 20, 200, 200);
	EXPECT_EQ(offset.x, 10.f);
	EXPECT_EQ(offset.y, 70.f);
	EXPECT_EQ(offset.width, 200.f);
	EXPECT_EQ(offset.height, 100.f);

	// A rectangle without area gives a scale of 0: nothing shows and nothing fails.
	const ofRectangle empty = fitRect(640, 480, 0, 0, 0, 1080);
	EXPECT_EQ(empty.width, 0.f);
	EXPECT_EQ(empty.height, 0.f);
	EXPECT_EQ(empty.x, 0.f);
	EXPECT_EQ(empty.y, 540.f);
}
