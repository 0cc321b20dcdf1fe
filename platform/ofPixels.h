#pragma once
// Decoded pixels of 8-bit channels in the decoder's own layout, so the texture takes them as they are.

#include <cstddef>
#include <functional>
#include <memory>

// Rows run bottom-up and each row is padded to a multiple of 4 bytes. Channels are grey (1),
// blue-green-red (3) or blue-green-red-alpha (4).
class ofPixels {
public:
	using Release = std::function<void(unsigned char *)>;

	ofPixels() = default;
	// Takes over a buffer in the layout above; release frees it.
	ofPixels(int width, int height, int channels, unsigned char * data, Release release);
	ofPixels(const ofPixels & other);
	ofPixels & operator=(const ofPixels & other);
	ofPixels(ofPixels && other) noexcept = default;
	ofPixels & operator=(ofPixels && other) noexcept = default;

	bool isAllocated() const { return data != nullptr; }
	int getWidth() const { return width; }
	int getHeight() const { return height; }
	int getNumChannels() const { return channels; }
	std::size_t getBytesPerRow() const { return bytesPerRow(width, channels); }
	const unsigned char * getData() const { return data.get(); }

	void clear();

	static std::size_t bytesPerRow(int width, int channels);

private:
	int width = 0;
	int height = 0;
	int channels = 0;
	std::unique_ptr<unsigned char[], Release> data;
};
