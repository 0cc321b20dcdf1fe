#pragma once
// A file by its path: the parts of its name, its absolute path, reading and removal.

#include "ofRegularFile.h"

#include <filesystem>
#include <string>
#include <string_view>

class ofFile {
public:
	enum Mode {
		// Holds the path only; nothing is open.
		Reference,
		// Holds the file open for reading when the path is a regular file.
		ReadOnly
	};

	ofFile() = default;
	// The path goes through ofToDataPath without being made absolute.
	explicit ofFile(const std::filesystem::path & path, Mode mode = ReadOnly, bool binary = true);
	// A copy opens the file again in the same mode.
	ofFile(const ofFile & other);
	ofFile & operator=(const ofFile & other);
	ofFile(ofFile && other) noexcept = default;
	ofFile & operator=(ofFile && other) noexcept = default;

	// False when the mode asks for an open file that could not be opened.
	bool open(const std::filesystem::path & path, Mode mode = ReadOnly, bool binary = true);
	void close();

	const std::string & path() const;
	// The name without its extension: the text before the name's last dot, a leading dot
	// not counting. A view into the stored path, found once when the path is set, so that
	// sorting a listing neither searches nor allocates.
	std::string_view getBaseName() const { return std::string_view(myPath).substr(baseNameStart, baseNameLength); }
	// The text after the name's last dot, a leading dot not counting; empty without one.
	std::string getExtension() const;
	std::string getAbsolutePath() const;

	// What follows the content read before, up to the length the file had when opened, when
	// it is open; else empty.
	std::string readToString();

	// Removes the file, a link itself (never its target), or a folder: when empty, or with
	// all its content when recursive. Failures are logged under "ofFile" and give false.
	bool remove(bool recursive = false);

private:
	friend class ofDirectory;

	// An entry of a listing, whose folder is resolved already: the path is kept as given.
	static ofFile listedEntry(std::string resolvedPath);

	void setPath(std::string resolvedPath);
	bool openStream(Mode newMode, bool newBinary);

	std::string myPath;
	std::size_t baseNameStart = 0;
	std::size_t baseNameLength = 0;
	Mode mode = Reference;
	bool binary = true;
	ofRegularFile file;
};
