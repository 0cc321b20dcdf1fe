#pragma once
// Real folders for tests: a fresh temporary folder, and the data folder and working
// directory of the path services set for one scope.

#include <filesystem>
#include <string>

// A new folder under the system's temporary folder, removed with its content at the end.
class TempFolder {
public:
	TempFolder();
	~TempFolder();
	TempFolder(const TempFolder &) = delete;
	TempFolder & operator=(const TempFolder &) = delete;

	const std::filesystem::path & path() const { return root; }
	std::filesystem::path operator/(const std::filesystem::path & relative) const { return root / relative; }

private:
	std::filesystem::path root;
};

// Creates the folders leading to path and writes content into it.
void writeFile(const std::filesystem::path & path, const std::string & content = {});

// Points the data folder at root for the scope, optionally with workingDirectory as the
// process's current and recorded directory; restores both afterwards.
class DataPathScope {
public:
	explicit DataPathScope(const std::filesystem::path & root, const std::filesystem::path & workingDirectory = {});
	~DataPathScope();
	DataPathScope(const DataPathScope &) = delete;
	DataPathScope & operator=(const DataPathScope &) = delete;

private:
	std::filesystem::path previousWorkingDirectory;
};
