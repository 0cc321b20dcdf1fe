#include "ofImageDecoder.h"

#include "ofBmpRewrite.h"
#include "ofDecoderMessages.h"
#include "ofImageHeader.h"
#include "ofImageLimits.h"
#include "ofJpegStrayBytes.h"
#include "ofRegularFile.h"
#include "ofTiffMessages.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

static_assert(FREEIMAGE_COLORORDER == FREEIMAGE_COLORORDER_BGR, "pixels are handed to the texture blue first");

namespace {

struct BitmapUnloader {
	void operator()(FIBITMAP * bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnloader>;

// Set while a decode runs: a message saying the data is missing or wrong fails it. A JPEG cut
// short, for one, decodes "successfully" with a grey lower part and only says so here.
bool * brokenDataReported = nullptr;

void noteDecoderMessage(const char * message) {
	if (brokenDataReported && ofMessageMeansBrokenData(message)) {
		*brokenDataReported = true;
	}
}

void onFreeImageMessage(FREE_IMAGE_FORMAT, const char * message) {
	noteDecoderMessage(message);
}

void initialiseDecoders() {
	static const bool initialised = [] {
		ofRouteTiffMessages(noteDecoderMessage);
		FreeImage_Initialise(FALSE);
		FreeImage_SetOutputMessage(onFreeImageMessage);
		return true;
	}();
	static_cast<void>(initialised);
}

class BrokenDataWatch {
public:
	BrokenDataWatch() { brokenDataReported = &reported; }
	~BrokenDataWatch() { brokenDataReported = nullptr; }
	BrokenDataWatch(const BrokenDataWatch &) = delete;
	BrokenDataWatch & operator=(const BrokenDataWatch &) = delete;
	bool brokenDataSeen() const { return reported; }

private:
	bool reported = false;
};

// The file's bytes as FreeImage reads them, noting a read that found nothing left.
struct ByteSource {
	const std::vector<unsigned char> & bytes;
	std::size_t position = 0;
	bool readPastEnd = false;
};

unsigned DLL_CALLCONV readSource(void * buffer, unsigned size, unsigned count, fi_handle handle) {
	ByteSource & source = *static_cast<ByteSource *>(handle);
	const std::size_t left = source.bytes.size() - std::min(source.position, source.bytes.size());
	const std::size_t items = size == 0 ? 0 : std::min<std::size_t>(count, left / size);
	if (items == 0) {
		source.readPastEnd = source.readPastEnd || (size != 0 && count != 0);
		return 0;
	}
	std::memcpy(buffer, source.bytes.data() + source.position, items * size);
	source.position += items * size;
	return static_cast<unsigned>(items);
}

unsigned DLL_CALLCONV writeNothing(void *, unsigned, unsigned, fi_handle) {
	return 0;
}

int DLL_CALLCONV seekSource(fi_handle handle, long offset, int origin) {
	ByteSource & source = *static_cast<ByteSource *>(handle);
	long base = 0;
	if (origin == SEEK_CUR) {
		base = static_cast<long>(source.position);
	} else if (origin == SEEK_END) {
		base = static_cast<long>(source.bytes.size());
	}
	if (offset < -base || offset > std::numeric_limits<long>::max() - base) {
		return -1;
	}
	source.position = static_cast<std::size_t>(base + offset);
	return 0;
}

long DLL_CALLCONV tellSource(fi_handle handle) {
	return static_cast<long>(static_cast<ByteSource *>(handle)->position);
}

FreeImageIO sourceIO = {readSource, writeNothing, seekSource, tellSource};

struct DecodedFormat {
	FREE_IMAGE_FORMAT fif;
	ofImageFormat format;
};

// The program shows these five; FreeImage's other plugins are not trusted with outside files.
bool decodedFormat(FREE_IMAGE_FORMAT fif, DecodedFormat & decoded) {
	static const DecodedFormat formats[] = {
		{FIF_JPEG, ofImageFormat::JPEG},
		{FIF_PNG, ofImageFormat::PNG},
		{FIF_BMP, ofImageFormat::BMP},
		{FIF_TIFF, ofImageFormat::TIFF},
		{FIF_GIF, ofImageFormat::GIF},
	};
	for (const DecodedFormat & candidate : formats) {
		if (candidate.fif == fif) {
			decoded = candidate;
			return true;
		}
	}
	return false;
}

// Enough for the header of nearly every file; the reader fetches more where it lies further.
constexpr std::size_t prefixBytes = 64 * 1024;

// The format from the first bytes, else from the name; one of the five, with its header.
bool inspect(ofRegularFile & file, const std::vector<unsigned char> & prefix, const std::filesystem::path & path,
	int maxSide, DecodedFormat & decoded, ofImageHeader & header) {
	ByteSource source{prefix};
	FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromHandle(&sourceIO, &source, 0);
	if (fif == FIF_UNKNOWN) {
		fif = FreeImage_GetFIFFromFilename(path.c_str());
	}
	ofImageBytes bytes(prefix, file.size(), [&file](std::uint64_t offset, std::size_t count, std::vector<unsigned char> & out) {
		return file.readAt(offset, count, out);
	});
	return decodedFormat(fif, decoded) && ofReadImageHeader(decoded.format, bytes, header)
		&& ofImageIsDecodable(header, maxSide);
}

Bitmap decode(const std::vector<unsigned char> & bytes, FREE_IMAGE_FORMAT fif) {
	ByteSource source{bytes};
	BrokenDataWatch watch;
	Bitmap bitmap(FreeImage_LoadFromHandle(fif, &sourceIO, &source, 0));
	// libjpeg passes on only the first warning of a picture: after one about its metadata (a bad
	// ICC profile), a file cut short says nothing more, but its reader asks for bytes past the end.
	const bool jpegCutShort = fif == FIF_JPEG && source.readPastEnd;
	if (watch.brokenDataSeen() || jpegCutShort || !bitmap || !FreeImage_HasPixels(bitmap.get())) {
		return nullptr;
	}
	return bitmap;
}

// Samples other than 8-bit ones: 16-bit grey and colour keep their high byte; other single
// samples (float, 32-bit) are scaled from their range to 8-bit grey. Null where FreeImage has
// no conversion (float colour).
Bitmap toEightBitSamples(FIBITMAP * bitmap) {
	switch (FreeImage_GetImageType(bitmap)) {
	case FIT_UINT16: return Bitmap(FreeImage_ConvertTo8Bits(bitmap));
	case FIT_RGB16: return Bitmap(FreeImage_ConvertTo24Bits(bitmap));
	case FIT_RGBA16: return Bitmap(FreeImage_ConvertTo32Bits(bitmap));
	default: return Bitmap(FreeImage_ConvertToStandardType(bitmap, TRUE));
	}
}

bool isGreyOrTrueColor(FIBITMAP * bitmap) {
	const unsigned bitsPerPixel = FreeImage_GetBPP(bitmap);
	if (bitsPerPixel == 24 || bitsPerPixel == 32) {
		return true;
	}
	return bitsPerPixel == 8 && FreeImage_GetColorType(bitmap) == FIC_MINISBLACK && !FreeImage_IsTransparent(bitmap);
}

// Palettes, fewer than 8 bits per pixel and 16-bit packed pixels become BGR, or BGRA when
// transparent; 8-bit grey stays grey.
Bitmap toGreyOrTrueColor(Bitmap bitmap) {
	if (FreeImage_GetImageType(bitmap.get()) != FIT_BITMAP) {
		bitmap = toEightBitSamples(bitmap.get());
		if (!bitmap) {
			return nullptr;
		}
	}
	if (isGreyOrTrueColor(bitmap.get())) {
		return bitmap;
	}
	if (FreeImage_IsTransparent(bitmap.get())) {
		return Bitmap(FreeImage_ConvertTo32Bits(bitmap.get()));
	}
	return Bitmap(FreeImage_ConvertTo24Bits(bitmap.get()));
}

// Hands the bitmap's own buffer to the pixels, which free it with the bitmap.
bool adoptBitmap(Bitmap bitmap, int maxSide, ofPixels & pixels) {
	const unsigned width = FreeImage_GetWidth(bitmap.get());
	const unsigned height = FreeImage_GetHeight(bitmap.get());
	const int channels = static_cast<int>(FreeImage_GetBPP(bitmap.get()) / 8);
	unsigned char * bits = FreeImage_GetBits(bitmap.get());
	if (!bits || !ofImageSizeFits(width, height, maxSide)
		|| FreeImage_GetPitch(bitmap.get()) != ofPixels::bytesPerRow(static_cast<int>(width), channels)) {
		return false;
	}
	FIBITMAP * owner = bitmap.release();
	pixels = ofPixels(static_cast<int>(width), static_cast<int>(height), channels, bits,
		[owner](unsigned char *) { FreeImage_Unload(owner); });
	return true;
}

// The whole file in the form FreeImage reads: a JPEG without stray bytes in its header, a BMP
// with the 40-byte info header. False for a file that would come out wrong.
bool intoDecoderForm(std::vector<unsigned char> & bytes, FREE_IMAGE_FORMAT fif) {
	if (fif == FIF_JPEG) {
		std::vector<unsigned char> withoutStrayBytes = ofJpegWithoutHeaderStrayBytes(bytes);
		if (!withoutStrayBytes.empty()) {
			bytes.swap(withoutStrayBytes);
		}
		return true;
	}
	return ofRewriteBmpForDecoder(bytes);
}

// The first bytes read and checked with the header they hold, and the file's length with it.
bool readChecked(ofRegularFile & file, const std::filesystem::path & path, int maxSide, std::vector<unsigned char> & bytes,
	DecodedFormat & decoded, ofImageHeader & header) {
	// An empty file holds no picture; nothing is sniffed from it.
	if (!file.isOpen() || file.size() == 0) {
		return false;
	}
	initialiseDecoders();
	if (!file.read(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), prefixBytes)), bytes) || bytes.empty()) {
		return false;
	}
	return inspect(file, bytes, path, maxSide, decoded, header) && ofImageFileLengthFits(header, file.size());
}

} // namespace

