#pragma once
// Paths relative to the data folder, files and directory listings.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Records the process's current directory; relative paths resolve against it from then on.
void ofRecordDefaultWorkingDirectory();

// The data folder is "data" beside the running executable unless a test sets another.
void ofSetDataPathRoot(const std::filesystem::path & root);

// A relative path is put under the data folder; an absolute one is put in canonical form
// where possible. makeAbsolute gives an absolute path against the recorded working directory.
std::string ofToDataPath(const std::filesystem::path & path, bool makeAbsolute = false);

class ofFile {
public:
	enum Mode {
		Reference,
		ReadOnly,
		WriteOnly,
		ReadWrite,
		Append
	};

	ofFile();
	ofFile(const std::filesystem::path & path, Mode mode = ReadOnly, bool binary = true);

	bool open(const std::filesystem::path & path, Mode mode = ReadOnly, bool binary = true);
	void close();

	std::string path() const;
	std::string getFileName() const;
	std::string getBaseName() const;
	std::string getExtension() const;
	std::string getAbsolutePath() const;
	bool exists() const;

	// Removes the file, or a folder only when empty unless recursive. Failures are logged
	// under "ofFile" and give false.
	bool remove(bool recursive = false);

private:
	std::string myPath;
	Mode mode = Reference;
	bool binary = true;
	std::fstream stream;
};

class ofDirectory {
public:
	ofDirectory() = default;
	explicit ofDirectory(const std::filesystem::path & path);

	void open(const std::filesystem::path & path);
	std::string path() const;
	bool exists() const;

	// Adds a lower-cased extension to the filter that listDir applies.
	void allowExt(const std::string & extension);
	// Replaces the entries by the folder's current entries that pass the filter.
	std::size_t listDir();
	std::size_t size() const;
	ofFile getFile(std::size_t position, ofFile::Mode mode = ofFile::Reference, bool binary = false) const;

private:
	std::string myPath;
	std::vector<std::string> extensions;
	std::vector<ofFile> files;
};
