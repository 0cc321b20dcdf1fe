// Hostile and broken files in the scan folder: each load fails at once with the one error line,
// an empty slot and no memory spent on the picture it pretends to be.
#include "BmpFiles.h"
#include "ChildProcess.h"
#include "GLTestContext.h"
#include "ImageFixtures.h"
#include "LogRecorder.h"
#include "TempFolder.h"
#include "ofImage.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

long peakResidentKilobytes() {
	rusage usage{};
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_maxrss;
}

// Far below the gigabytes a decoder fills for the pictures these files pretend to hold.
constexpr long memoryBoundKilobytes = 64 * 1024;

std::vector<unsigned char> cutShort(std::vector<unsigned char> bytes, double keptFraction) {
	bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * keptFraction));
	return bytes;
}

// Keeps everything before the last scan and the given part of that scan, as a JPEG still
// being written looks: a baseline one within its only scan, a progressive one between scans.
std::vector<unsigned char> cutInLastScan(std::vector<unsigned char> jpeg, double keptFraction) {
	const unsigned char startOfScan[] = {0xFF, 0xDA};
	const auto scan = std::find_end(jpeg.begin(), jpeg.end(), std::begin(startOfScan), std::end(startOfScan));
	jpeg.erase(scan + static_cast<long>(static_cast<double>(jpeg.end() - scan) * keptFraction), jpeg.end());
	return jpeg;
}

// Scan data past the last block before the end of the picture, as a scan that the decoder,
// out of step after corrupt data, finishes early leaves it.
std::vector<unsigned char> withScanDataLeftOver(std::vector<unsigned char> jpeg) {
	const std::vector<unsigned char> leftOver(40, 0x5A);
	if (jpeg.size() >= 4) {
		jpeg.insert(jpeg.end() - 2, leftOver.begin(), leftOver.end());
	}
	return jpeg;
}

std::vector<unsigned char> textBytes(const std::string & text) {
	return std::vector<unsigned char>(text.begin(), text.end());
}

// Makes the file under the given name in the folder; false when it cannot.
using HostileFile = std::function<bool(const std::filesystem::path & path)>;

struct HostileCase {
	std::string name;
	HostileFile make;
};

HostileFile bytesOf(std::function<std::vector<unsigned char>(const std::filesystem::path & scratch)> bytes) {
	return [bytes](const std::filesystem::path & path) {
		const std::vector<unsigned char> content = bytes(path.parent_path() / ("scratch-" + path.filename().string()));
		return !content.empty() && writeFileBytes(path, content);
	};
}

std::vector<unsigned char> bytesIfWritten(bool written, const std::filesystem::path & path) {
	return written ? readFileBytes(path) : std::vector<unsigned char>();
}

std::vector<unsigned char> solid(const std::filesystem::path & scratch, ImageFileFormat format) {
	return bytesIfWritten(writeSolidImage(scratch, 64, 48, 90, 160, 30, format), scratch);
}

std::vector<unsigned char> quadrantJpeg(const std::filesystem::path & scratch) {
	return bytesIfWritten(writeQuadrantImage(scratch, 256, 256, ImageFileFormat::JPEG), scratch);
}

std::vector<unsigned char> twoTone(const std::filesystem::path & scratch, PixelLayout layout) {
	return bytesIfWritten(writeTwoToneImage(scratch, layout, 64, 48, {250, 120, 10, 255}, {10, 130, 140, 255}), scratch);
}

HostileFile bomb(ImageFileFormat format, std::uint32_t width, std::uint32_t height) {
	return bytesOf([=](const std::filesystem::path & scratch) {
		return withDeclaredSize(solid(scratch, format), width, height);
	});
}

// The bytes, followed by a hole up to the given length: a large file that takes no disk.
HostileFile sparse(std::function<std::vector<unsigned char>(const std::filesystem::path & scratch)> head, off_t length) {
	return [head, length](const std::filesystem::path & path) {
		const std::vector<unsigned char> content = head(path.parent_path() / ("scratch-" + path.filename().string()));
		return writeFileBytes(path, content) && ::truncate(path.c_str(), length) == 0;
	};
}

constexpr off_t oneGibibyte = off_t(1) << 30;

HostileFile truncated(ImageFileFormat format) {
	return bytesOf([=](const std::filesystem::path & scratch) { return cutShort(solid(scratch, format), 0.6); });
}

