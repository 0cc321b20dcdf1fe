// Pruning on real folders: oldest deleted in order, failures retried, nothing outside touched.
#include "ChildProcess.h"
#include "LogRecorder.h"
#include "TempFolder.h"
#include "ofApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

namespace {

std::string deleted(const fs::path & path) {
	return "[notice ] ofApp: Deleted old file: " + path.string();
}

std::string unableToRemove(const fs::path & path, const std::string & reason) {
	return "[ error ] ofFile: remove(): unable to remove \"\"" + path.string() + "\"\": " + reason;
}

std::vector<std::string> remainingNames(const fs::path & folder) {
	std::vector<std::string> names;
	for (const fs::directory_entry & entry : fs::directory_iterator(folder)) {
		names.push_back(entry.path().filename().string());
	}
	std::sort(names.begin(), names.end());
	return names;
}

// An app on the scan folder whose newest image is already shown, so a check only prunes.
ofApp showingNewest(const fs::path & folder, int keep) {
	ofApp app;
	app.scanDirPath = folder.string();
	app.numScanFilesToKeep = keep;
	const std::vector<ofFile> files = app.listScanImages();
	if (!files.empty()) {
		app.currentImagePath = files.back().getAbsolutePath();
	}
	return app;
}

} // namespace

TEST(Pruning, KeepTwoOfFiveDeletesTheThreeOldestInOrder) {
	TempFolder temp;
	const fs::path scans = temp / "data/scans";
	for (const char * name : {"0003.jpg", "0005.png", "0001.jpg", "0004.gif", "0002.tif", "notes.txt", "settings.json", "0000.jpg.bak"}) {
		writeFile(scans / name);
	}
	writeFile(scans / "archive/0000.jpg");
	DataPathScope scope(temp / "data");
	ofApp app = showingNewest("scans", 2);

	LogRecorder log;
	app.checkForNewImage();
	EXPECT_EQ(log.lines(), (Lines{deleted(scans / "0001.jpg"), deleted(scans / "0002.tif"), deleted(scans / "0003.jpg")}));
	EXPECT_EQ(remainingNames(scans), (std::vector<std::string>{"0000.jpg.bak", "0004.gif", "0005.png", "archive", "notes.txt", "settings.json"}));
	EXPECT_TRUE(fs::exists(scans / "archive/0000.jpg"));

	log.clear();
	app.checkForNewImage();
	EXPECT_EQ(log.lines(), Lines{}) << "nothing beyond the keep count is left";
}

