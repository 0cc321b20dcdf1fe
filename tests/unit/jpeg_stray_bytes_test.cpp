// Stray bytes between the segments of a JPEG's header are taken out before it is decoded; the
// rest of the file, fill bytes and scan data among it, stays as it is.
#include "ofJpegStrayBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Concatenates the parts in order into one byte vector.
Bytes joined(std::initializer_list<Bytes> parts) {
	Bytes all;
	for (const Bytes & part : parts) {
		all.insert(all.end(), part.begin(), part.end());
	}
	return all;
}

const Bytes start = {0xFF, 0xD8};
// Segment lengths count their own two length bytes: 0x0004 here is the length plus two data bytes.
const Bytes comment = {0xFF, 0xFE, 0x00, 0x04, 0xAB, 0xCD};
const Bytes restartInterval = {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x01};
const Bytes scanHeader = {0xFF, 0xDA, 0x00, 0x03, 0x01};
// The scan data holds a stuffed 0xFF 0x00 and a restart marker 0xFF 0xD0; neither may be taken for
// stray bytes.
const Bytes scanData = {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56};
const Bytes end = {0xFF, 0xD9};

} // namespace

TEST(JpegStrayBytes, OnlyBytesBetweenTheHeadersSegmentsAreTakenOut) {
	const Bytes clean = joined({start, comment, restartInterval, scanHeader, scanData, end});
	struct Case {
		const char * name;
		Bytes jpeg;
		Bytes expected;
	};
	// An empty expected result means the function finds nothing to take out. That holds for a
	// clean file, for fill bytes 0xFF before a marker, for bytes after the scan data, and for
	// input that does not start like a JPEG.
	const Case cases[] = {
		{"none", clean, {}},
		{"after the start", joined({start, {0x01, 0x02}, comment, restartInterval, scanHeader, scanData, end}), clean},
		{"before the scan, with a stuffed 0xFF among them",
			joined({start, comment, restartInterval, {0x01, 0xFF, 0x00, 0x02}, scanHeader, scanData, end}), clean},
		{"in two places", joined({start, {0x01}, comment, {0x02, 0x03}, restartInterval, scanHeader, scanData, end}), clean},
		{"fill bytes before a marker are no stray bytes",
			joined({start, {0xFF, 0xFF}, comment, restartInterval, scanHeader, scanData, end}), {}},
		{"after the scan's data", joined({start, comment, restartInterval, scanHeader, scanData, {0x01, 0x02}, end}), {}},
		{"not a JPEG", joined({{0x01, 0x02}, comment}), {}},
	};
	for (const Case & c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(ofJpegWithoutHeaderStrayBytes(c.jpeg), c.expected);
	}
}
