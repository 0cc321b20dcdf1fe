#pragma once
// Decoded pixels of 8-bit channels in the decoder's own layout, so the texture takes them as they are.

#include <cstddef>
#include <functional>
#include <memory>

// Rows run bottom-up and each row is padded to a multiple of 4 bytes. Channels are grey (1),
// blue-green-red (3) or blue-green-red-alpha (4). Nothing changes the pixels once made, so
// copies share them: a copy costs no memory and cannot fail.
class ofPixels {
public:
	using Release = std::function<void(unsigned char *)>;

	ofPixels() = default;
	// Takes over a buffer in the layout above; release frees it once no copy holds it. Throws
	// std::bad_alloc, after releasing the buffer, when there is no memory to track it.
	ofPixels(int width, int height, int channels, unsigned char * data, Release release);

	bool isAllocated() const { return data != nullptr; }
	int getWidth() const { return width; }
	int getHeight() const { return height; }
	int getNumChannels() const { return channels; }
	std::size_t getBytesPerRow() const { return bytesPerRow(width, channels); }
	const unsigned char * getData() const { return data.get(); }

	// Lets go of the pixels; the buffer is freed when no other copy holds it.
	void clear();

	static std::size_t bytesPerRow(int width, int channels);

private:
	int width = 0;
	int height = 0;
	int channels = 0;
	std::shared_ptr<const unsigned char> data;
};
