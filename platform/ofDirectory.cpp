#include "ofDirectory.h"

#include "ofFilePath.h"
#include "ofLog.h"

#include <algorithm>
#include <cassert>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Extensions are ASCII; other bytes are left as they are.
std::string lowerAscii(std::string text) {
	for (char & c : text) {
		if (c >= 'A' && c <= 'Z') {
			c = static_cast<char>(c - 'A' + 'a');
		}
	}
	return text;
}

bool isAbsence(const std::error_code & error) {
	return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

} // namespace

ofDirectory::ofDirectory(const fs::path & path) {
	open(path);
}

void ofDirectory::open(const fs::path & path) {
	fs::path folder = path;
	if (folder.has_filename()) {
		folder /= "";
	}
	myPath = ofToDataPath(folder);
	extensions.clear();
	files.clear();
}

const std::string & ofDirectory::path() const {
	return myPath;
}

bool ofDirectory::exists() const {
	if (myPath.empty()) {
		return true;
	}
	std::error_code error;
	return fs::status(myPath, error).type() != fs::file_type::not_found;
}

void ofDirectory::allowExt(const std::string & extension) {
	extensions.push_back(lowerAscii(extension));
}

bool ofDirectory::allowed(const std::string & extension) const {
	if (extensions.empty()) {
		return true;
	}
	if (extension.empty()) {
		return false;
	}
	return std::find(extensions.begin(), extensions.end(), lowerAscii(extension)) != extensions.end();
}

void ofDirectory::reportListingFault(const std::error_code & error) const {
	if (isAbsence(error)) {
		ofLogError("ofDirectory") << "listDir:() source directory does not exist: \"" << ofQuotedPath(myPath) << "\"";
	} else {
		ofLogError("ofDirectory") << "listDir(): unable to list \"" << ofQuotedPath(myPath) << "\": " << error.message();
	}
}

std::size_t ofDirectory::listDir() {
	files.clear();
	if (myPath.empty()) {
		ofLogError("ofDirectory") << "listDir(): directory path is empty";
		return 0;
	}
	std::error_code error;
	const fs::file_status status = fs::status(myPath, error);
	if (!error && !fs::is_directory(status)) {
		error = std::make_error_code(std::errc::not_a_directory);
	}
	if (!error) {
		// The folder was resolved when opened: each entry's path is that folder and the
		// entry's own name, with nothing resolved per entry.
		fs::directory_iterator entry(myPath, error);
		for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
			ofFile file = ofFile::listedEntry(myPath + entry->path().filename().native());
			if (allowed(file.getExtension())) {
				files.push_back(std::move(file));
			}
		}
	}
	if (error) {
		files.clear();
		reportListingFault(error);
	}
	return files.size();
}

std::size_t ofDirectory::size() const {
	return files.size();
}

ofFile ofDirectory::getFile(std::size_t position, ofFile::Mode mode, bool binary) const {
	assert(position < files.size());
	ofFile file = files[position];
	if (mode != ofFile::Reference) {
		file.open(file.path(), mode, binary);
	}
	return file;
}
