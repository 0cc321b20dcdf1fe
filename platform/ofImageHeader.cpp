#include "ofImageHeader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

namespace {

// A header spread over more than these windows past the prefix is not one a camera writes.
constexpr std::uint64_t windowBytes = 64 * 1024;
constexpr int maxFetches = 64;

// Bounds-checked reads of little- and big-endian numbers at an offset.
class ByteReader {
public:
	explicit ByteReader(ofImageBytes & bytes) : bytes(bytes) {}

	bool has(std::uint64_t offset, std::uint64_t count) { return bytes.has(offset, count); }
	bool startsWith(std::uint64_t offset, const char * text) {
		const std::size_t length = std::strlen(text);
		if (!has(offset, length)) {
			return false;
		}
		for (std::size_t i = 0; i < length; ++i) {
			if (bytes.at(offset + i) != static_cast<unsigned char>(text[i])) {
				return false;
			}
		}
		return true;
	}
	std::uint32_t number(std::uint64_t offset, int count, bool bigEndian) {
		std::uint32_t value = 0;
		for (int i = 0; i < count; ++i) {
			const int index = bigEndian ? i : count - 1 - i;
			value = (value << 8) | bytes.at(offset + static_cast<std::uint64_t>(index));
		}
		return value;
	}
	unsigned char operator[](std::uint64_t offset) { return bytes.at(offset); }

private:
	ofImageBytes & bytes;
};

std::uint64_t bytesPerSample(std::uint64_t bits) {
	return (bits + 7) / 8;
}

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
	if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) {
		return std::numeric_limits<std::uint64_t>::max();
	}
	return a * b;
}

std::uint64_t ceilDivide(std::uint64_t a, std::uint64_t b) {
	return a / b + (a % b != 0);
}

// The bytes of a picture's samples, without row padding.
std::uint64_t sampleBytes(std::uint64_t width, std::uint64_t height, std::uint64_t bitsPerPixel) {
	return saturatingProduct(saturatingProduct(width, height), bitsPerPixel) / 8;
}

bool isJpegFrameMarker(unsigned char marker) {
	return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The next marker from offset on, found as libjpeg finds it: bytes before an 0xFF are skipped
// (some encoders and cameras leave stray bytes before a marker), then 0xFF fill bytes; an 0xFF
// followed by 0 is not a marker. Leaves offset past the marker.
bool nextJpegMarker(ByteReader & in, std::uint64_t & offset, unsigned char & marker) {
	for (;;) {
		while (in.has(offset, 1) && in[offset] != 0xFF) {
			++offset;
		}
		while (in.has(offset + 1, 1) && in[offset + 1] == 0xFF) {
			++offset;
		}
		if (!in.has(offset, 2)) {
			return false;
		}
		marker = in[offset + 1];
		offset += 2;
		if (marker != 0) {
			return true;
		}
	}
}

// The 8x8 blocks of every component, each component sized by its sampling factors against the
// largest ones. frame is the offset of the frame header's length field.
bool readJpegBlocks(ByteReader & in, std::uint64_t frame, std::uint64_t components, ofImageHeader & header) {
	const std::uint64_t componentBytes = 3;
	if (!in.has(frame + 8, components * componentBytes)) {
		return false;
	}
	std::uint64_t maxHorizontal = 0;
	std::uint64_t maxVertical = 0;
	for (std::uint64_t i = 0; i < components; ++i) {
		const unsigned char sampling = in[frame + 9 + i * componentBytes];
		maxHorizontal = std::max<std::uint64_t>(maxHorizontal, sampling >> 4);
		maxVertical = std::max<std::uint64_t>(maxVertical, sampling & 0x0F);
	}
	header.codedUnits = 0;
	for (std::uint64_t i = 0; i < components; ++i) {
		const unsigned char sampling = in[frame + 9 + i * componentBytes];
		const std::uint64_t horizontal = sampling >> 4;
		const std::uint64_t vertical = sampling & 0x0F;
		if (horizontal == 0 || vertical == 0) {
			return false;
		}
		const std::uint64_t width = ceilDivide(header.width * horizontal, maxHorizontal);
		const std::uint64_t height = ceilDivide(header.height * vertical, maxVertical);
		header.codedUnits += ceilDivide(width, 8) * ceilDivide(height, 8);
	}
	return true;
}

// Walks the markers up to the frame header, which holds the size every scan decodes into.
bool readJpeg(ByteReader & in, ofImageHeader & header) {
	if (!in.has(0, 2) || in[0] != 0xFF || in[1] != 0xD8) {
		return false;
	}
	std::uint64_t offset = 2;
	unsigned char marker = 0;
	while (nextJpegMarker(in, offset, marker)) {
		if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
			continue;
		}
		if (marker == 0xD9 || marker == 0xDA || !in.has(offset, 2)) {
			return false;
		}
		const std::uint32_t length = in.number(offset, 2, true);
		if (isJpegFrameMarker(marker)) {
			if (length < 8 || !in.has(offset, 8)) {
				return false;
			}
			header.height = in.number(offset + 3, 2, true);
			header.width = in.number(offset + 5, 2, true);
			const std::uint64_t components = in[offset + 7];
			header.bytesPerPixel = components * bytesPerSample(in[offset + 2]);
			const unsigned char baseline = 0xC0;
			const unsigned char progressive = 0xC2;
			header.coding = marker >= baseline && marker <= progressive ? ofImageCoding::HuffmanJpeg : ofImageCoding::Unbounded;
			return header.bytesPerPixel > 0 && readJpegBlocks(in, offset, components, header);
		}
		if (length < 2) {
			return false;
		}
		offset += length;
	}
	return false;
}

