// JPEGs whose scan data is corrupt are refused rather than shown garbled, in every coding.
#include "ImageFixtures.h"
#include "JpegFixtures.h"
#include "TempFolder.h"
#include "ofImageDecoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

constexpr int maxSide = 16384;
constexpr int changes = 100;

struct CodingCase {
	const char * name;
	JpegCoding coding;
	int mostLoaded;
};

} // namespace

TEST(JpegCorruptScan, NoMoreLoadThanTheDecoderCannotTellFromWhole) {
	// Of the 100 changes of each coding, the build that failed a load on every skipped byte
	// loaded 50 baseline, 51 restart-interval, 36 progressive and 1 arithmetic-coded file: those
	// the decoder notices nothing wrong in. With skipped bytes taken as harmless wherever they lay,
	// 99, 98, 86 and 94 loaded, most of them garbled.
	const CodingCase cases[] = {
		{"baseline", JpegCoding::Baseline, 50},
		{"restart interval", JpegCoding::RestartInterval, 51},
		{"progressive", JpegCoding::Progressive, 36},
		{"arithmetic", JpegCoding::Arithmetic, 1},
	};
	TempFolder folder;
	const auto loads = [&](const std::vector<unsigned char> & jpeg) {
		ofPixels pixels;
		return writeFileBytes(folder / "scan.jpg", jpeg) && ofDecodeImage(folder / "scan.jpg", maxSide, pixels);
	};
	const auto check = [&](const CodingCase & c) {
		const std::vector<unsigned char> clean = photoLikeJpeg(64, 64, c.coding);
		ASSERT_TRUE(loads(clean));
		std::mt19937 random(16);
		int loaded = 0;
		for (int i = 0; i < changes; ++i) {
			const std::vector<unsigned char> changed = withChangedScanBytes(clean, random);
			ASSERT_FALSE(changed.empty());
			loaded += loads(changed) ? 1 : 0;
		}
		EXPECT_LE(loaded, c.mostLoaded);
	};
	for (const CodingCase & c : cases) {
		SCOPED_TRACE(c.name);
		check(c);
	}
}
