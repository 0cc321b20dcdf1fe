#pragma once
// A GL texture made from decoded pixels, drawn upright as one textured rectangle.

class ofPixels;

class ofTexture {
public:
	ofTexture() = default;
	~ofTexture();
	ofTexture(const ofTexture &) = delete;
	ofTexture & operator=(const ofTexture &) = delete;

	// Fills the texture with the pixels: refills it when size and channels match, else makes it
	// anew. False when the GL refuses (the texture is then released).
	bool loadData(const ofPixels & pixels);

	// The whole texture into (x, y, w, h) with the draw colour.
	void draw(float x, float y, float w, float h) const;

	void clear();

	// The largest width or height the current context takes, asked of it once.
	static int getMaxSize();

private:
	unsigned int id = 0;
	int width = 0;
	int height = 0;
	int channels = 0;
};
