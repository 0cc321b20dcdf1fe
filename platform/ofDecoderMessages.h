#pragma once
// Which messages of the decoding libraries (FreeImage, libjpeg, libtiff) say that a picture's data
// is missing or wrong. Those decoders report such faults as warnings and still return a picture,
// filled in where the data ended: grey, black or the previous row.

#include <string>

// True for a message that means data was missing or wrong: the file or a data segment ended
// early, a code could not be decoded, a restart marker was lost, a JPEG scan was finished before
// its data (bytes skipped before a marker), a strip could not be read. False for everything else,
// such as an unknown tag.
bool ofMessageMeansBrokenData(const std::string & message);
