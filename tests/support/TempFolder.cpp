/*
 * Creates a unique per-test folder with mkdtemp and removes it recursively on destruction.
 * writeFile creates missing parent folders before writing. DataPathScope changes the working
 * directory and the data path root for its lifetime, restoring both afterwards.
 */
#include "TempFolder.h"

#include "ofFilePath.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
	std::string pattern = (fs::temp_directory_path() / "scanshow-test-XXXXXX").string();
	// mkdtemp replaces the XXXXXX in place, so the same string then names the created folder.
	if (!mkdtemp(pattern.data())) {
		throw std::runtime_error("cannot create a temporary folder");
	}
	// canonical resolves any symbolic links in the temp path, so root is absolute and free of
	// them.
	root = fs::canonical(pattern);
}

TempFolder::~TempFolder() {
	std::error_code error;
	// The error_code overload keeps the destructor from throwing.
	fs::remove_all(root, error);
}

void writeFile(const fs::path & path, const std::string & content) {
	fs::create_directories(path.parent_path());
	std::ofstream out(path, std::ios::binary);
	out << content;
	if (!out) {
		throw std::runtime_error("cannot write " + path.string());
	}
}

DataPathScope::DataPathScope(const fs::path & root, const fs::path & workingDirectory)
	: previousWorkingDirectory(fs::current_path()) {
	if (!workingDirectory.empty()) {
		fs::current_path(workingDirectory);
	}
	// The working directory is changed first so that the recorded default is the new one; the
	// destructor restores it and records again.
	ofRecordDefaultWorkingDirectory();
	ofSetDataPathRoot(root);
}

DataPathScope::~DataPathScope() {
	std::error_code error;
	fs::current_path(previousWorkingDirectory, error);
	ofRecordDefaultWorkingDirectory();
	ofSetDataPathRoot({});
}