// A small BMP with a V5 header, changed.
HostileFile v5Bmp(BmpKind kind, std::function<std::vector<unsigned char>(std::vector<unsigned char>)> change) {
	return bytesOf([=](const std::filesystem::path &) { return change(bmpOf(bmpTestPicture(false), kind)); });
}

std::vector<HostileCase> hostileCases() {
	return {
		{"pipe.jpg", [](const std::filesystem::path & path) { return mkfifo(path.c_str(), 0600) == 0; }},
		{"device.jpg",
			[](const std::filesystem::path & path) {
				std::error_code error;
				std::filesystem::create_symlink("/dev/zero", path, error);
				return !error;
			}},
		{"empty.png", [](const std::filesystem::path & path) { return writeFileBytes(path, {}); }},
		// Pictures larger than a texture can be, in a few hundred bytes each.
		{"bomb.jpg", bomb(ImageFileFormat::JPEG, 60000, 60000)},
		{"progressive-bomb.jpg", bytesOf([](const std::filesystem::path & scratch) {
			 return withDeclaredSize(twoTone(scratch, PixelLayout::ProgressiveJpeg), 60000, 60000);
		 })},
		{"bomb.png", bomb(ImageFileFormat::PNG, 60000, 60000)},
		{"bomb.bmp", bomb(ImageFileFormat::BMP, 60000, 60000)},
		{"bomb-v5.bmp",
			v5Bmp(BmpKind::V5Rgb24, [](std::vector<unsigned char> bmp) { return withDeclaredSize(bmp, 60000, 60000); })},
		{"bomb.tif", bomb(ImageFileFormat::TIFF, 60000, 60000)},
		{"bomb.gif", bomb(ImageFileFormat::GIF, 60000, 60000)},
		{"tile-bomb.tif", bytesOf([](const std::filesystem::path &) { return directoryFirstTiff(64, 48, 200, 65536); })},
		// Each side drawable, but more pixels than any camera takes.
		{"over-pixel-cap.png", bomb(ImageFileFormat::PNG, 16000, 13000)},
		{"over-pixel-cap.jpg", bomb(ImageFileFormat::JPEG, 15000, 15000)},
		{"zero-width.png", bomb(ImageFileFormat::PNG, 0, 48)},
		// Decoded "successfully" with a grey lower part; only a decoder message tells.
		{"cut.jpg", bytesOf([](const std::filesystem::path & scratch) {
			 return cutInLastScan(quadrantJpeg(scratch), 0.5);
		 })},
		{"cut-progressive.jpg", bytesOf([](const std::filesystem::path & scratch) {
			 return cutInLastScan(twoTone(scratch, PixelLayout::ProgressiveJpeg), 0);
		 })},
		{"cut.png", truncated(ImageFileFormat::PNG)},
		{"cut.bmp", truncated(ImageFileFormat::BMP)},
		{"cut-v5.bmp", v5Bmp(BmpKind::V5Rgb24, [](std::vector<unsigned char> bmp) { return cutShort(bmp, 0.6); })},
		// A few bytes of runs claiming 200 megapixels.
		{"tiny-rle8-v5.bmp",
			v5Bmp(BmpKind::V5Rle8, [](std::vector<unsigned char> bmp) { return withDeclaredSize(bmp, 14142, 14142); })},
		{"cut.gif", truncated(ImageFileFormat::GIF)},
		{"cut.tif", truncated(ImageFileFormat::TIFF)},
		{"cut-directory-first.tif",
			bytesOf([](const std::filesystem::path &) { return cutShort(directoryFirstTiff(64, 48, 200), 0.6); })},
		// libjpeg passes on only its first warning: stray bytes in the header must not hide the cut.
		{"stray-bytes-then-cut.jpg", bytesOf([](const std::filesystem::path & scratch) {
			 return cutInLastScan(withStrayBytesBeforeMarker(quadrantJpeg(scratch), 0xC4), 0.5);
		 })},
		// Garbled from where the scan fell out of step; libjpeg skips what is left of it. Stray
		// bytes in the header, which it also skips, must not hide that: it warns only once.
		{"scan-left-over.jpg",
			bytesOf([](const std::filesystem::path & scratch) { return withScanDataLeftOver(quadrantJpeg(scratch)); })},
		{"stray-bytes-then-scan-left-over.jpg", bytesOf([](const std::filesystem::path & scratch) {
			 return withStrayBytesBeforeMarker(withScanDataLeftOver(quadrantJpeg(scratch)), 0xC4);
		 })},
		// Nothing but a hole, and a small picture with a huge tail: refused from their first bytes.
		{"sparse.jpg", sparse([](const std::filesystem::path &) { return std::vector<unsigned char>(); }, oneGibibyte)},
		{"huge-tail.png", sparse([](const std::filesystem::path & scratch) { return solid(scratch, ImageFileFormat::PNG); },
							  oneGibibyte)},
		// Within the pixel cap and the texture side, but wide samples make gigabytes of them.
		{"float-colour-bomb.tif", bytesOf([](const std::filesystem::path & scratch) {
			 return withDeclaredSize(twoTone(scratch, PixelLayout::FloatRgbTiff), 16000, 12000);
		 })},
		{"rgba16-bomb.png", bytesOf([](const std::filesystem::path & scratch) {
			 return withDeclaredSize(twoTone(scratch, PixelLayout::Rgba16Png), 16000, 12000);
		 })},
		{"float-colour.tif", bytesOf([](const std::filesystem::path & scratch) {
			 return twoTone(scratch, PixelLayout::FloatRgbTiff);
		 })},
		{"text.gif", bytesOf([](const std::filesystem::path &) { return textBytes("GIF? no, just text\n"); })},
	};
}

