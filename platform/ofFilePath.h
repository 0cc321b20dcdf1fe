#pragma once
// Paths relative to the data folder.

#include <filesystem>
#include <string>

// Records the process's current directory: the data folder's relative prefix and the
// absolute form of relative paths are taken against it from then on.
void ofRecordDefaultWorkingDirectory();

// The data folder is "data" beside the running executable unless another is set here;
// an empty path restores that default.
void ofSetDataPathRoot(const std::filesystem::path & root);

// A relative path is put under the data folder (unless it already begins with the data
// folder's relative prefix); an absolute one is put in canonical form where possible.
// makeAbsolute gives an absolute path against the recorded working directory. The last
// name of a path is never resolved, so a link in a folder keeps designating the link.
std::string ofToDataPath(const std::filesystem::path & path, bool makeAbsolute = false);

// The path between double quotes, with backslashes and double quotes escaped, as the
// platform's error lines write paths.
std::string ofQuotedPath(const std::string & path);