bool readPng(ByteReader & in, ofImageHeader & header) {
	if (!in.startsWith(0, "\x89PNG\r\n\x1a\n") || !in.startsWith(12, "IHDR") || !in.has(16, 10)) {
		return false;
	}
	header.width = in.number(16, 4, true);
	header.height = in.number(20, 4, true);
	// Grey with alpha comes out as RGBA, a palette as one index per pixel.
	const unsigned char bitDepth = in[24];
	const unsigned char colorType = in[25];
	static const std::uint64_t channelsByColorType[] = {1, 0, 3, 1, 4, 0, 4};
	static const std::uint64_t storedChannelsByColorType[] = {1, 0, 3, 1, 2, 0, 4};
	if (colorType >= std::size(channelsByColorType) || channelsByColorType[colorType] == 0) {
		return false;
	}
	header.bytesPerPixel = channelsByColorType[colorType] * bytesPerSample(bitDepth);
	header.coding = ofImageCoding::Deflate;
	header.codedUnits = sampleBytes(header.width, header.height, storedChannelsByColorType[colorType] * bitDepth);
	return header.bytesPerPixel > 0;
}

// Uncompressed rows are read straight from the file, so a file cut short loads with rows
// missing and no message; the length they need is known from the header. Run-length coded
// pictures that end early are filled in silently just the same.
bool readBmp(ByteReader & in, ofImageHeader & header) {
	if (!in.startsWith(0, "BM") || !in.has(10, 8)) {
		return false;
	}
	const std::uint32_t pixelOffset = in.number(10, 4, false);
	const std::uint32_t infoSize = in.number(14, 4, false);
	std::uint64_t bitsPerPixel = 0;
	std::uint32_t compression = 0;
	if (infoSize == 12 && in.has(18, 8)) {
		header.width = in.number(18, 2, false);
		header.height = in.number(20, 2, false);
		bitsPerPixel = in.number(24, 2, false);
	} else if (infoSize >= 40 && in.has(18, 16)) {
		const std::int64_t width = static_cast<std::int32_t>(in.number(18, 4, false));
		const std::int64_t height = static_cast<std::int32_t>(in.number(22, 4, false));
		if (width < 0) {
			return false;
		}
		header.width = static_cast<std::uint64_t>(width);
		// A negative height marks rows stored top-down.
		header.height = static_cast<std::uint64_t>(height < 0 ? -height : height);
		bitsPerPixel = in.number(28, 2, false);
		compression = in.number(30, 4, false);
	} else {
		return false;
	}
	header.bytesPerPixel = std::max<std::uint64_t>(bytesPerSample(bitsPerPixel), 1);
	const std::uint32_t uncompressed = 0;
	const std::uint32_t rle8 = 1;
	const std::uint32_t rle4 = 2;
	const std::uint32_t bitFields = 3;
	if (compression == uncompressed || compression == bitFields) {
		const std::uint64_t rowBytes = (saturatingProduct(header.width, bitsPerPixel) + 31) / 32 * 4;
		const std::uint64_t pixelBytes = saturatingProduct(rowBytes, header.height);
		header.coding = ofImageCoding::Uncompressed;
		header.codedUnits = pixelBytes > std::numeric_limits<std::uint64_t>::max() - pixelOffset
			? std::numeric_limits<std::uint64_t>::max()
			: pixelOffset + pixelBytes;
	} else if (compression == rle8 || compression == rle4) {
		header.coding = ofImageCoding::Rle;
		header.codedUnits = saturatingProduct(header.width, header.height);
	}
	return true;
}

