#include "ofTextureUpload.h"

#include "ofPixels.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the decoder's blue-first layout is that of little-endian machines");

// Blue-green-red-alpha bytes, read as one little-endian word with blue lowest. Kept this way,
// colour textures are filled by a plain copy; blue-green-red or a red-first order would be
// converted texel by texel, several times slower in software GL.
constexpr GLenum colorFormat = GL_BGRA;
constexpr GLenum colorType = GL_UNSIGNED_INT_8_8_8_8_REV;

// Rows of three-byte pixels are widened in strips this large, so the strip stays in cache
// between widening and upload.
constexpr std::size_t stripBytes = 3 << 19;

// Blue-green-red pixels of `rows` rows to blue-green-red-alpha with full alpha, four at a time
// through three word loads.
void widenRows(const unsigned char * source, std::size_t sourcePitch, int width, int rows, std::uint32_t * target) {
	constexpr std::uint32_t opaque = 0xFF000000u;
	for (int y = 0; y < rows; ++y) {
		const unsigned char * in = source + static_cast<std::size_t>(y) * sourcePitch;
		std::uint32_t * out = target + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
		int x = 0;
		for (; x + 4 <= width; x += 4, in += 12) {
			std::uint32_t a, b, c;
			std::memcpy(&a, in, 4);
			std::memcpy(&b, in + 4, 4);
			std::memcpy(&c, in + 8, 4);
			out[x] = a | opaque;
			out[x + 1] = (a >> 24) | (b << 8) | opaque;
			out[x + 2] = (b >> 16) | (c << 16) | opaque;
			out[x + 3] = (c >> 8) | opaque;
		}
		for (; x < width; ++x, in += 3) {
			out[x] = std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 | opaque;
		}
	}
}

bool uploadWidened(const ofPixels & pixels) {
	const int width = pixels.getWidth();
	const int height = pixels.getHeight();
	const std::size_t targetPitch = static_cast<std::size_t>(width) * 4;
	const int stripRows = static_cast<int>(std::clamp<std::size_t>(stripBytes / targetPitch, 1, static_cast<std::size_t>(height)));
	std::unique_ptr<std::uint32_t[]> strip(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(stripRows) * width]);
	if (!strip) {
		return false;
	}
	for (int y = 0; y < height; y += stripRows) {
		const int rows = std::min(stripRows, height - y);
		widenRows(pixels.getData() + static_cast<std::size_t>(y) * pixels.getBytesPerRow(), pixels.getBytesPerRow(), width,
			rows, strip.get());
		glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, rows, colorFormat, colorType, strip.get());
	}
	return true;
}

} // namespace

int ofTextureStorageFormat(int channels) {
	// Unsized RGBA: the GL then keeps the texels in the order they come in.
	return channels == 1 ? GL_LUMINANCE8 : GL_RGBA;
}

void ofAllocateTextureStorage(int width, int height, int channels) {
	const bool grey = channels == 1;
	glTexImage2D(GL_TEXTURE_2D, 0, ofTextureStorageFormat(channels), width, height, 0, grey ? GL_LUMINANCE : colorFormat,
		grey ? GL_UNSIGNED_BYTE : colorType, nullptr);
}

bool ofUploadPixels(const ofPixels & pixels) {
	// Rows are padded to 4 bytes, which is exactly the GL's 4-byte unpack alignment.
	glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
	glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
	glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
	glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
	bool uploaded = true;
	switch (pixels.getNumChannels()) {
	case 1:
		glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixels.getWidth(), pixels.getHeight(), GL_LUMINANCE, GL_UNSIGNED_BYTE,
			pixels.getData());
		break;
	case 3: uploaded = uploadWidened(pixels); break;
	default:
		glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixels.getWidth(), pixels.getHeight(), colorFormat, colorType,
			pixels.getData());
		break;
	}
	glPopClientAttrib();
	return uploaded;
}
