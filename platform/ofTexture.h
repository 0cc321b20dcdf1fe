#pragma once
// A GL texture made from decoded pixels, drawn upright as one textured rectangle.

#include <memory>

class ofPixels;

// Copies share one GL texture, which is never refilled while shared: a copy costs nothing and
// cannot fail. The texture the last copy lets go of is kept as the spare, so that the next
// load of a picture of that size refills it instead of making a new one, which costs far more.
class ofTexture {
public:
	// Fills the texture with the pixels: refills it when this copy holds it alone and size and
	// storage match, else refills the spare when it matches, else makes one anew. False when the
	// GL refuses or memory runs out (this copy then holds no texture); never throws.
	bool loadData(const ofPixels & pixels);

	// The whole texture into (x, y, w, h) with the draw colour.
	void draw(float x, float y, float w, float h) const;

	// Lets go of the texture; the last copy to let go keeps it as the spare.
	void clear();

	// The largest width or height the current context takes, asked of it once.
	static int getMaxSize();

	// Deletes the spare; called while the context is current, before it goes.
	static void releaseSpare();

	// The GL texture with its size and storage format.
	struct Storage;

private:
	std::shared_ptr<Storage> storage;
};
