/*
 * Gives every path, file and directory call a fixed answer without touching the file system. Paths
 * come back as given, opening a file only records its path and reports failure, and every
 * existence check, removal or listing answers false or zero.
 */
#include "ofFileUtils.h"

// Placeholder until the file services land.
void ofRecordDefaultWorkingDirectory() {}
void ofSetDataPathRoot(const std::filesystem::path &) {}
std::string ofToDataPath(const std::filesystem::path & path, bool) { return path.string(); }

ofFile::ofFile() = default;
ofFile::ofFile(const std::filesystem::path & path, Mode mode, bool binary) { open(path, mode, binary); }
// The path is kept exactly as passed, with no data folder prefix, so path() and getAbsolutePath()
// both return it unchanged.
bool ofFile::open(const std::filesystem::path & path, Mode, bool) { myPath = path.string(); return false; }
void ofFile::close() {}
std::string ofFile::path() const { return myPath; }
std::string ofFile::getFileName() const { return {}; }
std::string ofFile::getBaseName() const { return {}; }
std::string ofFile::getExtension() const { return {}; }
std::string ofFile::getAbsolutePath() const { return myPath; }
bool ofFile::exists() const { return false; }
bool ofFile::remove(bool) { return false; }

ofDirectory::ofDirectory(const std::filesystem::path & path) { open(path); }
void ofDirectory::open(const std::filesystem::path & path) { myPath = path.string(); }
std::string ofDirectory::path() const { return myPath; }
bool ofDirectory::exists() const { return false; }
void ofDirectory::allowExt(const std::string &) {}
// Nothing is listed, so size() stays 0, and getFile returns a default file whatever position it is
// asked for.
std::size_t ofDirectory::listDir() { return 0; }
std::size_t ofDirectory::size() const { return 0; }
ofFile ofDirectory::getFile(std::size_t, ofFile::Mode, bool) const { return {}; }
