#include "ofFilePath.h"

#include <iomanip>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

struct DataPathState {
	fs::path workingDirectory;
	fs::path root;
	// Derived from the two above and kept, so that resolving a path costs no system call.
	std::string relativeRoot;
	bool relativeRootKnown = false;
};

DataPathState & state() {
	static DataPathState paths;
	return paths;
}

// Recorded at the first use when the window's creation has not recorded it yet.
const fs::path & workingDirectory() {
	DataPathState & paths = state();
	if (paths.workingDirectory.empty()) {
		std::error_code error;
		paths.workingDirectory = fs::current_path(error);
	}
	return paths.workingDirectory;
}

fs::path executableDataRoot() {
	std::error_code error;
	const fs::path executable = fs::read_symlink("/proc/self/exe", error);
	if (error) {
		return workingDirectory() / "data";
	}
	return executable.parent_path() / "data";
}

// The data folder relative to the working directory, ending in a separator; empty when
// the working directory is the data folder itself.
const std::string & relativeDataRoot() {
	DataPathState & paths = state();
	if (!paths.relativeRootKnown) {
		const fs::path root = paths.root.empty() ? executableDataRoot() : paths.root;
		std::error_code error;
		fs::path relative = fs::relative(root, workingDirectory(), error);
		if (error || relative.empty()) {
			// No relative form: the absolute folder designates the same place.
			relative = root;
		}
		paths.relativeRoot = relative == "." ? std::string() : (relative / "").string();
		paths.relativeRootKnown = true;
	}
	return paths.relativeRoot;
}

// Canonical form where it can be made, else the path unchanged. A final name is kept as
// it stands and only its folder is resolved: were a link resolved here, deleting the
// path would delete the link's target, which may lie anywhere.
fs::path canonicalKeepingName(const fs::path & path) {
	std::error_code error;
	const fs::path name = path.filename();
	if (name.empty() || name == "." || name == "..") {
		fs::path folder = fs::canonical(path, error);
		if (error) {
			return path;
		}
		if (!path.has_filename()) {
			folder /= "";
		}
		return folder;
	}
	const fs::path folder = fs::canonical(path.parent_path(), error);
	if (error) {
		return path;
	}
	return folder / name;
}

} // namespace

void ofRecordDefaultWorkingDirectory() {
	DataPathState & paths = state();
	std::error_code error;
	paths.workingDirectory = fs::current_path(error);
	paths.relativeRootKnown = false;
}

void ofSetDataPathRoot(const fs::path & root) {
	DataPathState & paths = state();
	paths.root = root.empty() || root.is_absolute() ? root : workingDirectory() / root;
	paths.relativeRootKnown = false;
}

std::string ofToDataPath(const fs::path & path, bool makeAbsolute) {
	if (path.is_absolute()) {
		return canonicalKeepingName(path).string();
	}
	const std::string & prefix = relativeDataRoot();
	const std::string & text = path.native();
	const std::string inDataFolder = text.compare(0, prefix.size(), prefix) == 0 ? text : prefix + text;
	if (!makeAbsolute) {
		return inDataFolder;
	}
	return canonicalKeepingName(workingDirectory() / inDataFolder).string();
}

std::string ofQuotedPath(const std::string & path) {
	std::ostringstream quoted;
	quoted << std::quoted(path);
	return quoted.str();
}
