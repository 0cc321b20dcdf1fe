// The caps on a declared picture (texture side, pixels, bytes of its samples) and the file lengths
// it may come in: no longer than twice the widest picture and metadata, no shorter than its data
// coded at its coding's best.
#include "ImageFixtures.h"
#include "TempFolder.h"
#include "ofImageDecoder.h"
#include "ofImageLimits.h"

#include <gtest/gtest.h>

#include <limits>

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

ofImageHeader coded(ofImageCoding coding, std::uint64_t codedUnits) {
	ofImageHeader header;
	header.coding = coding;
	header.codedUnits = codedUnits;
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
	// Never more than 2 GiB, which no picture within the byte cap needs.
	EXPECT_EQ(ofMaxImageFileBytes(declared(16384, 8000, 8)), 0x7FFFFFFFu);
}

TEST(ImageLimits, ShortestFileIsTheDataAtItsCodingsBestRoundedUp) {
	struct Case {
		const char * name;
		ofImageHeader header;
		std::uint64_t minBytes;
	};
	const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
	const Case cases[] = {
		{"arithmetic JPEG, fax and the like", coded(ofImageCoding::Unbounded, 1000000000), 0},
		{"uncompressed", coded(ofImageCoding::Uncompressed, 198), 198},
		{"8000x8000 RGB deflated", coded(ofImageCoding::Deflate, 192000000), 186047},
		{"8000x8000 GIF", coded(ofImageCoding::Lzw, 64000000), 23438},
		{"two whole LZW tables", coded(ofImageCoding::Lzw, 8192), 3},
		{"PackBits, a byte past one run", coded(ofImageCoding::PackBits, 129), 3},
		{"8000x8000 RLE8", coded(ofImageCoding::Rle, 64000000), 501961},
		{"6000x4000 JPEG 4:2:0", coded(ofImageCoding::HuffmanJpeg, 562500), 70313},
		{"no overflow", coded(ofImageCoding::Lzw, most), most / 8192 * 3 + 3},
	};
	for (const Case & c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(ofMinImageFileBytes(c.header), c.minBytes);
	}
}

TEST(ImageLimits, FileLengthFitsFromTheShortestToTheLongest) {
	ofImageHeader header = declared(1000, 1000, 3);
	header.coding = ofImageCoding::Deflate;
	header.codedUnits = 3000000;
	const std::uint64_t shortest = ofMinImageFileBytes(header);
	const std::uint64_t longest = ofMaxImageFileBytes(header);
	EXPECT_FALSE(ofImageFileLengthFits(header, shortest - 1));
	EXPECT_TRUE(ofImageFileLengthFits(header, shortest));
	EXPECT_TRUE(ofImageFileLengthFits(header, longest));
	EXPECT_FALSE(ofImageFileLengthFits(header, longest + 1));
}

TEST(ImageLimits, TinyFilesDeclaringHugePicturesAreTooShortThoughWithinTheCaps) {
	TempFolder folder;
	const auto check = [](const NamedFile & file) {
		ASSERT_FALSE(file.bytes.empty());
		ofImageHeader header;
		const ofImageFormat format = file.bytes[0] == 'G' ? ofImageFormat::GIF : ofImageFormat::BMP;
		ASSERT_TRUE(ofReadImageHeader(format, file.bytes, header));
		EXPECT_TRUE(ofImageIsDecodable(header, maxSide));
		EXPECT_GE(header.width * header.height, 196000000u);
		EXPECT_LE(file.bytes.size(), 60u * 1024u);
		EXPECT_LT(file.bytes.size(), ofMinImageFileBytes(header));
		EXPECT_FALSE(ofImageFileLengthFits(header, file.bytes.size()));
	};
	for (const NamedFile & file : tinyFilesDeclaringHugePictures(folder / "scratch")) {
		SCOPED_TRACE(file.name);
		check(file);
	}
}

namespace {

// Coded about as tightly as its format allows (the PNG within 2% of deflate's best), the
// picture is short for its size yet holds every pixel. Decoded without a texture, which adds
// nothing to the length check but time. Each format is a test of its own: together they took
// most of a minute in a sanitizer build on a busy machine. Only the PNG needs its 64
// megapixels to come that close; the BMP's run codes come as close at its width with fewer
// rows, and the GIF's codes stay about twice their bound at any size.
void expectLargeFlatPictureLoads(const char * name, int width, int height, FixtureColor colour, ImageFileFormat format) {
	TempFolder folder;
	const std::filesystem::path path = folder / name;
	ASSERT_TRUE(writeFlatImage(path, width, height, colour, format));
	ofPixels pixels;
	ASSERT_TRUE(ofDecodeImage(path, maxSide, pixels));
	EXPECT_EQ(pixels.getWidth(), width);
	EXPECT_EQ(pixels.getHeight(), height);
	const unsigned char * middle = pixels.getData() + pixels.getBytesPerRow() * static_cast<std::size_t>(height / 2)
		+ static_cast<std::size_t>(pixels.getNumChannels() * width / 2);
	EXPECT_EQ(middle[0], colour.b);
	EXPECT_EQ(middle[1], colour.g);
	EXPECT_EQ(middle[2], colour.r);
}

const FixtureColor flatGreen{90, 160, 30, 255};

} // namespace

TEST(ImageLimits, LargeFlatPngAtTheEncodersDefaultsIsNotTooShort) {
	expectLargeFlatPictureLoads("flat.png", 8000, 8000, flatGreen, ImageFileFormat::PNG);
}

TEST(ImageLimits, LargeFlatGifAtTheEncodersDefaultsIsNotTooShort) {
	expectLargeFlatPictureLoads("flat.gif", 4000, 4000, flatGreen, ImageFileFormat::GIF);
}

TEST(ImageLimits, LargeWhiteJpegAtTheEncodersDefaultsIsNotTooShort) {
	expectLargeFlatPictureLoads("white.jpg", 6000, 4000, {255, 255, 255, 255}, ImageFileFormat::JPEG);
}

TEST(ImageLimits, LargeFlatRle8BmpIsNotTooShort) {
	expectLargeFlatPictureLoads("flat-rle8.bmp", 8000, 2000, flatGreen, ImageFileFormat::BMP);
}
