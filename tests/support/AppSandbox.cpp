/*
 * Makes a fresh temporary folder with mkdtemp, copies the built program into it and lays out data,
 * data/scans and data/settings.json beside it; every path accessor is derived from root. Copy and
 * folder errors only fill an error code and are not checked, and the destructor removes the whole
 * tree.
 */
#include "AppSandbox.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

AppSandbox::AppSandbox(const fs::path & builtProgram)
	: programName(builtProgram.filename()) {
	std::error_code error;
	// Mkdtemp replaces the XXXXXX in place, which is why the pattern is a mutable string and root
	// is taken from it afterwards.
	std::string pattern = (fs::temp_directory_path(error) / "scanshow-e2e-XXXXXX").string();
	// On failure root stays empty, so program() and the folders come out as relative paths such as
	// "data/scans".
	if (error || !mkdtemp(pattern.data())) {
		return;
	}
	root = pattern;
	// A copy, not a link: the program finds its data folder beside its own resolved path.
	fs::copy_file(builtProgram, program(), error);
	fs::create_directories(scanFolder(), error);
	// Each call overwrites error; none of the three results is looked at.
	fs::copy_file(fs::path(SCANSHOW_SOURCE_BIN_DIR) / "data" / "settings.json", dataFolder() / "settings.json", error);
}

AppSandbox::~AppSandbox() {
	if (!root.empty()) {
		std::error_code ignored;
		fs::remove_all(root, ignored);
	}
}

fs::path AppSandbox::program() const {
	return root / programName;
}

fs::path AppSandbox::dataFolder() const {
	return root / "data";
}

fs::path AppSandbox::scanFolder() const {
	return dataFolder() / "scans";
}

void AppSandbox::writeSettings(const std::string & json) const {
	writeDataFile("settings.json", json);
}

void AppSandbox::writeDataFile(const fs::path & relativePath, const std::string & bytes) const {
	const fs::path path = dataFolder() / relativePath;
	std::error_code ignored;
	fs::create_directories(path.parent_path(), ignored);
	// Truncation replaces earlier content; a failed write is not reported.
	std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string AppSandbox::readDataFile(const fs::path & relativePath) const {
	std::ifstream in(dataFolder() / relativePath, std::ios::binary);
	// A missing file reads as an empty string.
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
