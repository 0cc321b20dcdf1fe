#pragma once
// Stray bytes that some encoders and cameras leave between the segments of a JPEG's header.
// libjpeg skips them with a warning, and passes on only its first warning of a picture: left in,
// they would hide what it finds wrong in the scans.

#include <vector>

// The same JPEG without the bytes that stand, in front of its first scan, where a marker should
// follow the segment before (0xFF fill bytes stay: they are allowed); empty when it has none.
std::vector<unsigned char> ofJpegWithoutHeaderStrayBytes(const std::vector<unsigned char> & jpeg);