// The first value of a SHORT or LONG entry, which is stored in the entry when all its values
// fit there and elsewhere in the file otherwise. Per-sample values must all be equal.
bool tiffValue(ByteReader & in, std::uint64_t entry, bool bigEndian, std::uint32_t & value) {
	const std::uint32_t shortType = 3;
	const std::uint32_t longType = 4;
	const std::uint32_t type = in.number(entry + 2, 2, bigEndian);
	if (type != shortType && type != longType) {
		return false;
	}
	const int size = type == shortType ? 2 : 4;
	const std::uint64_t count = in.number(entry + 4, 4, bigEndian);
	std::uint64_t at = entry + 8;
	if (count * static_cast<std::uint64_t>(size) > 4) {
		at = in.number(entry + 8, 4, bigEndian);
	}
	if (count == 0 || !in.has(at, static_cast<std::uint64_t>(size))) {
		return false;
	}
	value = in.number(at, size, bigEndian);
	return true;
}

ofImageCoding tiffCoding(std::uint32_t compression) {
	switch (compression) {
	case 1: return ofImageCoding::Uncompressed;
	case 5: return ofImageCoding::Lzw;
	case 8:
	case 32946: return ofImageCoding::Deflate;
	case 32773: return ofImageCoding::PackBits;
	default: return ofImageCoding::Unbounded;
	}
}

// The fields of the first directory that the header is read from, with their values when absent.
struct TiffFields {
	std::uint32_t width = 0;
	std::uint32_t height = 0;
	std::uint32_t bitsPerSample = 1;
	std::uint32_t compression = 1;
	std::uint32_t photometric = 0;
	std::uint32_t samplesPerPixel = 1;
	std::uint32_t tileWidth = 0;
	std::uint32_t tileHeight = 0;
	std::uint32_t sampleFormat = 1;
};

struct TiffTag {
	std::uint32_t tag;
	std::uint32_t TiffFields::*field;
	// Per-sample values stand outside the directory when there are several samples: they are
	// read after it, so that the directory is read in one go.
	bool perSample;
};

// Width and height first: the size has no value when absent, so their entries must be found.
const TiffTag tiffTags[] = {
	{256, &TiffFields::width, false},
	{257, &TiffFields::height, false},
	{258, &TiffFields::bitsPerSample, true},
	{259, &TiffFields::compression, false},
	{262, &TiffFields::photometric, false},
	{277, &TiffFields::samplesPerPixel, false},
	{322, &TiffFields::tileWidth, false},
	{323, &TiffFields::tileHeight, false},
	{339, &TiffFields::sampleFormat, true},
};

// False when an entry is cut short or not a number, or the size is missing.
bool readTiffFields(ByteReader & in, std::uint64_t directory, bool bigEndian, TiffFields & fields) {
	std::uint64_t entries[std::size(tiffTags)] = {};
	const std::uint32_t entryCount = in.number(directory, 2, bigEndian);
	for (std::uint32_t i = 0; i < entryCount; ++i) {
		const std::uint64_t entry = directory + 2 + 12 * static_cast<std::uint64_t>(i);
		if (!in.has(entry, 12)) {
			return false;
		}
		const std::uint32_t tag = in.number(entry, 2, bigEndian);
		const TiffTag * known =
			std::find_if(std::begin(tiffTags), std::end(tiffTags), [tag](const TiffTag & t) { return t.tag == tag; });
		if (known == std::end(tiffTags)) {
			continue;
		}
		entries[known - std::begin(tiffTags)] = entry;
		if (!known->perSample && !tiffValue(in, entry, bigEndian, fields.*(known->field))) {
			return false;
		}
	}
	for (std::size_t i = 0; i < std::size(tiffTags); ++i) {
		if (tiffTags[i].perSample && entries[i] != 0 && !tiffValue(in, entries[i], bigEndian, fields.*(tiffTags[i].field))) {
			return false;
		}
	}
	return entries[0] != 0 && entries[1] != 0;
}

// The size and samples of the first directory, which is the page decoded. A tile is decoded
// whole into a buffer of its own, so a small picture declaring huge tiles is as large as its tiles.
bool readTiff(ByteReader & in, ofImageHeader & header) {
	if (!in.startsWith(0, "II") && !in.startsWith(0, "MM")) {
		return false;
	}
	const bool bigEndian = in[0] == 'M';
	if (!in.has(0, 8) || in.number(2, 2, bigEndian) != 42) {
		return false;
	}
	const std::uint64_t directory = in.number(4, 4, bigEndian);
	TiffFields fields;
	if (!in.has(directory, 2) || !readTiffFields(in, directory, bigEndian, fields)) {
		return false;
	}
	// Subsampled YCbCr stores fewer samples than its samples per pixel say, but at least one a pixel.
	const std::uint32_t yCbCr = 6;
	const std::uint64_t storedSamples = fields.photometric == yCbCr ? 1 : fields.samplesPerPixel;
	header.coding = tiffCoding(fields.compression);
	header.codedUnits = sampleBytes(fields.width, fields.height, storedSamples * fields.bitsPerSample);
	header.width = std::max(fields.width, fields.tileWidth);
	header.height = std::max(fields.height, fields.tileHeight);
	header.bytesPerPixel = fields.samplesPerPixel * bytesPerSample(fields.bitsPerSample);
	const std::uint32_t floatSamples = 3;
	const std::uint32_t complexIntegerSamples = 5;
	const std::uint32_t complexFloatSamples = 6;
	const bool realOrInteger = fields.sampleFormat != floatSamples && fields.sampleFormat != complexIntegerSamples
		&& fields.sampleFormat != complexFloatSamples;
	header.convertible = fields.samplesPerPixel == 1 || realOrInteger;
	return header.bytesPerPixel > 0;
}

