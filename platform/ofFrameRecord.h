#pragma once
// What a frame puts on screen, recorded draw by draw: two frames with equal records draw
// exactly the same pixels. Blending and the texture mode are not in it: they are the renderer's
// fixed state, set up once for the context.

#include "ofColor.h"
#include "ofRectangle.h"

#include <cstdint>
#include <vector>

// One textured rectangle: the texture, the picture it holds, where it goes and in which colour.
struct ofTextureDraw {
	unsigned int textureId = 0;
	// Each picture sent to a texture has a number of its own: a texture refilled under the same
	// GL name draws another picture.
	uint64_t content = 0;
	ofRectangle rect;
	// The texture's v coordinates at the rectangle's top and bottom edge.
	float vTop = 0;
	float vBottom = 0;
	ofColor color;
};

bool operator==(const ofTextureDraw & x, const ofTextureDraw & y);

// The window's size, the colour it is cleared with, then the draws in their order.
struct ofFrameRecord {
	int width = 0;
	int height = 0;
	ofColor background;
	std::vector<ofTextureDraw> draws;
};

bool operator==(const ofFrameRecord & x, const ofFrameRecord & y);
