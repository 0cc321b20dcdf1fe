#pragma once
// Camera-like pictures for the benchmarks: fine gradients that no format compresses to nothing,
// so decoding costs what a real scan costs, with an optional block of one colour in the centre
// for a reader of the screen to recognise.

#include <FreeImage.h>

#include <filesystem>
#include <optional>

struct BenchColor {
	unsigned char r = 0;
	unsigned char g = 0;
	unsigned char b = 0;
};

// A width x height picture saved in the format with the flags; with alpha it has four channels
// of varying opacity. False when FreeImage cannot write it.
bool writeBenchPicture(const std::filesystem::path & path, int width, int height, FREE_IMAGE_FORMAT format, int flags,
	bool alpha = false, std::optional<BenchColor> centre = std::nullopt);
