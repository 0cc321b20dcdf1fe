#pragma once
// JPEGs written with libjpeg itself, in each of its codings: FreeImage writes neither restart
// intervals nor arithmetic coding.

#include <random>
#include <vector>

enum class JpegCoding {
	Baseline,
	// A restart marker after every row of blocks.
	RestartInterval,
	Progressive,
	Arithmetic
};

// A width x height picture with detail and noise everywhere, as a photo has, at quality 90.
std::vector<unsigned char> photoLikeJpeg(int width, int height, JpegCoding coding);

// The same JPEG with four bytes of its scans' coded data, at a place drawn from random, set to
// values drawn from random. Markers, restart markers among them, stay as they are.
std::vector<unsigned char> withChangedScanBytes(std::vector<unsigned char> jpeg, std::mt19937 & random);
