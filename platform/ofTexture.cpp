#include "ofTexture.h"

#include "ofGLRenderer.h"
#include "ofPixels.h"
#include "ofTextureUpload.h"

#include <GL/glew.h>

#include <cstdint>
#include <new>
#include <utility>

struct ofTexture::Storage {
	GLuint id = 0;
	int width = 0;
	int height = 0;
	GLint format = 0;
	// False once an upload failed: such a texture is deleted, never kept as the spare.
	bool reusable = true;
	// The number of the picture in it, new with each upload.
	uint64_t content = 0;

	bool fits(int otherWidth, int otherHeight, GLint otherFormat) const {
		return width == otherWidth && height == otherHeight && format == otherFormat;
	}
};

namespace {

using Storage = ofTexture::Storage;

// The texture the last copy let go of; id 0 when there is none. Plain data, so that nothing
// reaches for the GL at exit.
Storage spare;

// Counts the pictures sent to textures, so that a frame drawing a texture refilled under the same
// GL name is not taken for a repeat of the last.
uint64_t uploads = 0;

void deleteTexture(Storage & texture) {
	if (texture.id != 0) {
		glDeleteTextures(1, &texture.id);
	}
	texture = Storage();
}

// Called when the last copy lets go: the texture replaces the spare.
void retire(Storage * texture) {
	deleteTexture(spare);
	if (texture->reusable) {
		spare = *texture;
	} else {
		deleteTexture(*texture);
	}
	delete texture;
}

void discardGLErrors() {
	while (glGetError() != GL_NO_ERROR) {
	}
}

} // namespace

bool ofTexture::loadData(const ofPixels & pixels) {
	const int width = pixels.getWidth();
	const int height = pixels.getHeight();
	const GLint format = ofTextureStorageFormat(pixels.getNumChannels());
	discardGLErrors();
	if (!storage || storage.use_count() != 1 || !storage->fits(width, height, format)) {
		// A shared texture stays with its other copies; one held alone becomes the spare, and
		// goes unless the spare is taken out first because it fits.
		Storage reused;
		if (spare.fits(width, height, format)) {
			std::swap(reused, spare);
		}
		storage.reset();
		deleteTexture(spare);
		if (reused.id == 0) {
			reused = Storage{0, width, height, format, true};
			glGenTextures(1, &reused.id);
			glBindTexture(GL_TEXTURE_2D, reused.id);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
			ofAllocateTextureStorage(width, height, pixels.getNumChannels());
		}
		// Without memory to track it, the texture goes back to being the spare.
		Storage * tracked = new (std::nothrow) Storage(reused);
		if (!tracked) {
			spare = reused;
			return false;
		}
		try {
			storage = std::shared_ptr<Storage>(tracked, retire);
		} catch (const std::bad_alloc &) {
			return false;
		}
	}
	glBindTexture(GL_TEXTURE_2D, storage->id);
	storage->content = ++uploads;
	const bool uploaded = ofUploadPixels(pixels);
	glBindTexture(GL_TEXTURE_2D, 0);
	if (!uploaded || glGetError() != GL_NO_ERROR) {
		storage->reusable = false;
		storage.reset();
		return false;
	}
	return true;
}

void ofTexture::draw(float x, float y, float w, float h) const {
	if (!storage) {
		return;
	}
	// The first row in memory is the picture's bottom row, so the top edge takes v = 1.
	ofGetGLRenderer().drawTexture({storage->id, storage->content, {x, y, w, h}, 1.f, 0.f, {}}, storage);
}

void ofTexture::clear() {
	storage.reset();
}

int ofTexture::getMaxSize() {
	static GLint maxSize = 0;
	if (maxSize == 0) {
		glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
	}
	return maxSize;
}

void ofTexture::releaseSpare() {
	deleteTexture(spare);
}