TEST(Pruning, KeepZeroDeletesEveryImageTheNewestIncluded) {
	TempFolder temp;
	for (const char * name : {"a.jpg", "b.jpg", "c.jpg"}) {
		writeFile(temp / name);
	}
	ofApp app;
	app.scanDirPath = temp.path().string();
	app.numScanFilesToKeep = 0;
	app.transitionDelaySec = 2;

	LogRecorder log;
	app.checkForNewImage();
	EXPECT_EQ(log.lines(), (Lines{"[notice ] ofApp: New image detected, waiting 2s: " + (temp / "c.jpg").string(),
		deleted(temp / "a.jpg"), deleted(temp / "b.jpg"), deleted(temp / "c.jpg")}));
	EXPECT_EQ(app.pendingImagePath, (temp / "c.jpg").string());
	EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST(Pruning, NegativeKeepWarnsWhenReadAndDeletesNothing) {
	TempFolder temp;
	writeFile(temp / "settings.json", "{\"scanDirPath\": \"scans\", \"numScanFilesToKeep\": -1}");
	for (const char * name : {"1.jpg", "2.jpg", "3.jpg"}) {
		writeFile(temp / "scans" / name);
	}
	DataPathScope scope(temp.path());
	ofApp app;
	LogRecorder log;
	app.readSettings();
	app.currentImagePath = app.listScanImages().back().getAbsolutePath();
	app.checkForNewImage();
	EXPECT_EQ(log.lines(), (Lines{
		"[warning] ofApp: settings.json: \"numScanFilesToKeep\" is -1, a negative count keeps every image and deletes none",
		"[notice ] ofApp: Settings loaded - scanDir: scans"}));

	app.numScanFilesToKeep = INT_MIN;
	app.checkForNewImage();
	EXPECT_EQ(remainingNames(temp / "scans"), (std::vector<std::string>{"1.jpg", "2.jpg", "3.jpg"}));
}

namespace {

// With keep 1, the first of four images cannot be deleted: the error line comes at every
// check and the other deletions of each check still happen.
void expectFailureRetriedAtEveryCheck(const fs::path & scans, const std::string & reason) {
	for (const char * name : {"0002.jpg", "0003.jpg", "0004.jpg"}) {
		writeFile(scans / name);
	}
	ofApp app = showingNewest(scans, 1);
	LogRecorder log;
	app.checkForNewImage();
	EXPECT_EQ(log.lines(), (Lines{unableToRemove(scans / "0001.jpg", reason), deleted(scans / "0002.jpg"), deleted(scans / "0003.jpg")}));

	log.clear();
	writeFile(scans / "0005.jpg");
	app.currentImagePath = (scans / "0005.jpg").string();
	app.checkForNewImage();
	EXPECT_EQ(log.lines(), (Lines{unableToRemove(scans / "0001.jpg", reason), deleted(scans / "0004.jpg")}));
	EXPECT_EQ(remainingNames(scans), (std::vector<std::string>{"0001.jpg", "0005.jpg"}));
}

} // namespace

TEST(Pruning, NonEmptyFolderNamedLikeAnImageIsRetriedAtEveryCheck) {
	TempFolder temp;
	writeFile(temp / "0001.jpg/inside.txt");
	expectFailureRetriedAtEveryCheck(temp.path(), "Directory not empty");
	EXPECT_TRUE(fs::exists(temp / "0001.jpg/inside.txt"));
}

TEST(Pruning, ImmutableFileIsRetriedAtEveryCheck) {
	TempFolder temp;
	writeFile(temp / "0001.jpg");
	ImmutableFlag immutable(temp / "0001.jpg");
	if (!immutable.isSet()) {
		GTEST_SKIP() << "this file system or process cannot set the immutable attribute";
	}
	expectFailureRetriedAtEveryCheck(temp.path(), "Operation not permitted");
}

TEST(Pruning, FileGoneBetweenListingAndDeletion) {
	TempFolder temp;
	writeFile(temp / "0001.jpg");
	writeFile(temp / "0002.jpg");
	ofApp app;
	app.scanDirPath = temp.path().string();
	const std::vector<ofFile> files = app.listScanImages();
	const std::string path = files.front().getAbsolutePath();
	fs::remove(temp / "0001.jpg");
	EXPECT_EQ(files.front().getAbsolutePath(), path) << "the path of a vanished entry stays the same";

	LogRecorder log;
	ofFile file(path, ofFile::ReadOnly, true);
	EXPECT_FALSE(file.remove(false));
	EXPECT_EQ(log.lines(), Lines{"[ error ] ofFile: remove(): file does not exist"});
	EXPECT_TRUE(fs::exists(temp / "0002.jpg"));
}

// Links in the scan folder, and the scan folder given through a link: every deletion
// removes an entry of the real scan folder, never what a link points at.
TEST(Pruning, NothingOutsideTheScanFolderIsDeleted) {
	TempFolder temp;
	writeFile(temp / "home/photo.jpg", "private");
	writeFile(temp / "home/album/1.jpg", "private");
	const fs::path scans = temp / "real/scans";
	fs::create_directories(scans);
	fs::create_symlink(temp / "home/photo.jpg", scans / "0001.jpg");
	fs::create_directory_symlink(temp / "home/album", scans / "0002.jpg");
	fs::create_symlink(temp / "home/gone.jpg", scans / "0003.jpg");
	fs::create_symlink(scans / "0004.jpg", scans / "0004.jpg");
	fs::create_symlink("../../home/photo.jpg", scans / "0005.jpg");
	writeFile(scans / "0006.jpg");
	fs::create_directory_symlink(scans, temp / "scanlink");

	ofApp app = showingNewest(temp / "scanlink", 0);
	LogRecorder log;
	app.checkForNewImage();
	Lines expected;
	for (const char * name : {"0001.jpg", "0002.jpg", "0003.jpg", "0004.jpg", "0005.jpg", "0006.jpg"}) {
		expected.push_back(deleted(scans / name));
	}
	EXPECT_EQ(log.lines(), expected);
	EXPECT_TRUE(fs::is_empty(scans));
	EXPECT_EQ(ofFile(temp / "home/photo.jpg", ofFile::ReadOnly).readToString(), "private");
	EXPECT_EQ(ofFile(temp / "home/album/1.jpg", ofFile::ReadOnly).readToString(), "private");
	EXPECT_TRUE(fs::is_symlink(temp / "scanlink"));
}
