// File objects: name parts, stored and absolute paths, reading, and removal with its error lines.
#include "LogRecorder.h"
#include "TempFolder.h"
#include "ofFile.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

// Only the last dot of the name counts. A name that is just a leading dot and a word has no
// extension, a trailing dot gives an empty one, and a dot in a folder name is ignored.
TEST(File, BaseNameAndExtension) {
	struct Case {
		const char * path;
		const char * baseName;
		const char * extension;
	};
	const Case cases[] = {
		{"/s/0001.jpg", "0001", "jpg"},
		{"/s/photo.final.png", "photo.final", "png"},
		{"/s/.hidden.jpg", ".hidden", "jpg"},
		{"/s/IMG.JPG", "IMG", "JPG"},
		{"/s/.jpg", ".jpg", ""},
		{"/s/notes", "notes", ""},
		{"/s/trailing.", "trailing", ""},
		{"/s/.", ".", ""},
		{"/s/..", "..", ""},
		{"/s/archive.jpg.txt", "archive.jpg", "txt"},
		{"/s.d/name", "name", ""},
		// A colon is an ordinary character in names here: time stamps keep their order.
		{"/s/2024-05-01T10:20:30.jpg", "2024-05-01T10:20:30", "jpg"},
		{"relative/a b.tif", "a b", "tif"},
	};
	for (const Case & c : cases) {
		SCOPED_TRACE(c.path);
		// Reference mode opens nothing, so the name parts come from the path alone.
		const ofFile file(c.path, ofFile::Reference);
		EXPECT_EQ(file.getBaseName(), c.baseName);
		EXPECT_EQ(file.getExtension(), c.extension);
	}
}

TEST(File, ReadOnlyOpensRegularFilesOnly) {
	TempFolder temp;
	DataPathScope scope(temp / "data", temp.path());
	writeFile(temp / "data/text.json", "{\"a\": 1}\n");
	fs::create_directory(temp / "data/folder.json");

	ofFile file("text.json", ofFile::ReadOnly, true);
	// The stored path stays relative to the root given to DataPathScope and is not made absolute.
	EXPECT_EQ(file.path(), "data/text.json");
	EXPECT_EQ(file.readToString(), "{\"a\": 1}\n");

	ofFile copy(file);
	EXPECT_EQ(copy.readToString(), "{\"a\": 1}\n") << "a copy opens its own stream";

	// A file opened only as a reference reads as empty, as do a folder and a missing file opened
	// read-only.
	EXPECT_EQ(ofFile("text.json", ofFile::Reference).readToString(), "");
	EXPECT_EQ(ofFile("folder.json", ofFile::ReadOnly).readToString(), "");
	EXPECT_EQ(ofFile("missing.json", ofFile::ReadOnly).readToString(), "");
	EXPECT_FALSE(ofFile().open("folder.json", ofFile::ReadOnly, true));
	// A missing file is fine as a reference but not as a file to read.
	EXPECT_TRUE(ofFile().open("missing.json", ofFile::Reference, true));
}

TEST(File, ReadOnlyOnAPipeNeitherWaitsNorOpensAndRemovalStillWorks) {
	TempFolder temp;
	const fs::path pipe = temp / "scan.jpg";
	// A named pipe at 0600 with no writer, which a blocking open would wait on forever.
	ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
	LogRecorder log;
	// No writer ever comes: a blocking open would never return.
	ofFile file(pipe, ofFile::ReadOnly, true);
	EXPECT_EQ(file.readToString(), "");
	EXPECT_FALSE(ofFile().open(pipe, ofFile::ReadOnly, true));
	EXPECT_TRUE(file.remove(false));
	// symlink_status checks the entry itself, so this shows the pipe is gone without ever opening
	// it.
	EXPECT_FALSE(fs::exists(fs::symlink_status(pipe)));
	EXPECT_EQ(log.lines(), Lines{});
}

// Without recursion, remove handles files, empty folders and links; a link to a file or folder is
// removed and its target is kept.
TEST(File, RemoveDeletesFilesEmptyFoldersAndLinksOnly) {
	TempFolder temp;
	writeFile(temp / "outside/target.jpg", "keep");
	writeFile(temp / "scans/plain.jpg");
	fs::create_directories(temp / "scans/empty.jpg");
	fs::create_symlink(temp / "outside/target.jpg", temp / "scans/link.jpg");
	fs::create_directory_symlink(temp / "outside", temp / "scans/folderlink.jpg");
	fs::create_symlink(temp / "nowhere", temp / "scans/dangling.jpg");
	writeFile(temp / "scans/tree/inner/deep.jpg");

	LogRecorder log;
	for (const char * name : {"plain.jpg", "empty.jpg", "link.jpg", "folderlink.jpg", "dangling.jpg"}) {
		SCOPED_TRACE(name);
		ofFile file(temp / "scans" / name, ofFile::ReadOnly, true);
		EXPECT_TRUE(file.remove(false));
		EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "scans" / name)));
	}
	ofFile tree(temp / "scans/tree", ofFile::Reference);
	// Removing a tree of folders needs recursion set to true.
	EXPECT_TRUE(tree.remove(true));
	EXPECT_FALSE(fs::exists(temp / "scans/tree"));
	EXPECT_EQ(log.lines(), Lines{});
	EXPECT_TRUE(fs::exists(temp / "outside/target.jpg"));
}

TEST(File, RemoveFailuresWriteOneErrorLineEach) {
	TempFolder temp;
	writeFile(temp / "full.jpg/inside.txt");
	const std::string full = (temp / "full.jpg").string();

	LogRecorder log;
	// Each failure logs exactly one line: an empty path, a missing file, and a folder that still
	// has content with recursion off.
	EXPECT_FALSE(ofFile().remove());
	EXPECT_FALSE(ofFile(temp / "missing.jpg").remove());
	EXPECT_FALSE(ofFile(full).remove(false));
	EXPECT_EQ(log.lines(), (Lines{
		"[ error ] ofFile: remove(): file path is empty",
		"[ error ] ofFile: remove(): file does not exist",
		"[ error ] ofFile: remove(): unable to remove \"\"" + full + "\"\": Directory not empty",
	}));
	// The failed removal left the folder's content in place.
	EXPECT_TRUE(fs::exists(temp / "full.jpg/inside.txt"));
}
