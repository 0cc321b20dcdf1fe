/*
 * Equality used by endFrame to skip drawing a frame identical to the one last shown.
 */
#include "ofFrameRecord.h"

bool operator==(const ofTextureDraw & x, const ofTextureDraw & y) {
	return x.textureId == y.textureId && x.content == y.content && x.rect.x == y.rect.x && x.rect.y == y.rect.y
		&& x.rect.width == y.rect.width && x.rect.height == y.rect.height && x.vTop == y.vTop
		&& x.vBottom == y.vBottom && x.color == y.color;
}

bool operator==(const ofFrameRecord & x, const ofFrameRecord & y) {
	// Draws must match in count and in order, since vector equality compares element by element.
	return x.width == y.width && x.height == y.height && x.background == y.background && x.draws == y.draws;
}
