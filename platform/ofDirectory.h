#pragma once
// A folder's listing: its entries whose extension passes a filter, as file objects.

#include "ofFile.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

class ofDirectory {
public:
	ofDirectory() = default;
	explicit ofDirectory(const std::filesystem::path & path);

	// Resolves the path as a folder (a separator is appended to a final name) through
	// ofToDataPath without making it absolute. Nothing is listed yet; the filter is emptied.
	void open(const std::filesystem::path & path);
	// The resolved folder path.
	const std::string & path() const;
	// True when the resolved path is empty or something is there, links followed. A fault
	// other than absence counts as existing, so that listDir reports it with its reason.
	bool exists() const;

	// Adds an extension, lower-cased, to the filter; an empty filter lets every entry pass.
	void allowExt(const std::string & extension);
	// Replaces the entries by the folder's entries that pass the filter, in the order the
	// system enumerates them. Faults are logged under "ofDirectory" and leave no entry.
	std::size_t listDir();
	std::size_t size() const;
	ofFile getFile(std::size_t position, ofFile::Mode mode = ofFile::Reference, bool binary = false) const;

private:
	void enumerate(std::error_code & error);
	bool allowed(const std::string & extension) const;
	void reportListingFault(const std::error_code & error) const;

	std::string myPath;
	std::vector<std::string> extensions;
	std::vector<ofFile> files;
};
