#include "ofPixels.h"

#include <cstring>

ofPixels::ofPixels(int width, int height, int channels, unsigned char * data, Release release)
	: width(width)
	, height(height)
	, channels(channels)
	, data(data, std::move(release)) {}

ofPixels::ofPixels(const ofPixels & other) {
	*this = other;
}

ofPixels & ofPixels::operator=(const ofPixels & other) {
	if (this == &other) {
		return *this;
	}
	if (!other.isAllocated()) {
		clear();
		return *this;
	}
	const std::size_t size = other.getBytesPerRow() * static_cast<std::size_t>(other.height);
	// A buffer of the same shape is reused: touching fresh pages costs far more than the copy.
	const bool sameShape = isAllocated() && width == other.width && height == other.height && channels == other.channels;
	if (!sameShape) {
		clear();
		data = std::unique_ptr<unsigned char[], Release>(new unsigned char[size], [](unsigned char * bytes) { delete[] bytes; });
	}
	std::memcpy(data.get(), other.data.get(), size);
	width = other.width;
	height = other.height;
	channels = other.channels;
	return *this;
}

std::size_t ofPixels::bytesPerRow(int width, int channels) {
	const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
	return (rowBytes + 3) / 4 * 4;
}

void ofPixels::clear() {
	data.reset();
	width = 0;
	height = 0;
	channels = 0;
}
