#include "ofImage.h"

#include "ofFilePath.h"
#include "ofImageDecodeProcess.h"
#include "ofLog.h"

#include <new>

namespace {

// Pixels a copy replaced, freed at the start of the next load instead: giving a picture's pages
// back to the system costs milliseconds that the frame of the copy cannot spare, while a load
// takes far longer anyway and needs the memory then. Held meanwhile, they take no more memory
// than the second copy of the picture that a deep copy kept.
ofPixels replacedPixels;

} // namespace

// Pixels and texture are shared, not copied: neither changes while shared, so the copy is as
// independent as a deep one, and it takes no memory, so it cannot fail.
template <typename PixelType>
ofImage_<PixelType> & ofImage_<PixelType>::operator=(const ofImage_ & other) {
	if (this == &other) {
		return *this;
	}
	if (pixels.isAllocated()) {
		replacedPixels = std::move(pixels);
	}
	pixels = other.pixels;
	texture = other.texture;
	return *this;
}

template <typename PixelType>
bool ofImage_<PixelType>::load(const std::filesystem::path & path) {
	// The old picture goes whatever the outcome; dropping it first halves the peak memory. The
	// texture stays, to be refilled by a picture of the same shape unless a copy shares it.
	replacedPixels.clear();
	pixels.clear();
	ofPixels decoded;
	bool loaded = false;
	try {
		loaded = ofDecodeImageApart(path, ofTexture::getMaxSize(), decoded) && texture.loadData(decoded);
	} catch (const std::bad_alloc &) {
		// A picture within the caps can still be more than this machine has to spare.
	}
	if (loaded) {
		pixels = std::move(decoded);
		return true;
	}
	// Memory is given back before the line is written, which may need some.
	decoded.clear();
	clear();
	ofLogError("ofImage") << "loadImage(): couldn't load image from \"" << ofQuotedPath(path.string()) << "\"";
	return false;
}

template <typename PixelType>
bool ofImage_<PixelType>::isAllocated() const {
	return pixels.isAllocated();
}

template <typename PixelType>
float ofImage_<PixelType>::getWidth() const {
	return static_cast<float>(pixels.getWidth());
}

template <typename PixelType>
float ofImage_<PixelType>::getHeight() const {
	return static_cast<float>(pixels.getHeight());
}

template <typename PixelType>
void ofImage_<PixelType>::draw(float x, float y, float w, float h) const {
	texture.draw(x, y, w, h);
}

template <typename PixelType>
void ofImage_<PixelType>::clear() {
	pixels.clear();
	texture.clear();
}

template class ofImage_<unsigned char>;
