// Directory objects: folder resolution, existence, the extension filter, entries, error lines.
#include "LogRecorder.h"
#include "TempFolder.h"
#include "ofDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

namespace {

// Sorted, so the comparisons do not depend on the order listDir returns entries in.
std::vector<std::string> entryPaths(const ofDirectory & dir) {
	std::vector<std::string> paths;
	for (std::size_t i = 0; i < dir.size(); ++i) {
		paths.push_back(dir.getFile(i).path());
	}
	std::sort(paths.begin(), paths.end());
	return paths;
}

} // namespace

TEST(Directory, OpenResolvesTheFolderWithATrailingSeparator) {
	TempFolder temp;
	fs::create_directories(temp / "bin/data/scans");
	DataPathScope scope(temp / "bin/data", temp / "bin");

	// A relative folder resolves against the working directory bin to data/scans/, always ending
	// in one separator.
	EXPECT_EQ(ofDirectory("scans").path(), "data/scans/");
	EXPECT_EQ(ofDirectory("scans/").path(), "data/scans/");
	EXPECT_EQ(ofDirectory("").path(), "data/");
	EXPECT_EQ(ofDirectory(temp / "bin/data/scans/../scans").path(), (temp / "bin/data/scans/").string());
	// A missing absolute folder is kept as given, with only a separator added.
	EXPECT_EQ(ofDirectory(temp / "missing").path(), (temp / "missing/").string());
}

TEST(Directory, ExistsFollowsLinksAndAcceptsTheEmptyPath) {
	TempFolder temp;
	fs::create_directories(temp / "data/scans");
	writeFile(temp / "data/file.jpg");
	fs::create_directory_symlink(temp / "data/scans", temp / "data/link");
	fs::create_directory_symlink(temp / "data/gone", temp / "data/dangling");
	DataPathScope scope(temp / "data", temp / "data");

	EXPECT_TRUE(ofDirectory("").exists());
	EXPECT_TRUE(ofDirectory("scans").exists());
	EXPECT_TRUE(ofDirectory("link").exists());
	EXPECT_FALSE(ofDirectory("dangling").exists());
	EXPECT_FALSE(ofDirectory("missing").exists());
	// The file exists, but the folder path ends with a separator, which a regular file cannot
	// satisfy.
	EXPECT_FALSE(ofDirectory("file.jpg").exists()) << "a file is no folder once a separator follows it";
}

TEST(Directory, ListDirErrorLines) {
	TempFolder temp;
	fs::create_directories(temp / "data");
	writeFile(temp / "data/plain");
	DataPathScope scope(temp / "data", temp / "data");

	// Each failure below returns 0 and logs exactly one error line, in call order.
	LogRecorder log;
	ofDirectory empty("");
	EXPECT_EQ(empty.listDir(), 0u);
	ofDirectory missing(temp / "we \"said\" \\ no");
	EXPECT_EQ(missing.listDir(), 0u);
	ofDirectory file("plain");
	EXPECT_EQ(file.listDir(), 0u);
	// The logged path is the escaped form, with quotes and backslashes preceded by a backslash and
	// the trailing separator added, wrapped once more in literal quotes by the message.
	const std::string missingPath = (temp / "we \\\"said\\\" \\\\ no/").string();
	EXPECT_EQ(log.lines(), (Lines{
		"[ error ] ofDirectory: listDir(): directory path is empty",
		"[ error ] ofDirectory: listDir:() source directory does not exist: \"\"" + missingPath + "\"\"",
		"[ error ] ofDirectory: listDir:() source directory does not exist: \"\"plain/\"\"",
	}));
}

TEST(Directory, ListDirFiltersByTheLastExtension) {
	TempFolder temp;
	for (const char * name : {"a.jpg", "B.JPEG", "c.Png", ".jpg", "notes", "archive.jpg.txt", "photo.final.png", ".hidden.gif", "x.tiff"}) {
		writeFile(temp / name);
	}
	fs::create_directory(temp / "2024.jpg");
	// Entries are the folder path plus a separator plus the name, so expected paths are built the
	// same way.
	const std::string folder = temp.path().string() + "/";

	ofDirectory dir(temp.path());
	dir.allowExt("JPG");
	dir.allowExt("jpeg");
	dir.allowExt("png");
	dir.allowExt("gif");
	LogRecorder log;
	// Six match: extensions compare without case and only after the last dot, a folder named
	// 2024.jpg counts, ".jpg" has no extension, and archive.jpg.txt, x.tiff and notes fall outside
	// the filter.
	EXPECT_EQ(dir.listDir(), 6u);
	EXPECT_EQ(entryPaths(dir), (std::vector<std::string>{
		folder + ".hidden.gif", folder + "2024.jpg", folder + "B.JPEG", folder + "a.jpg", folder + "c.Png", folder + "photo.final.png"}));
	EXPECT_EQ(log.lines(), Lines{});

	ofDirectory unfiltered(temp.path());
	// Ten is the nine files plus the 2024.jpg folder, with .jpg and .hidden.gif included.
	EXPECT_EQ(unfiltered.listDir(), 10u) << "without a filter every entry is listed, dot entries never";

	// Listing again replaces the entries.
	fs::remove(temp / "a.jpg");
	// Five rather than eleven shows the old list was dropped, not appended to.
	EXPECT_EQ(dir.listDir(), 5u);
}

TEST(Directory, EntriesAreReferencesOnTheFolderAndTheirName) {
	TempFolder temp;
	fs::create_directories(temp / "bin/data/scans");
	writeFile(temp / "bin/data/scans/0001.jpg", "pixels");
	DataPathScope scope(temp / "bin/data", temp / "bin");

	ofDirectory dir("scans");
	dir.listDir();
	ASSERT_EQ(dir.size(), 1u);
	ofFile entry = dir.getFile(0, ofFile::Reference);
	// The entry path is the directory's resolved path followed by the file name, still relative to
	// the working directory bin.
	EXPECT_EQ(entry.path(), "data/scans/0001.jpg");
	EXPECT_EQ(entry.getBaseName(), "0001");
	EXPECT_EQ(entry.getAbsolutePath(), (temp / "bin/data/scans/0001.jpg").string());
	EXPECT_EQ(entry.readToString(), "") << "no file is opened in reference mode";
	// Asked for read-only, the same entry opens and reads back the bytes written above.
	EXPECT_EQ(dir.getFile(0, ofFile::ReadOnly, true).readToString(), "pixels");
}
