#include "ofImageLimits.h"

#include <algorithm>

namespace {

// FreeImage reads from memory with a 32-bit length.
constexpr std::uint64_t maxFileBytes = 0x7FFFFFFF;

} // namespace

bool ofImageSizeFits(std::uint64_t width, std::uint64_t height, int maxSide) {
	const std::uint64_t side = static_cast<std::uint64_t>(std::max(maxSide, 0));
	return width > 0 && height > 0 && width <= side && height <= side && width * height <= ofMaxImagePixels;
}

bool ofImageIsDecodable(const ofImageHeader & header, int maxSide) {
	return ofImageSizeFits(header.width, header.height, maxSide)
		&& header.bytesPerPixel <= ofMaxImageBytes / (header.width * header.height) && header.convertible;
}

std::uint64_t ofMaxImageFileBytes(const ofImageHeader & header) {
	const std::uint64_t metadataBytes = 64 * 1024 * 1024;
	const std::uint64_t pixelBytes = header.width * header.height * std::max<std::uint64_t>(header.bytesPerPixel, 4);
	return std::min(2 * pixelBytes + metadataBytes, maxFileBytes);
}
