#pragma once
// Puts a BMP's bytes, in memory, into the form FreeImage reads before it decodes them. Debian's
// FreeImage refuses the info headers that extend the 40-byte one (V2 to V5; ImageMagick writes
// V5 by default), and an RLE8 picture that ends its last row with an end of line before the end
// of bitmap, as ImageMagick's and FreeImage's own encoders do.

#include <vector>

// A longer info header becomes the 40-byte one followed by its colour masks; the palette moves
// up behind it and the pixels stay where the file header says they are, so the file keeps its
// length. A 32-bit picture whose header gives no alpha mask is made opaque, since FreeImage
// reads the fourth byte as alpha. Files other than BMP are left as they are. False for a BMP
// that would come out wrong: colour masks FreeImage does not honour, pixels inside the header.
bool ofRewriteBmpForDecoder(std::vector<unsigned char> & bytes);
