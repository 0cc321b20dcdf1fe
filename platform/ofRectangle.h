#pragma once
// An axis-aligned rectangle placed by its top-left corner, in window pixels.

struct ofRectangle {
	float x = 0;
	float y = 0;
	float width = 0;
	float height = 0;
};