bool ofCheckImageFile(ofRegularFile & file, const std::filesystem::path & path, int maxSide, ofImageHeader & header) {
	std::vector<unsigned char> bytes;
	DecodedFormat decoded{};
	return readChecked(file, path, maxSide, bytes, decoded, header);
}

bool ofDecodeImage(ofRegularFile & file, const std::filesystem::path & path, int maxSide, ofPixels & pixels) {
	pixels.clear();
	std::vector<unsigned char> bytes;
	DecodedFormat decoded{};
	ofImageHeader header;
	// Read once, and whole only once known to be worth it: a file rewritten while it decodes
	// cannot change under the decoder. One that shrank meanwhile is checked again.
	if (!readChecked(file, path, maxSide, bytes, decoded, header)
		|| !file.read(static_cast<std::size_t>(file.size() - bytes.size()), bytes)
		|| !ofImageFileLengthFits(header, bytes.size())) {
		return false;
	}
	if (!intoDecoderForm(bytes, decoded.fif)) {
		return false;
	}
	Bitmap bitmap = decode(bytes, decoded.fif);
	if (!bitmap) {
		return false;
	}
	bitmap = toGreyOrTrueColor(std::move(bitmap));
	return bitmap && adoptBitmap(std::move(bitmap), maxSide, pixels);
}

bool ofDecodeImage(const std::filesystem::path & path, int maxSide, ofPixels & pixels) {
	ofRegularFile file = ofOpenRegularFile(path);
	return ofDecodeImage(file, path, maxSide, pixels);
}
