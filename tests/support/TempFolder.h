/*
 * A per-test folder named from the process id and a per-process counter, so folders of other test
 * processes and of earlier instances get other names. Filesystem errors are ignored throughout.
 */
#pragma once
// A fresh folder under the system's temp folder for one test, removed with everything in it.

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class TempFolder {
public:
	TempFolder() {
		static int counter = 0;
		folder = std::filesystem::temp_directory_path()
			/ ("scanshow-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
		std::error_code error;
		// A leftover folder with the same name is removed before the folder is created again, so
		// the test starts empty.
		std::filesystem::remove_all(folder, error);
		std::filesystem::create_directories(folder, error);
	}
	~TempFolder() {
		std::error_code error;
		std::filesystem::remove_all(folder, error);
	}
	TempFolder(const TempFolder &) = delete;
	TempFolder & operator=(const TempFolder &) = delete;

	const std::filesystem::path & path() const { return folder; }
	std::filesystem::path operator/(const std::string & name) const { return folder / name; }

private:
	std::filesystem::path folder;
};
