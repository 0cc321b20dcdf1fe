#include "ofDirectory.h"

#include "ofFilePath.h"
#include "ofLog.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <new>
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

// The system's own enumeration: a standard directory iterator builds and splits a full
// path object per entry, which dominates the cost of a big folder.
class FolderReader {
public:
	explicit FolderReader(const std::string & path)
		: folder(::opendir(path.c_str()))
		, openError(folder ? 0 : errno) {}
	~FolderReader() {
		if (folder) {
			::closedir(folder);
		}
	}
	FolderReader(const FolderReader &) = delete;
	FolderReader & operator=(const FolderReader &) = delete;

	// The next name other than "." and "..", or null at the end or on a fault, which is
	// then set in error.
	const char * next(std::error_code & error) {
		if (!folder) {
			error = std::error_code(openError, std::generic_category());
			return nullptr;
		}
		for (;;) {
			errno = 0;
			const dirent * entry = ::readdir(folder);
			if (!entry) {
				if (errno != 0) {
					error = std::error_code(errno, std::generic_category());
				}
				return nullptr;
			}
			if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
				return entry->d_name;
			}
		}
	}

private:
	DIR * folder;
	int openError;
};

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

// The folder was resolved when opened: each entry's path is that folder and the entry's
// own name, with nothing resolved per entry.
void ofDirectory::enumerate(std::error_code & error) {
	FolderReader reader(myPath);
	while (const char * name = reader.next(error)) {
		ofFile file = ofFile::listedEntry(myPath + name);
		if (allowed(file.getExtension())) {
			files.push_back(std::move(file));
		}
	}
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
	// Opening a missing folder or something else than a folder fails as an absence.
	std::error_code error;
	try {
		enumerate(error);
	} catch (const std::bad_alloc &) {
		// A listing that finds no memory is reported like any other that cannot be read.
		files.clear();
		files.shrink_to_fit();
		error = std::make_error_code(std::errc::not_enough_memory);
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
