/*
 * Builds JPEG test fixtures in memory. photoLikeRgb draws a synthetic RGB picture from a fixed
 * seed. photoLikeJpeg compresses that picture with libjpeg in the chosen coding.
 * withChangedScanBytes uses codedData, which walks the marker segments to each scan and splits the
 * scan's coded bytes at restart markers, to overwrite four bytes that lie wholly inside one of
 * those stretches.
 */
#include "JpegFixtures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <utility>

namespace {

std::vector<unsigned char> photoLikeRgb(int width, int height) {
	std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
	// The seed is fixed, so two calls with the same size give the same pixels and the same JPEG.
	std::mt19937 noise(7);
	// The sums below can leave 0..255, for example 128 + 90 + 30 + 8 = 256, so they are clamped
	// before the cast.
	const auto level = [](double value) { return static_cast<unsigned char>(std::fmin(255.0, std::fmax(0.0, value))); };
	for (int y = 0; y < height; ++y) {
		for (int x = 0; x < width; ++x) {
			const double u = static_cast<double>(x) / width;
			const double v = static_cast<double>(y) / height;
			// noise() % 17 gives 0..16, so the grain runs from -8 to 8.
			const double grain = static_cast<double>(noise() % 17) - 8;
			unsigned char * pixel = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
			pixel[0] = level(128 + 90 * std::sin(u * 6.3 + v * 2.1) + 30 * std::sin(x * 0.13) * std::cos(y * 0.07) + grain);
			pixel[1] = level(120 + 80 * std::cos(v * 5.1 - u * 1.7) + 25 * std::sin((x + y) * 0.05) + grain);
			pixel[2] = level(110 + 70 * std::sin(u * v * 9.0) + 20 * std::cos(x * 0.21 - y * 0.11) + grain);
		}
	}
	return rgb;
}

bool isRestartMarker(unsigned char marker) {
	return marker >= 0xD0 && marker <= 0xD7;
}

// The stretches of coded data of every scan, between the markers that bound them.
std::vector<std::pair<std::size_t, std::size_t>> codedData(const std::vector<unsigned char> & jpeg) {
	std::vector<std::pair<std::size_t, std::size_t>> stretches;
	// Offset 2 skips the start-of-image marker. Each segment is FF, a marker byte and a big-endian
	// length that counts its own two bytes but not the marker's, so the next segment starts 2 +
	// length further on. The walk stops at end-of-image, at a byte that is not FF, or when fewer
	// than four bytes remain.
	std::size_t offset = 2;
	while (offset + 4 <= jpeg.size() && jpeg[offset] == 0xFF && jpeg[offset + 1] != 0xD9) {
		const unsigned char marker = jpeg[offset + 1];
		offset += 2 + ((static_cast<std::size_t>(jpeg[offset + 2]) << 8) | jpeg[offset + 3]);
		// Only a start-of-scan segment (DA) is followed by coded data, and its header has just
		// been skipped, so offset is at the first coded byte.
		if (marker != 0xDA) {
			continue;
		}
		std::size_t begin = offset;
		for (; offset + 1 < jpeg.size(); ++offset) {
			// Inside coded data, FF followed by 00 is a stuffed data byte and not a marker. Any
			// other byte after FF ends the current stretch.
			if (jpeg[offset] != 0xFF || jpeg[offset + 1] == 0) {
				continue;
			}
			// Each stretch is half-open, from begin up to the FF of the marker that ends it.
			stretches.emplace_back(begin, offset);
			// A restart marker continues the same scan, with the next interval starting after its
			// two bytes. Any other marker ends the scan, and the outer loop goes on from that
			// marker; a progressive JPEG yields one or more stretches for each of its several
			// scans.
			if (!isRestartMarker(jpeg[offset + 1])) {
				break;
			}
			begin = offset + 2;
		}
	}
	return stretches;
}

} // namespace

std::vector<unsigned char> photoLikeJpeg(int width, int height, JpegCoding coding) {
	std::vector<unsigned char> rgb = photoLikeRgb(width, height);
	// jpeg_std_error installs libjpeg's standard error manager, whose fatal-error handler ends the
	// process instead of returning.
	jpeg_compress_struct compressor{};
	jpeg_error_mgr errors{};
	compressor.err = jpeg_std_error(&errors);
	jpeg_create_compress(&compressor);
	unsigned char * buffer = nullptr;
	unsigned long size = 0;
	// jpeg_mem_dest allocates and grows the output with malloc and fills buffer and size by the
	// time compression finishes, which is why std::free releases it below.
	jpeg_mem_dest(&compressor, &buffer, &size);
	compressor.image_width = static_cast<JDIMENSION>(width);
	compressor.image_height = static_cast<JDIMENSION>(height);
	compressor.input_components = 3;
	compressor.in_color_space = JCS_RGB;
	// jpeg_set_defaults reads in_color_space, so that field is set first. Quality, restarts and
	// progression come after it, because the defaults would overwrite them.
	jpeg_set_defaults(&compressor);
	jpeg_set_quality(&compressor, 90, TRUE);
	if (coding == JpegCoding::RestartInterval) {
		// One restart interval per MCU row.
		compressor.restart_in_rows = 1;
	} else if (coding == JpegCoding::Progressive) {
		jpeg_simple_progression(&compressor);
	} else if (coding == JpegCoding::Arithmetic) {
		compressor.arith_code = TRUE;
	}
	jpeg_start_compress(&compressor, TRUE);
	while (compressor.next_scanline < compressor.image_height) {
		// Rows are packed at width * 3 bytes, and next_scanline advances with each row written.
		JSAMPROW row = &rgb[static_cast<std::size_t>(compressor.next_scanline) * static_cast<std::size_t>(width) * 3];
		jpeg_write_scanlines(&compressor, &row, 1);
	}
	jpeg_finish_compress(&compressor);
	jpeg_destroy_compress(&compressor);
	// The bytes are copied out before the libjpeg buffer is freed.
	std::vector<unsigned char> jpeg(buffer, buffer + size);
	std::free(buffer);
	return jpeg;
}

std::vector<unsigned char> withChangedScanBytes(std::vector<unsigned char> jpeg, std::mt19937 & random) {
	const std::size_t changed = 4;
	std::vector<std::pair<std::size_t, std::size_t>> places;
	std::size_t count = 0;
	for (const auto & stretch : codedData(jpeg)) {
		// A stretch of length L gives L - 3 start positions whose four bytes all stay inside it.
		// For example, [100, 110) gives starts 100..106, so no marker byte is touched; stretches
		// shorter than four bytes give none.
		if (stretch.second - stretch.first >= changed) {
			places.emplace_back(stretch.first, stretch.second - changed + 1);
			count += places.back().second - places.back().first;
		}
	}
	// An empty result means there was no place to change.
	if (count == 0) {
		return {};
	}
	// One index is drawn across all start positions together, then located by subtracting each
	// place's size. With sizes 7 and 5, drawn 9 falls in the second place at offset 2.
	std::size_t drawn = random() % count;
	for (const auto & place : places) {
		const std::size_t size = place.second - place.first;
		if (drawn < size) {
			for (std::size_t i = 0; i < changed; ++i) {
				jpeg[place.first + drawn + i] = static_cast<unsigned char>(random() & 0xFF);
			}
			break;
		}
		drawn -= size;
	}
	return jpeg;
}