// FreeImage allocates the logical screen for playback and the frame for a plain load, so
// both count: the size taken is the larger of the two in each direction.
bool readGif(ByteReader & in, ofImageHeader & header) {
	if ((!in.startsWith(0, "GIF87a") && !in.startsWith(0, "GIF89a")) || !in.has(6, 7)) {
		return false;
	}
	header.width = in.number(6, 2, false);
	header.height = in.number(8, 2, false);
	const unsigned char screenFlags = in[10];
	std::uint64_t offset = 13;
	const unsigned char hasColorTable = 0x80;
	if (screenFlags & hasColorTable) {
		offset += 3ull << ((screenFlags & 0x07) + 1);
	}
	const unsigned char extensionBlock = 0x21;
	const unsigned char imageBlock = 0x2C;
	while (in.has(offset, 1)) {
		const unsigned char block = in[offset];
		if (block == imageBlock) {
			if (!in.has(offset + 1, 8)) {
				return false;
			}
			const std::uint64_t frameWidth = in.number(offset + 5, 2, false);
			const std::uint64_t frameHeight = in.number(offset + 7, 2, false);
			header.width = std::max(header.width, frameWidth);
			header.height = std::max(header.height, frameHeight);
			header.bytesPerPixel = 1;
			// Only the frame is decoded from the data.
			header.coding = ofImageCoding::Lzw;
			header.codedUnits = frameWidth * frameHeight;
			return true;
		}
		if (block != extensionBlock || !in.has(offset, 2)) {
			return false;
		}
		offset += 2;
		while (in.has(offset, 1) && in[offset] != 0) {
			offset += 1 + in[offset];
		}
		offset += 1;
	}
	return false;
}

} // namespace

ofImageBytes::ofImageBytes(const std::vector<unsigned char> & whole)
	: prefix(whole)
	, fileSize(whole.size())
	, fetchesLeft(0) {}

ofImageBytes::ofImageBytes(const std::vector<unsigned char> & prefix, std::uint64_t fileSize, Fetch fetch)
	: prefix(prefix)
	, fileSize(std::max<std::uint64_t>(fileSize, prefix.size()))
	, fetch(std::move(fetch))
	, fetchesLeft(maxFetches) {}

bool ofImageBytes::has(std::uint64_t offset, std::uint64_t count) {
	return offset <= fileSize && count <= fileSize - offset && load(offset, count);
}

unsigned char ofImageBytes::at(std::uint64_t offset) {
	if (offset < prefix.size()) {
		return prefix[offset];
	}
	if (!has(offset, 1)) {
		failed = true;
		return 0;
	}
	return window[offset - windowStart];
}

bool ofImageBytes::load(std::uint64_t offset, std::uint64_t count) {
	const bool inPrefix = count <= prefix.size() && offset <= prefix.size() - count;
	const bool inWindow = offset >= windowStart && count <= window.size() && offset - windowStart <= window.size() - count;
	if (inPrefix || inWindow) {
		return true;
	}
	if (!fetch || fetchesLeft == 0 || count > windowBytes) {
		return false;
	}
	--fetchesLeft;
	windowStart = offset;
	const std::uint64_t length = std::min(windowBytes, fileSize - offset);
	if (!fetch(offset, static_cast<std::size_t>(length), window)) {
		window.clear();
		return false;
	}
	return window.size() >= count;
}

bool ofReadImageHeader(ofImageFormat format, ofImageBytes & bytes, ofImageHeader & header) {
	header = ofImageHeader();
	ByteReader in(bytes);
	bool read = false;
	switch (format) {
	case ofImageFormat::JPEG: read = readJpeg(in, header); break;
	case ofImageFormat::PNG: read = readPng(in, header); break;
	case ofImageFormat::BMP: read = readBmp(in, header); break;
	case ofImageFormat::TIFF: read = readTiff(in, header); break;
	case ofImageFormat::GIF: read = readGif(in, header); break;
	}
	return read && bytes.intact();
}

bool ofReadImageHeader(ofImageFormat format, const std::vector<unsigned char> & bytes, ofImageHeader & header) {
	ofImageBytes whole(bytes);
	return ofReadImageHeader(format, whole, header);
}
