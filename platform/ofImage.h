#pragma once
// An image slot: decoded pixels of 8-bit channels in memory plus a texture to draw them.

#include "ofPixels.h"
#include "ofTexture.h"

#include <filesystem>

template <typename PixelType>
class ofImage_ {
public:
	ofImage_() = default;
	ofImage_(const ofImage_ & other) = default;
	// Both slots then hold the picture, each unaffected by later loads into the other.
	ofImage_ & operator=(const ofImage_ & other);

	// Decodes the file and uploads its texture. On failure logs the "ofImage" error line,
	// empties the slot (even if it held a picture) and returns false.
	bool load(const std::filesystem::path & path);

	bool isAllocated() const;
	float getWidth() const;
	float getHeight() const;

	// The whole picture, upright, stretched into (x, y, w, h), coloured by the draw colour.
	void draw(float x, float y, float w, float h) const;

	// Releases pixels and texture; width and height become 0.
	void clear();

private:
	ofPixels pixels;
	ofTexture texture;
};

using ofImage = ofImage_<unsigned char>;
