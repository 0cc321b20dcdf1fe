#pragma once
// How decoded pixels are kept in a texture and sent to it: four-byte texels in the order the
// decoder gives them, which the GL copies as they are instead of converting texel by texel.

class ofPixels;

// The GL internal format of a texture for pixels with the given number of channels.
int ofTextureStorageFormat(int channels);

// Makes the bound texture's storage for pixels of this size and channel count, undefined.
void ofAllocateTextureStorage(int width, int height, int channels);

// Sends the pixels into the bound texture, whose storage was made for their size and channels.
// False when there is no memory for the conversion; GL errors are left for the caller to read.
bool ofUploadPixels(const ofPixels & pixels);
