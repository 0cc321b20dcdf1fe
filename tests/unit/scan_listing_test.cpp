// The scan listing: its entries, their order by base name, absolute paths, folder lines.
#include "LogRecorder.h"
#include "TempFolder.h"
#include "ofApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

namespace {

std::vector<std::string> names(const std::vector<ofFile> & files) {
	std::vector<std::string> result;
	for (const ofFile & file : files) {
		result.push_back(fs::path(file.path()).filename().string());
	}
	return result;
}

std::vector<std::string> absolutePaths(const std::vector<ofFile> & files) {
	std::vector<std::string> result;
	for (const ofFile & file : files) {
		result.push_back(file.getAbsolutePath());
	}
	return result;
}

} // namespace

TEST(ScanListing, MissingFolderWarnsWithTheSettingAtEveryCall) {
	TempFolder temp;
	DataPathScope scope(temp / "data");
	ofApp app;
	app.scanDirPath = "no/such/../folder";
	LogRecorder log;
	EXPECT_TRUE(app.listScanImages().empty());
	EXPECT_TRUE(app.listScanImages().empty());
	const std::string warning = "[warning] ofApp: Scan directory does not exist: no/such/../folder";
	EXPECT_EQ(log.lines(), (Lines{warning, warning}));

	log.clear();
	app.scanDirPath = "";
	EXPECT_TRUE(app.listScanImages().empty());
	EXPECT_EQ(log.lines(), Lines{"[warning] ofApp: Scan directory does not exist: "}) << "no data folder either";
}

TEST(ScanListing, EmptySettingListsTheDataFolderWithoutItsSettings) {
	TempFolder temp;
	writeFile(temp / "bin/data/settings.json", "{}");
	writeFile(temp / "bin/data/0002.png");
	writeFile(temp / "bin/data/0001.jpg");
	DataPathScope scope(temp / "bin/data", temp / "bin");
	ofApp app;
	LogRecorder log;
	const std::vector<ofFile> files = app.listScanImages();
	EXPECT_EQ(names(files), (std::vector<std::string>{"0001.jpg", "0002.png"}));
	EXPECT_EQ(files.back().path(), "data/0002.png");
	EXPECT_EQ(files.back().getAbsolutePath(), (temp / "bin/data/0002.png").string());
	EXPECT_EQ(log.lines(), Lines{});
}

TEST(ScanListing, EmptySettingFromInsideTheDataFolderIsAnEmptyPath) {
	TempFolder temp;
	writeFile(temp / "data/0001.jpg");
	DataPathScope scope(temp / "data", temp / "data");
	ofApp app;
	LogRecorder log;
	EXPECT_TRUE(app.listScanImages().empty());
	EXPECT_EQ(log.lines(), Lines{"[ error ] ofDirectory: listDir(): directory path is empty"});
}

TEST(ScanListing, EntriesAndOrder) {
	TempFolder temp;
	const char * const present[] = {"IMG_0001.JPG", "b.Tif", "photo.final.png", "Scan_2.jpg", "scan_1.png", "10.jpg", "9.jpg",
		"shot.jpg", "shot_1.jpg", ".hidden.gif", "x.bmp", "y.jpeg", "z.tiff", "\xC3\xA9t\xC3\xA9.jpg"};
	const char * const absent[] = {".jpg", "notes", "archive.jpg.txt", "settings.json", "image.webp", "trailing.jpg."};
	for (const char * name : present) {
		writeFile(temp / "scans" / name);
	}
	for (const char * name : absent) {
		writeFile(temp / "scans" / name);
	}
	fs::create_directory(temp / "scans/2024.jpg");
	fs::create_directory(temp / "scans/sub");
	writeFile(temp / "scans/sub/0000.jpg");

	ofApp app;
	app.scanDirPath = (temp / "scans").string();
	LogRecorder log;
	const std::vector<ofFile> files = app.listScanImages();
	// Byte order: "." before digits before upper case before "_" before lower case before
	// bytes above 127; a prefix before its extensions.
	EXPECT_EQ(names(files), (std::vector<std::string>{".hidden.gif", "10.jpg", "2024.jpg", "9.jpg", "IMG_0001.JPG", "Scan_2.jpg",
		"b.Tif", "photo.final.png", "scan_1.png", "shot.jpg", "shot_1.jpg", "x.bmp", "y.jpeg", "z.tiff", "\xC3\xA9t\xC3\xA9.jpg"}));
	EXPECT_EQ(log.lines(), Lines{});
}

TEST(ScanListing, AbsolutePathsAreStableAcrossCalls) {
	TempFolder temp;
	for (const char * name : {"a.jpg", "b.jpg", "c.png"}) {
		writeFile(temp / "data/scans" / name);
	}
	DataPathScope scope(temp / "data");
	ofApp app;
	for (const std::string & setting : {std::string("scans"), (temp / "data/scans/").string(), (temp / "data/../data/scans").string()}) {
		SCOPED_TRACE(setting);
		app.scanDirPath = setting;
		const std::vector<std::string> first = absolutePaths(app.listScanImages());
		EXPECT_EQ(first, (std::vector<std::string>{(temp / "data/scans/a.jpg").string(), (temp / "data/scans/b.jpg").string(),
			(temp / "data/scans/c.png").string()}));
		EXPECT_EQ(absolutePaths(app.listScanImages()), first);
	}
}

TEST(ScanListing, EmptyFolderOrOtherExtensionsGiveNoLine) {
	TempFolder temp;
	fs::create_directory(temp / "empty");
	writeFile(temp / "others/readme.txt");
	ofApp app;
	LogRecorder log;
	for (const char * folder : {"empty", "others"}) {
		SCOPED_TRACE(folder);
		app.scanDirPath = (temp / folder).string();
		EXPECT_TRUE(app.listScanImages().empty());
	}
	EXPECT_EQ(log.lines(), Lines{});
}

// The folder is resolved, the entry's own name never: loading the path follows a link,
// deleting it removes the link alone.
TEST(ScanListing, LinksKeepTheirOwnNameInTheResolvedFolder) {
	TempFolder temp;
	writeFile(temp / "home/photo.jpg", "private");
	fs::create_directories(temp / "real/scans");
	fs::create_directory_symlink(temp / "real/scans", temp / "scanlink");
	fs::create_symlink(temp / "home/photo.jpg", temp / "real/scans/0001.jpg");
	writeFile(temp / "real/scans/0002.jpg");

	ofApp app;
	app.scanDirPath = (temp / "scanlink").string();
	const std::vector<ofFile> files = app.listScanImages();
	EXPECT_EQ(absolutePaths(files), (std::vector<std::string>{(temp / "real/scans/0001.jpg").string(), (temp / "real/scans/0002.jpg").string()}));
	EXPECT_EQ(ofFile(files.front().getAbsolutePath(), ofFile::ReadOnly).readToString(), "private");
}
