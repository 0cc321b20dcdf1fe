// Window request defaults and the size setter.
#include "ofWindowSettings.h"

#include <gtest/gtest.h>

// A default-built ofGLWindowSettings asks for a 1024 by 768 window at the origin, with an OpenGL
// 2.1 context, and marks neither size nor position as set.
TEST(WindowSettings, DefaultsAndSizeSetter) {
	ofGLWindowSettings settings;
	EXPECT_EQ(settings.title, "");
	EXPECT_EQ(settings.windowMode, OF_WINDOW);
	EXPECT_EQ(settings.width, 1024);
	EXPECT_EQ(settings.height, 768);
	EXPECT_FALSE(settings.sizeSet);
	EXPECT_EQ(settings.position.x, 0.f);
	EXPECT_EQ(settings.position.y, 0.f);
	EXPECT_FALSE(settings.positionSet);
	EXPECT_EQ(settings.glVersionMajor, 2);
	EXPECT_EQ(settings.glVersionMinor, 1);

	// Besides storing both dimensions, setSize must turn sizeSet on; position fields are not
	// checked afterwards.
	settings.setSize(1920, 1080);
	EXPECT_EQ(settings.width, 1920);
	EXPECT_EQ(settings.height, 1080);
	EXPECT_TRUE(settings.sizeSet);
}
