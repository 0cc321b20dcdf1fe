/*
 * Lists the scan folder's image files by extension and sorts them by base name, so the last entry
 * is the one treated as newest.
 */
#include "ofApp.h"

#include "ofLog.h"

#include <algorithm>

std::vector<ofFile> ofApp::listScanImages() {
	ofDirectory dir{std::filesystem::path(scanDirPath)};
	// An empty list makes callers show nothing new and delete nothing.
	if (!dir.exists()) {
		ofLogWarning("ofApp") << "Scan directory does not exist: " << scanDirPath;
		return {};
	}
	for (const char * extension : {"jpg", "jpeg", "png", "bmp", "tif", "tiff", "gif"}) {
		dir.allowExt(extension);
	}
	dir.listDir();

	std::vector<ofFile> imageFiles;
	imageFiles.reserve(dir.size());
	for (std::size_t i = 0; i < dir.size(); ++i) {
		imageFiles.push_back(dir.getFile(i, ofFile::Reference));
	}
	std::sort(imageFiles.begin(), imageFiles.end(), byBaseName());
	return imageFiles;
}

// string_view compares through char_traits<char>, which orders bytes as unsigned char.
bool byBaseName::operator()(const ofFile & a, const ofFile & b) const {
	// Only base names count: two files differing just in extension compare equal, and std::sort
	// leaves their order unspecified.
	return a.getBaseName().compare(b.getBaseName()) < 0;
}
