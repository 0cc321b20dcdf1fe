#pragma once
// Reads a whole regular file into memory without ever blocking on a pipe or a device.

#include <cstddef>
#include <filesystem>
#include <vector>

// False when the path is not a regular file (a pipe, a device, a folder, missing), cannot be
// read, or is larger than maxBytes. Reads at most the size the file had when opened, so a
// file that grows meanwhile is read as it was.
bool ofReadRegularFile(const std::filesystem::path & path, std::size_t maxBytes, std::vector<unsigned char> & bytes);
