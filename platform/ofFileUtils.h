#pragma once
// Paths relative to the data folder, files and directory listings.

#include "ofDirectory.h"
#include "ofFile.h"
#include "ofFilePath.h"
