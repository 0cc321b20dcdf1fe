#pragma once
// The fixed-function OpenGL renderer: the drawing state every frame relies on, the colours,
// and the one textured rectangle the program draws.

struct ofColor {
	int r = 255;
	int g = 255;
	int b = 255;
	int a = 255;
};

class ofGLRenderer {
public:
	// Blending in alpha mode, texture colour modulated by the draw colour, no depth test.
	void setupDefaults();
	// Viewport over the whole window, clear of colour and depth with the background colour,
	// and the default screen view: origin top-left, y down, one unit one pixel at depth 0.
	void startRender(int width, int height);

	void setBackgroundColor(const ofColor & color) { background = color; }
	const ofColor & getBackgroundColor() const { return background; }
	void setColor(const ofColor & color) { drawColor = color; }
	const ofColor & getColor() const { return drawColor; }

	// Draws a 2D texture into (x, y, w, h) with the draw colour. vTop and vBottom are the
	// texture's v coordinates at the rectangle's top and bottom edge.
	void drawTexture(unsigned int textureId, float x, float y, float w, float h, float vTop, float vBottom) const;

private:
	ofColor background{0, 0, 0, 255};
	ofColor drawColor;
};

ofGLRenderer & ofGetGLRenderer();

// Stores the colour the window is cleared with at the start of each frame; clears nothing.
void ofSetBackgroundColor(int brightness, int alpha = 255);
void ofSetColor(int r, int g, int b, int a = 255);
void ofSetColor(int gray);
