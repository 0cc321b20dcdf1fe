#pragma once
// A folder of its own with a copy of the built program beside its data folder, laid out as a
// user installs it: program, data/settings.json (the committed example), data/scans/.
// Removed with the object.

#include <filesystem>
#include <string>

class AppSandbox {
public:
	// A copy of the given program, by default the one built beside the tests.
	explicit AppSandbox(const std::filesystem::path & builtProgram = SCANSHOW_BINARY);
	~AppSandbox();
	AppSandbox(const AppSandbox &) = delete;
	AppSandbox & operator=(const AppSandbox &) = delete;

	// Empty when the folder could not be made.
	const std::filesystem::path & folder() const { return root; }
	std::filesystem::path program() const;
	std::filesystem::path dataFolder() const;
	std::filesystem::path scanFolder() const;

	void writeSettings(const std::string & json) const;
	// Writes bytes to a path relative to the data folder, making its folders.
	void writeDataFile(const std::filesystem::path & relativePath, const std::string & bytes) const;
	std::string readDataFile(const std::filesystem::path & relativePath) const;

private:
	std::filesystem::path root;
	std::filesystem::path programName;
};
