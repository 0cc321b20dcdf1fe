#include "ofTiffMessages.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>

namespace {

void (*noteTiffMessage)(const char * message) = nullptr;

void onTiffMessage(const char *, const char * format, va_list arguments) {
	char message[1024];
	std::vsnprintf(message, sizeof message, format, arguments);
	noteTiffMessage(message);
}

} // namespace

// Debian's FreeImage decodes TIFF and reads EXIF with the system libtiff, whose own handlers
// print dozens of lines to stderr for an ordinary picture.
void ofRouteTiffMessages(void (*note)(const char * message)) {
	noteTiffMessage = note;
	TIFFSetWarningHandler(onTiffMessage);
	TIFFSetErrorHandler(onTiffMessage);
}
