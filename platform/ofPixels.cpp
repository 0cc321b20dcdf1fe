/*
 * Computes the padded row size and drops a pixel buffer.
 */
#include "ofPixels.h"

ofPixels::ofPixels(int width, int height, int channels, unsigned char * data, Release release)
	: width(width)
	, height(height)
	, channels(channels)
	, data(data, std::move(release)) {}

std::size_t ofPixels::bytesPerRow(int width, int channels) {
	const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
	// Rounds up to a multiple of 4: width 5 with 3 channels gives 15 bytes, stored as 16.
	return (rowBytes + 3) / 4 * 4;
}

void ofPixels::clear() {
	data.reset();
	width = 0;
	height = 0;
	channels = 0;
}
