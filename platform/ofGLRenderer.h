#pragma once
// The fixed-function OpenGL renderer: the drawing state every frame relies on, the colours,
// the one textured rectangle the program draws, and the main loop's frames, which are left
// out when they would repeat the picture on screen.

#include "ofColor.h"
#include "ofFrameRecord.h"

#include <memory>
#include <vector>

class ofGLRenderer {
public:
	// Blending in alpha mode, texture colour modulated by the draw colour, no depth test. The
	// next frame is drawn: whatever was on screen came from other state.
	void setupDefaults();
	// Viewport over the whole window, clear of colour and depth with the background colour,
	// and the default screen view: origin top-left, y down, one unit one pixel at depth 0.
	void startRender(int width, int height);

	// A frame of the main loop. From beginFrame on, the window's size, the background colour and
	// each draw are recorded instead of drawn; endFrame then draws the frame whole (startRender,
	// then the draws) unless it would put exactly the pixels on screen that the last drawn frame
	// put there. True when it drew: only then is there a frame to swap.
	void beginFrame(int width, int height);
	bool endFrame();
	// The window system lost or may lose what the window shows: the next count frames are drawn
	// whatever they repeat.
	void redrawFrames(int count);
	// Off only in tests, which compare what reaches the screen with and without it.
	bool skipRepeatedFrames = true;

	void setBackgroundColor(const ofColor & color) { background = color; }
	const ofColor & getBackgroundColor() const { return background; }
	void setColor(const ofColor & color) { drawColor = color; }
	const ofColor & getColor() const { return drawColor; }

	// Draws a texture into draw.rect with the draw colour (draw.color is set here). Within a
	// frame the draw is recorded, and owner, the texture's holder, is kept until the frame is
	// drawn, so that the texture stays as it was drawn: a load meanwhile takes another texture.
	void drawTexture(ofTextureDraw draw, std::shared_ptr<const void> owner);

private:
	void drawNow(const ofTextureDraw & draw) const;

	ofColor background{0, 0, 0, 255};
	ofColor drawColor;

	bool recording = false;
	ofFrameRecord frame;
	std::vector<std::shared_ptr<const void>> heldTextures;
	ofFrameRecord shown;
	int framesToDraw = 1;
};

ofGLRenderer & ofGetGLRenderer();

// Stores the colour the window is cleared with at the start of each frame; clears nothing.
void ofSetBackgroundColor(int brightness, int alpha = 255);
void ofSetColor(int r, int g, int b, int a = 255);
void ofSetColor(int gray);
