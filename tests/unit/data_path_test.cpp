// Resolution of paths against the data folder: prefixes, canonical forms, links kept.
#include "TempFolder.h"
#include "ofFilePath.h"

#include <gtest/gtest.h>

#include <string>

namespace fs = std::filesystem;

namespace {

// "@" in a case stands for the temporary folder.
std::string expand(const std::string & text, const fs::path & root) {
	// Only the first '@' is replaced, so with a root of /tmp/t the text "@/bin/data/" becomes
	// "/tmp/t/bin/data/" and text without '@' comes back unchanged.
	const std::size_t at = text.find('@');
	return at == std::string::npos ? text : text.substr(0, at) + root.string() + text.substr(at + 1);
}

// The working directory is relative to the temporary folder, and the expected string is the exact
// text ofToDataPath must return, with '@' expanded.
struct DataPathCase {
	const char * workingDirectory;
	const char * input;
	bool makeAbsolute;
	const char * expected;
};

} // namespace

// The tree has a folder link outside the data folder that points into data/scans, and a file link
// inside scans that points out to outside.jpg, so both directions of link resolution are covered.
TEST(DataPath, ResolvesAgainstTheDataFolderFromEachWorkingDirectory) {
	TempFolder temp;
	fs::create_directories(temp / "bin/data/scans");
	writeFile(temp / "bin/data/settings.json");
	writeFile(temp / "outside.jpg");
	fs::create_directory_symlink(temp / "bin/data/scans", temp / "scanslink");
	fs::create_symlink(temp / "outside.jpg", temp / "bin/data/scans/link.jpg");

	// Relative results are relative to the working directory: "scans" gives "data/scans" from bin,
	// "scans" from bin/data, and "bin/data/scans" from the temporary folder itself.
	const DataPathCase cases[] = {
		{"bin", "scans", false, "data/scans"},
		{"bin", "scans/", false, "data/scans/"},
		{"bin", "data/scans", false, "data/scans"},
		{"bin", "", false, "data/"},
		{"bin", "settings.json", true, "@/bin/data/settings.json"},
		{"bin", "scans/", true, "@/bin/data/scans/"},
		{"bin", "data/scans/../scans/", true, "@/bin/data/scans/"},
		{"bin", "", true, "@/bin/data/"},
		// The canonical form of a missing file's folder still counts; a missing folder's does not.
		{"bin", "gone.jpg", true, "@/bin/data/gone.jpg"},
		{"bin", "missing/x.jpg", true, "@/bin/data/missing/x.jpg"},
		{"bin/data", "", false, ""},
		{"bin/data", "scans", false, "scans"},
		{"bin/data", "", true, "@/bin/data/"},
		{"", "scans", false, "bin/data/scans"},
		{"", "scans/a.jpg", true, "@/bin/data/scans/a.jpg"},
		// Absolute paths: canonical where possible, a folder's trailing separator kept.
		{"bin", "@/bin/data/scans/../scans/", false, "@/bin/data/scans/"},
		{"bin", "@/bin/data/scans", true, "@/bin/data/scans"},
		{"bin", "@/scanslink/", false, "@/bin/data/scans/"},
		{"bin", "@/scanslink/a.jpg", false, "@/bin/data/scans/a.jpg"},
		{"bin", "@/nowhere/../b/", false, "@/nowhere/../b/"},
		{"bin", "@/bin/data/scans/.", false, "@/bin/data/scans"},
		// A link as the last name is kept: deleting it must not reach its target.
		{"bin", "@/bin/data/scans/link.jpg", false, "@/bin/data/scans/link.jpg"},
		{"bin", "scans/link.jpg", true, "@/bin/data/scans/link.jpg"},
		{"bin", "@/scanslink/link.jpg", true, "@/bin/data/scans/link.jpg"},
	};
	for (const DataPathCase & c : cases) {
		SCOPED_TRACE(testing::Message() << "from \"" << c.workingDirectory << "\": \"" << c.input << "\""
											<< (c.makeAbsolute ? " absolute" : ""));
		// The scope is built anew for each case with the same data folder but that case's working
		// directory.
		DataPathScope scope(temp / "bin/data", temp / c.workingDirectory);
		// Input and expectation are expanded with the same root, so absolute cases compare whole
		// strings.
		EXPECT_EQ(ofToDataPath(expand(c.input, temp.path()), c.makeAbsolute), expand(c.expected, temp.path()));
	}
}

TEST(DataPath, DefaultDataFolderIsBesideTheExecutable) {
	// An empty data folder makes ofToDataPath fall back to its default location.
	DataPathScope scope({});
	const fs::path executable = fs::read_symlink("/proc/self/exe");
	// Both sides go through weakly_canonical, so links or dot segments in the executable's path
	// cannot make equal places compare unequal.
	const fs::path expected = fs::weakly_canonical(executable.parent_path() / "data" / "settings.json");
	EXPECT_EQ(fs::weakly_canonical(ofToDataPath("settings.json", true)), expected);
	EXPECT_EQ(fs::weakly_canonical(fs::current_path() / ofToDataPath("settings.json")), expected);
}

TEST(DataPath, QuotedPathEscapesBackslashesAndQuotes) {
	// Each backslash and double quote gets a backslash before it, so /x\y"z becomes "/x\\y\"z"
	// inside the outer quotes.
	EXPECT_EQ(ofQuotedPath("/a b/c.jpg"), "\"/a b/c.jpg\"");
	EXPECT_EQ(ofQuotedPath("/x\\y\"z"), "\"/x\\\\y\\\"z\"");
}
