/*
 * Walks a JPEG's header segment by segment from just after its start marker, collecting each range
 * of bytes that sits before a marker's fill bytes, then copies the file with those ranges left
 * out. nextMarker finds the next marker and reports what it skipped. The main loop jumps each
 * segment by its length and stops at the first scan or the end of the image, so coded scan data is
 * never touched.
 */
#include "ofJpegStrayBytes.h"

#include <cstddef>
#include <utility>

namespace {

using Range = std::pair<std::size_t, std::size_t>;

// These markers carry no length field, so the loop must not read one after them.
bool standsAlone(unsigned char marker) {
	return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// From offset on, the bytes libjpeg skips before the next marker, [offset, the first of its 0xFF
// fill bytes): anything but 0xFF, and 0xFF 0x00 pairs. Leaves offset past the marker.
bool nextMarker(const std::vector<unsigned char> & jpeg, std::size_t & offset, unsigned char & marker, Range & skipped) {
	skipped = {offset, offset};
	for (std::size_t at = offset; at + 1 < jpeg.size(); ++at) {
		if (jpeg[at] != 0xFF) {
			continue;
		}
		std::size_t code = at + 1;
		while (code < jpeg.size() && jpeg[code] == 0xFF) {
			++code;
		}
		if (code == jpeg.size()) {
			return false;
		}
		// A 0 after 0xFF is a stuffed byte and is skipped like any other data; any other value is
		// the marker.
		if (jpeg[code] != 0) {
			skipped.second = at;
			marker = jpeg[code];
			offset = code + 1;
			return true;
		}
		at = code;
	}
	return false;
}

} // namespace

std::vector<unsigned char> ofJpegWithoutHeaderStrayBytes(const std::vector<unsigned char> & jpeg) {
	if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
		return {};
	}
	std::vector<Range> stray;
	std::size_t offset = 2;
	unsigned char marker = 0;
	Range skipped;
	while (nextMarker(jpeg, offset, marker, skipped)) {
		if (skipped.first != skipped.second) {
			stray.push_back(skipped);
		}
		if (marker == 0xDA || marker == 0xD9) {
			break;
		}
		if (standsAlone(marker)) {
			continue;
		}
		if (offset + 2 > jpeg.size()) {
			break;
		}
		// The length counts its own two bytes: a length of 16 read at offset 100 moves offset to
		// 116. Below 2, the walk would stall or go back.
		const std::size_t length = (static_cast<std::size_t>(jpeg[offset]) << 8) | jpeg[offset + 1];
		if (length < 2) {
			break;
		}
		offset += length;
	}
	if (stray.empty()) {
		return {};
	}
	std::vector<unsigned char> kept;
	kept.reserve(jpeg.size());
	std::size_t from = 0;
	for (const Range & range : stray) {
		// The ranges rise and never overlap, since each search starts past the previous marker.
		kept.insert(kept.end(), jpeg.begin() + static_cast<long>(from), jpeg.begin() + static_cast<long>(range.first));
		from = range.second;
	}
	kept.insert(kept.end(), jpeg.begin() + static_cast<long>(from), jpeg.end());
	return kept;
}
