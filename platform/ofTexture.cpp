#include "ofTexture.h"

#include "ofGLRenderer.h"
#include "ofPixels.h"

#include <GL/glew.h>

namespace {

// The pixels come blue first, as the decoder keeps them on little-endian machines.
GLenum pixelFormat(int channels) {
	switch (channels) {
	case 1: return GL_LUMINANCE;
	case 3: return GL_BGR;
	default: return GL_BGRA;
	}
}

GLint internalFormat(int channels) {
	switch (channels) {
	case 1: return GL_LUMINANCE8;
	case 3: return GL_RGB8;
	default: return GL_RGBA8;
	}
}

void discardGLErrors() {
	while (glGetError() != GL_NO_ERROR) {
	}
}

} // namespace

ofTexture::~ofTexture() {
	clear();
}

bool ofTexture::loadData(const ofPixels & pixels) {
	const GLenum format = pixelFormat(pixels.getNumChannels());
	const bool sameShape = id != 0 && width == pixels.getWidth() && height == pixels.getHeight()
		&& channels == pixels.getNumChannels();
	discardGLErrors();
	if (id == 0) {
		glGenTextures(1, &id);
	}
	glBindTexture(GL_TEXTURE_2D, id);

	// Rows are padded to 4 bytes, which is exactly the GL's 4-byte unpack alignment.
	glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
	glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
	glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
	glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
	if (sameShape) {
		glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels.getData());
	} else {
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
		glTexImage2D(GL_TEXTURE_2D, 0, internalFormat(pixels.getNumChannels()), pixels.getWidth(), pixels.getHeight(),
			0, format, GL_UNSIGNED_BYTE, pixels.getData());
	}
	glPopClientAttrib();
	glBindTexture(GL_TEXTURE_2D, 0);

	if (glGetError() != GL_NO_ERROR) {
		clear();
		return false;
	}
	width = pixels.getWidth();
	height = pixels.getHeight();
	channels = pixels.getNumChannels();
	return true;
}

void ofTexture::draw(float x, float y, float w, float h) const {
	if (id == 0) {
		return;
	}
	// The first row in memory is the picture's bottom row, so the top edge takes v = 1.
	ofGetGLRenderer().drawTexture(id, x, y, w, h, 1.f, 0.f);
}

void ofTexture::clear() {
	if (id != 0) {
		glDeleteTextures(1, &id);
	}
	id = 0;
	width = 0;
	height = 0;
	channels = 0;
}

int ofTexture::getMaxSize() {
	static GLint maxSize = 0;
	if (maxSize == 0) {
		glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
	}
	return maxSize;
}
