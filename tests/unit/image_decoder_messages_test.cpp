// Which decoder messages fail a load: those saying picture data is missing or wrong, matched by
// the libraries' own texts as they arrive, with their values formatted in.
#include "ofDecoderMessages.h"

#include <gtest/gtest.h>

TEST(ImageDecoderMessages, OnlyMissingOrWrongDataFailsALoad) {
	struct Case {
		const char * message;
		bool broken;
	};
	const Case cases[] = {
		{"Premature end of JPEG file", true},
		{"Corrupt JPEG data: premature end of data segment", true},
		{"Corrupt JPEG data: bad Huffman code", true},
		{"Corrupt JPEG data: bad arithmetic code", true},
		{"Corrupt JPEG data: found marker 0xd9 instead of RST3", true},
		{"Read error at scanline 0; got 0 bytes, expected 325", true},
		{"Read error at scanline 4294967295; got 0 bytes, expected 3072", true},
		{"Read error on strip 2; got 10 bytes, expected 400", true},
		{"Read error at row 4294967295, col 4294967295, tile 0; got 0 bytes, expected 4096", true},
		{"Not enough data at scanline 7 (short 120 bytes)", true},
		{"Not enough data for scanline 7", true},
		{"Decoding error at scanline 0, incorrect data check", true},
		{"Using code not yet in table", true},
		{"LZWDecode: Corrupted LZW table at scanline 3", true},
		{"Premature EOF at line 12 of strip 0 (x 100)", true},
		{"Warning: parsing error. Image may be incomplete or contain invalid data !", true},
		// Bytes skipped before a marker: a header's stray bytes never reach the decoder, so these
		// are what is left of a scan.
		{"Corrupt JPEG data: 2 extraneous bytes before marker 0xc4", true},
		{"Corrupt JPEG data: 85 extraneous bytes before marker 0xd9", true},
		{"Corrupt JPEG data: 1 extraneous bytes before marker 0xd3", true},
		// Metadata and remarks that leave the pixels alone.
		{"Corrupt JPEG data: bad ICC marker", false},
		{"Internal error, unknown tag 0x829a", false},
		{"Bogus \"StripByteCounts\" field, ignoring and calculating from imagelength", false},
		{"LZWDecode: Strip 0 not terminated with EOI code", false},
		{"Warning: unknown JFIF revision number 2.01", false},
		// Broad words alone are not enough.
		{"corrupt", false},
		{"EOF", false},
		{"", false},
	};
	for (const Case & c : cases) {
		SCOPED_TRACE(c.message);
		EXPECT_EQ(ofMessageMeansBrokenData(c.message), c.broken);
	}
}