// Content of formats FreeImage would decode with plugins we do not trust, under allowed names.
struct ForeignFormatCase {
	const char * name;
	std::vector<unsigned char> header;
};

const ForeignFormatCase foreignFormats[] = {
	{"photoshop.jpg", {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 16, 0, 0, 0, 16, 0, 8, 0, 3, 0, 0, 0, 0, 0, 0,
						  0, 0, 0, 0, 0, 0, 0, 0}},
	{"openexr.png", {0x76, 0x2F, 0x31, 0x01, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"jpeg2000-codestream.tif",
		{0xFF, 0x4F, 0xFF, 0x51, 0, 0x29, 0, 0, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"jpeg2000.jpeg", {0, 0, 0, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"radiance.bmp", {'#', '?', 'R', 'A', 'D', 'I', 'A', 'N', 'C', 'E', '\n', 'F', 'O', 'R', 'M', 'A', 'T', '\n'}},
	{"webp.gif", {'R', 'I', 'F', 'F', 30, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' ', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"pcx.tiff", {0x0A, 5, 1, 8, 0, 0, 0, 0, 15, 0, 15, 0, 0, 0, 0, 0}},
};

class ImageHostile : public ::testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(ensureGLContext()); }

	void expectRefused(const std::filesystem::path & path) {
		ofImage image;
		ASSERT_TRUE(writeSolidImage(folder / "held.png", 8, 8, 1, 2, 3, ImageFileFormat::PNG));
		ASSERT_TRUE(image.load(folder / "held.png"));
		log.clear();
		const long peakBefore = peakResidentKilobytes();
		EXPECT_FALSE(image.load(path));
		EXPECT_LT(peakResidentKilobytes() - peakBefore, memoryBoundKilobytes);
		EXPECT_FALSE(image.isAllocated());
		EXPECT_EQ(image.getWidth(), 0.f);
		ASSERT_EQ(log.lines().size(), 1u);
		EXPECT_EQ(log.lines()[0],
			"[ error ] ofImage: loadImage(): couldn't load image from \"\"" + path.string() + "\"\"");
	}

	TempFolder folder;
	LogRecorder log;
};

} // namespace

TEST_F(ImageHostile, EachHostileFileFailsAtOnceWithinASmallMemoryBound) {
	const auto check = [&](const HostileCase & c) {
		const std::filesystem::path path = folder / c.name;
		ASSERT_TRUE(c.make(path));
		expectRefused(path);
	};
	for (const HostileCase & c : hostileCases()) {
		SCOPED_TRACE(c.name);
		check(c);
	}
}

TEST_F(ImageHostile, TinyFilesDeclaringHugePicturesFailWithinASmallMemoryBound) {
	// FreeImage would fill in the missing pixels and the program hold gigabytes for the picture.
	const auto check = [&](const NamedFile & file) {
		const std::filesystem::path path = folder / file.name;
		ASSERT_FALSE(file.bytes.empty());
		ASSERT_TRUE(writeFileBytes(path, file.bytes));
		expectRefused(path);
	};
	for (const NamedFile & file : tinyFilesDeclaringHugePictures(folder / "scratch")) {
		SCOPED_TRACE(file.name);
		check(file);
	}
}

TEST_F(ImageHostile, OtherFormatsUnderAllowedNamesAreNotDecoded) {
	const FREE_IMAGE_FORMAT shown[] = {FIF_JPEG, FIF_PNG, FIF_BMP, FIF_TIFF, FIF_GIF};
	const auto check = [&](const ForeignFormatCase & c) {
		const std::filesystem::path path = folder / c.name;
		ASSERT_TRUE(writeFileBytes(path, c.header));
		// The content really is of another format that FreeImage knows.
		const FREE_IMAGE_FORMAT recognised = FreeImage_GetFileType(path.c_str(), 0);
		EXPECT_NE(recognised, FIF_UNKNOWN);
		EXPECT_EQ(std::find(std::begin(shown), std::end(shown), recognised), std::end(shown));
		expectRefused(path);
	};
	for (const ForeignFormatCase & c : foreignFormats) {
		SCOPED_TRACE(c.name);
		check(c);
	}
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(ImageHostile, RunningOutOfMemoryIsAFailedLoad) {
	// Within every cap, yet more than the memory left to the process.
	const std::filesystem::path path = folder / "long.png";
	// A sound 2048x2048 picture may come in up to 96 MiB; this one loads where memory allows.
	const HostileFile longPicture = sparse(
		[](const std::filesystem::path & scratch) {
			return bytesIfWritten(writeSolidImage(scratch, 2048, 2048, 90, 160, 30, ImageFileFormat::PNG), scratch);
		},
		90 << 20);
	ASSERT_TRUE(longPicture(path));
	// The child makes no GL call: the texture size is asked here, once for the process.
	ofImage image;
	ASSERT_TRUE(writeSolidImage(folder / "held.png", 8, 8, 1, 2, 3, ImageFileFormat::PNG));
	ASSERT_TRUE(image.load(folder / "held.png"));
	const ChildRun run = runInChild(
		[] {
			// Free memory kept by the allocator would serve the read despite the limit.
			malloc_trim(0);
			rlimit limit{};
			std::ifstream statm("/proc/self/statm");
			unsigned long long pages = 0;
			statm >> pages;
			limit.rlim_cur = limit.rlim_max = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (16 << 20);
			return setrlimit(RLIMIT_AS, &limit) == 0 ? std::string() : std::string("setrlimit failed");
		},
		[&] {
			ofImage slot;
			try {
				return std::string(slot.load(path) ? "loaded" : "refused");
			} catch (const std::bad_alloc &) {
				return std::string("std::bad_alloc escaped the load");
			}
		});
	ASSERT_TRUE(run.ran) << run.reason;
	EXPECT_EQ(run.output, "refused");
	EXPECT_TRUE(image.load(path)) << "with memory to spare the picture loads";
}
#endif

TEST_F(ImageHostile, SoundCopiesOfTheBrokenKindsStillLoad) {
	// The cut and tiled files above fail for being cut or oversized, not for their kind.
	ASSERT_TRUE(writeFileBytes(folder / "directory-first.tif", directoryFirstTiff(64, 48, 200)));
	ASSERT_TRUE(writeFileBytes(folder / "tiled.tif", directoryFirstTiff(64, 64, 200, 64)));
	const ImageFileFormat formats[] = {
		ImageFileFormat::JPEG, ImageFileFormat::PNG, ImageFileFormat::BMP, ImageFileFormat::GIF, ImageFileFormat::TIFF};
	ofImage image;
	EXPECT_TRUE(image.load(folder / "directory-first.tif"));
	EXPECT_TRUE(image.load(folder / "tiled.tif"));
	for (ImageFileFormat format : formats) {
		SCOPED_TRACE(static_cast<int>(format));
		EXPECT_TRUE(writeSolidImage(folder / "whole", 64, 48, 90, 160, 30, format));
		EXPECT_TRUE(image.load(folder / "whole"));
	}
	EXPECT_TRUE(log.lines().empty());
}
