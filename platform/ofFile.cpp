#include "ofFile.h"

#include "ofFilePath.h"
#include "ofLog.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string_view fileNameOf(std::string_view path) {
	const std::size_t separator = path.rfind('/');
	return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// The dot that starts the extension, or npos: the last one, unless it begins the name.
std::size_t extensionDot(std::string_view name) {
	if (name == "." || name == "..") {
		return std::string_view::npos;
	}
	const std::size_t dot = name.rfind('.');
	return dot == 0 ? std::string_view::npos : dot;
}

} // namespace

ofFile::ofFile(const fs::path & path, Mode mode, bool binary) {
	open(path, mode, binary);
}

ofFile::ofFile(const ofFile & other)
	: myPath(other.myPath)
	, baseNameStart(other.baseNameStart)
	, baseNameLength(other.baseNameLength) {
	openStream(other.mode, other.binary);
}

ofFile & ofFile::operator=(const ofFile & other) {
	if (this != &other) {
		myPath = other.myPath;
		baseNameStart = other.baseNameStart;
		baseNameLength = other.baseNameLength;
		openStream(other.mode, other.binary);
	}
	return *this;
}

ofFile ofFile::listedEntry(std::string resolvedPath) {
	ofFile entry;
	entry.setPath(std::move(resolvedPath));
	return entry;
}

bool ofFile::open(const fs::path & path, Mode newMode, bool newBinary) {
	setPath(ofToDataPath(path));
	return openStream(newMode, newBinary);
}

void ofFile::close() {
	file = ofRegularFile();
}

void ofFile::setPath(std::string resolvedPath) {
	myPath = std::move(resolvedPath);
	const std::string_view name = fileNameOf(myPath);
	baseNameStart = myPath.size() - name.size();
	baseNameLength = std::min(name.size(), extensionDot(name));
}

bool ofFile::openStream(Mode newMode, bool newBinary) {
	close();
	mode = newMode;
	binary = newBinary;
	if (mode == Reference) {
		return true;
	}
	// Only a regular file is opened, and without waiting: a pipe or a device, even one
	// renamed over the entry after it was looked at, could block for ever.
	file = ofOpenRegularFile(myPath);
	return file.isOpen();
}

const std::string & ofFile::path() const {
	return myPath;
}

std::string ofFile::getExtension() const {
	const std::string_view name = fileNameOf(myPath);
	const std::size_t dot = extensionDot(name);
	return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string ofFile::getAbsolutePath() const {
	return ofToDataPath(myPath, true);
}

std::string ofFile::readToString() {
	std::vector<unsigned char> content;
	if (!file.read(static_cast<std::size_t>(file.size()), content)) {
		return {};
	}
	return std::string(content.begin(), content.end());
}

bool ofFile::remove(bool recursive) {
	if (myPath.empty()) {
		ofLogError("ofFile") << "remove(): file path is empty";
		return false;
	}
	// The entry itself is looked at: a dangling link exists and is removed like a file.
	std::error_code error;
	const fs::file_status status = fs::symlink_status(myPath, error);
	if (status.type() == fs::file_type::not_found) {
		ofLogError("ofFile") << "remove(): file does not exist";
		return false;
	}
	if (!error) {
		// A file this process holds open could not be removed on some systems.
		openStream(Reference, binary);
		if (recursive) {
			fs::remove_all(myPath, error);
		} else {
			fs::remove(myPath, error);
		}
	}
	if (error) {
		ofLogError("ofFile") << "remove(): unable to remove \"" << ofQuotedPath(myPath) << "\": " << error.message();
		return false;
	}
	return true;
}
