#include "ofDecoderMessages.h"

#include <cstdio>
#include <cstring>

namespace {

// Each library message by its fixed text up to the first value it formats in.
const char * const brokenDataMessages[] = {
	// libjpeg JWRN_JPEG_EOF: the file ended before the picture.
	"Premature end of JPEG file",
	// libjpeg JWRN_HIT_MARKER: a scan's data ended before its blocks did.
	"Corrupt JPEG data: premature end of data segment",
	// libjpeg JWRN_HUFF_BAD_CODE and JWRN_ARITH_BAD_CODE: undecodable scan data.
	"Corrupt JPEG data: bad Huffman code",
	"Corrupt JPEG data: bad arithmetic code",
	// libjpeg JWRN_MUST_RESYNC: "found marker 0x%02x instead of RST%d", a lost restart marker.
	"Corrupt JPEG data: found marker 0x",
	// libtiff TIFFFillStrip, TIFFReadEncodedStrip, TIFFReadRawStrip1, TIFFFillTile and
	// TIFFReadRawTile1: strip or tile data past the end of the file.
	"Read error at scanline ",
	"Read error on strip ",
	"Read error at row ",
	"Seek error at scanline ",
	"Seek error at row ",
	// libtiff's strip decoders (deflate, LZW, LZMA, ZSTD, PackBits, NeXT, SGI LogLuv): a strip
	// that ends before its rows.
	"Not enough data at scanline ",
	"Not enough data for scanline ",
	"Not enough data at row ",
	// libtiff ZIPDecode and LZMADecode: a stream the decompressor rejects.
	"Decoding error at scanline ",
	// libtiff LZWDecode: codes that no encoder writes.
	"Using code not yet in table",
	"LZWDecode: Corrupted LZW table at scanline ",
	"Corrupted LZW table at scanline ",
	"Wrong length of decoded string: data probably corrupted at scanline ",
	// libtiff Fax3Decode1D, Fax3Decode2D: a CCITT strip cut short or undecodable.
	"Premature EOF at line ",
	"Bad code word at line ",
	// libtiff OJPEGDecode: old-style JPEG data cut short.
	"Premature end of JPEG data",
	// FreeImage's TIFF reader, after libtiff failed to read a strip.
	"Warning: parsing error. Image may be incomplete or contain invalid data !",
};

// libjpeg JWRN_EXTRANEOUS_DATA, "Corrupt JPEG data: %u extraneous bytes before marker 0x%02x".
// The stray bytes of a header are taken out before it is decoded (ofJpegWithoutHeaderStrayBytes),
// so the bytes skipped here follow a scan's data: the rest of a scan that the decoder, out of step
// after corrupt data, finished early, or bytes an encoder left after a whole scan. The decoder
// cannot tell them apart. A byte or two left before the end of the picture mostly go into its
// read-ahead unreported.
bool isSkippedBytesMessage(const std::string & message) {
	unsigned skipped = 0;
	unsigned marker = 0;
	return std::sscanf(message.c_str(), "Corrupt JPEG data: %u extraneous bytes before marker 0x%x", &skipped, &marker) == 2;
}

} // namespace

bool ofMessageMeansBrokenData(const std::string & message) {
	if (isSkippedBytesMessage(message)) {
		return true;
	}
	for (const char * text : brokenDataMessages) {
		if (message.compare(0, std::strlen(text), text) == 0) {
			return true;
		}
	}
	return false;
}
