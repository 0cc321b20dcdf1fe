/*
 * Fills a FreeImage bitmap pixel by pixel with a red gradient across, a green gradient down and an
 * XOR pattern in blue. It can stamp a solid square of one colour around the centre, then saves the
 * bitmap and frees it whether or not the save succeeded.
 */
#include "BenchPictures.h"

#include <algorithm>
#include <cstdlib>

bool writeBenchPicture(const std::filesystem::path & path, int width, int height, FREE_IMAGE_FORMAT format, int flags,
	bool alpha, std::optional<BenchColor> centre) {
	const int channels = alpha ? 4 : 3;
	FIBITMAP * bitmap = FreeImage_Allocate(width, height, channels * 8);
	if (!bitmap) {
		return false;
	}
	// Half the side of the centre square: at least 8, otherwise a sixteenth of the shorter side.
	// For 1920 x 1080 it is 135, so the square covers x 826–1094 and y 406–674.
	const int block = std::max(8, std::min(width, height) / 8);
	for (int y = 0; y < height; ++y) {
		BYTE * row = FreeImage_GetScanLine(bitmap, y);
		for (int x = 0; x < width; ++x) {
			BYTE * pixel = row + channels * x;
			const bool inCentre = centre && std::abs(x - width / 2) < block && std::abs(y - height / 2) < block;
			pixel[FI_RGBA_RED] = inCentre ? centre->r : static_cast<BYTE>(x * 255 / width);
			pixel[FI_RGBA_GREEN] = inCentre ? centre->g : static_cast<BYTE>(y * 255 / height);
			pixel[FI_RGBA_BLUE] = inCentre ? centre->b : static_cast<BYTE>((x ^ y) & 0xFF);
			if (alpha) {
				// Opacity cycles from 255 down to 128 along the diagonals.
				pixel[FI_RGBA_ALPHA] = static_cast<BYTE>(255 - ((x + y) & 0x7F));
			}
		}
	}
	const bool saved = FreeImage_Save(format, bitmap, path.c_str(), flags);
	FreeImage_Unload(bitmap);
	return saved;
}
