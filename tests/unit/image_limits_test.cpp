// The caps on a declared picture: texture side, pixels, bytes of its samples, and the file length it may come in.
#include "ofImageLimits.h"

#include <gtest/gtest.h>

namespace {

constexpr int maxSide = 16384;

ofImageHeader declared(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel, bool convertible = true) {
	ofImageHeader header;
	header.width = width;
	header.height = height;
	header.bytesPerPixel = bytesPerPixel;
	header.convertible = convertible;
	return header;
}

} // namespace

TEST(ImageLimits, CameraPicturesPassAndWideSamplesAreCappedByTheirBytes) {
	struct Case {
		const char * name;
		ofImageHeader header;
		bool decodable;
	};
	const Case cases[] = {
		{"45 MP camera picture as 16-bit RGBA PNG", declared(8256, 5504, 8), true},
		{"151 MP medium format as 16-bit RGB TIFF", declared(14204, 10652, 6), true},
		{"200 MP in 8-bit RGBA", declared(16000, 12500, 4), true},
		{"200 MP in 8-bit RGB, one pixel more", declared(16000, 12501, 3), false},
		{"192 MP of 16-bit RGBA", declared(16000, 12000, 8), false},
		{"192 MP of float RGBA", declared(16000, 12000, 16), false},
		{"a small float colour picture", declared(64, 48, 12, false), false},
		{"a side beyond the texture", declared(maxSide + 1, 10, 1), false},
		{"no pixels", declared(0, 10, 1), false},
	};
	for (const Case & c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(ofImageIsDecodable(c.header, maxSide), c.decodable);
	}
}

TEST(ImageLimits, FileLengthBoundIsTwiceTheWidestPictureAndMetadata) {
	const std::uint64_t metadataBytes = 64u << 20;
	EXPECT_EQ(ofMaxImageFileBytes(declared(64, 48, 3)), 2u * 64u * 48u * 4u + metadataBytes);
	EXPECT_EQ(ofMaxImageFileBytes(declared(1000, 1000, 8)), 2u * 1000u * 1000u * 8u + metadataBytes);
	// FreeImage reads memory with a 32-bit length.
	EXPECT_EQ(ofMaxImageFileBytes(declared(16384, 8000, 8)), 0x7FFFFFFFu);
}
