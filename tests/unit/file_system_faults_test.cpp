// Real file-system faults (folder changes, loops, permissions, odd names, refused deletions) end in one line each.
#include "ChildProcess.h"
#include "LogRecorder.h"
#include "TempFolder.h"
#include "ofApp.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

namespace {

// Each line gets its own trailing newline, so an empty list gives an empty string; this turns log
// lines into the single text that a child run hands back to the test.
std::string joined(const Lines & lines) {
	std::string text;
	for (const std::string & line : lines) {
		text += line + "\n";
	}
	return text;
}

// The exact notice expected once for each file a prune removes, with the path written as
// path.string() gives it.
std::string deleted(const fs::path & path) {
	return "[notice ] ofApp: Deleted old file: " + path.string();
}

// One check with keep 0 on the folder, as the running program would make it.
Lines pruneAll(const fs::path & folder) {
	// With numScanFilesToKeep at 0, every listed entry is due for deletion, so the tests below
	// expect one Deleted line per entry, in listing order.
	ofApp app;
	app.scanDirPath = folder.string();
	app.numScanFilesToKeep = 0;
	app.isPending = true;
	LogRecorder log;
	app.checkForNewImage();
	return log.lines();
}

// The entry count comes back through the reference and the log lines as the result; callers set
// count to 1 first, so a 0 afterwards shows the listing really ran and came back empty.
Lines listingLines(const fs::path & folder, std::size_t & count) {
	ofApp app;
	app.scanDirPath = folder.string();
	LogRecorder log;
	count = app.listScanImages().size();
	return log.lines();
}

// Lets the unprivileged user reach what a test made as root.
void openToEveryone(const fs::path & path) {
	// Mode 0755: others may read and enter the folder but not write in it, which is what makes
	// deletions inside it fail for the unprivileged user.
	fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
}

} // namespace

// The same app object is used across every change to the folder, so a listing must not depend on
// anything kept from the one before.
TEST(FileSystemFaults, ScanFolderReplacedRemovedAndRecreated) {
	TempFolder temp;
	writeFile(temp / "data/scans/0001.jpg");
	DataPathScope scope(temp / "data");
	ofApp app;
	app.scanDirPath = "scans";
	LogRecorder log;
	EXPECT_EQ(app.listScanImages().size(), 1u);

	fs::remove_all(temp / "data/scans");
	// The scan path now names a regular file, which must read as a missing folder, not as an
	// error.
	writeFile(temp / "data/scans", "now a file");
	EXPECT_TRUE(app.listScanImages().empty());
	fs::remove(temp / "data/scans");
	EXPECT_TRUE(app.listScanImages().empty());
	// One warning per call, both naming the relative path as it was set, not the resolved one.
	EXPECT_EQ(log.lines(), (Lines{"[warning] ofApp: Scan directory does not exist: scans", "[warning] ofApp: Scan directory does not exist: scans"}));

	// Clearing first proves the recreated folder lists without any warning.
	log.clear();
	writeFile(temp / "data/scans/0002.jpg");
	const std::vector<ofFile> files = app.listScanImages();
	ASSERT_EQ(files.size(), 1u);
	EXPECT_EQ(files.front().getAbsolutePath(), (temp / "data/scans/0002.jpg").string());
	EXPECT_EQ(log.lines(), Lines{});
}

TEST(FileSystemFaults, ScanFolderThatIsALinkLoop) {
	TempFolder temp;
	// A link that points at itself, so resolving it fails with a loop error.
	fs::create_symlink(temp / "loop", temp / "loop");
	std::size_t count = 1;
	EXPECT_EQ(listingLines(temp / "loop", count), Lines{"[ error ] ofDirectory: listDir(): unable to list \"\"" + (temp / "loop/").string() +
		"\"\": Too many levels of symbolic links"});
	EXPECT_EQ(count, 0u);
}

TEST(FileSystemFaults, ScanFolderTheUserMayNotRead) {
	TempFolder temp;
	// The root folder is opened so the child can reach the two folders below it; only their own
	// modes decide the outcome.
	openToEveryone(temp.path());
	writeFile(temp / "locked/0001.jpg");
	writeFile(temp / "closed/scans/0001.jpg");
	// At 0700 the other user cannot read this folder.
	fs::permissions(temp / "locked", fs::perms::owner_all);
	// Here the other user cannot even pass through, so the readable-looking scans folder inside is
	// denied as well.
	fs::permissions(temp / "closed", fs::perms::owner_all);

	// The lambda runs in a separate process after it has switched user, and its returned text
	// comes back as run.output.
	const ChildRun run = runInChild(becomeUnprivilegedUser, [&] {
		std::string text;
		for (const fs::path & folder : {temp / "locked", temp / "closed/scans"}) {
			std::size_t count = 1;
			text += joined(listingLines(folder, count));
			text += "entries: " + std::to_string(count) + "\n";
		}
		return text;
	});
	// Without a user switch the expected denials cannot happen, so the test is skipped rather than
	// failed.
	if (!run.ran) {
		GTEST_SKIP() << "cannot switch to an unprivileged user: " << run.reason;
	}
	EXPECT_EQ(run.output,
		"[ error ] ofDirectory: listDir(): unable to list \"\"" + (temp / "locked/").string() + "\"\": Permission denied\n"
		"entries: 0\n"
		"[ error ] ofDirectory: listDir(): unable to list \"\"" + (temp / "closed/scans/").string() + "\"\": Permission denied\n"
		"entries: 0\n");
}

TEST(FileSystemFaults, LinkLoopsAndDanglingLinksAmongTheEntries) {
	TempFolder temp;
	// A self-loop, a two-link cycle, a dangling link and one real file: all five are still listed
	// by name.
	fs::create_symlink(temp / "0001.jpg", temp / "0001.jpg");
	fs::create_symlink(temp / "0003.jpg", temp / "0002.jpg");
	fs::create_symlink(temp / "0002.jpg", temp / "0003.jpg");
	fs::create_symlink(temp / "nowhere.jpg", temp / "0004.jpg");
	writeFile(temp / "0005.jpg");

	ofApp app;
	app.scanDirPath = temp.path().string();
	std::vector<std::string> paths;
	for (const ofFile & file : app.listScanImages()) {
		paths.push_back(file.getAbsolutePath());
	}
	EXPECT_EQ(paths, (std::vector<std::string>{(temp / "0001.jpg").string(), (temp / "0002.jpg").string(), (temp / "0003.jpg").string(),
		(temp / "0004.jpg").string(), (temp / "0005.jpg").string()}));
	EXPECT_EQ(pruneAll(temp.path()), (Lines{deleted(temp / "0001.jpg"), deleted(temp / "0002.jpg"), deleted(temp / "0003.jpg"),
		deleted(temp / "0004.jpg"), deleted(temp / "0005.jpg")}));
	// The links themselves were removed, since nothing they point at remains in the folder.
	EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST(FileSystemFaults, UnusualNamesAreListedInByteOrderAndDeleted) {
	TempFolder temp;
	// 251 characters plus the four of ".jpg" give 255, the usual longest name a Linux file system
	// allows.
	const std::string longName = std::string(251, 'z') + ".jpg";
	ASSERT_EQ(longName.size(), 255u);
	const std::vector<std::string> sorted{"-rf.jpg", ".dot.png", "a b.jpg", "line\nbreak.jpg", "quote\"back\\slash.jpg", longName, "\xFF\xFEraw.gif"};
	// The files are made in reverse order, so the sorted listing cannot come from creation order.
	for (auto name = sorted.rbegin(); name != sorted.rend(); ++name) {
		// Each file holds its own name, so reading it back shows that the listed path opens that
		// very file.
		writeFile(temp / *name, *name);
	}

	ofApp app;
	app.scanDirPath = temp.path().string();
	const std::vector<ofFile> files = app.listScanImages();
	ASSERT_EQ(files.size(), sorted.size());
	Lines expected;
	for (std::size_t i = 0; i < files.size(); ++i) {
		SCOPED_TRACE(testing::Message() << "entry " << i);
		EXPECT_EQ(files[i].getAbsolutePath(), (temp / sorted[i]).string());
		EXPECT_EQ(ofFile(files[i].getAbsolutePath(), ofFile::ReadOnly).readToString(), sorted[i]);
		expected.push_back(deleted(temp / sorted[i]));
	}
	EXPECT_EQ(pruneAll(temp.path()), expected);
	EXPECT_TRUE(fs::is_empty(temp.path()));
}

namespace {

// Two images in the folder; the system refuses to delete either, for the given reason.
Lines refusedDeletionLines(const fs::path & folder, const std::string & reason) {
	// The lines come in the same order as the files are pruned, one per file, each ending with the
	// system's reason text.
	Lines lines;
	for (const char * name : {"0001.jpg", "0002.jpg"}) {
		lines.push_back("[ error ] ofFile: remove(): unable to remove \"\"" + (folder / name).string() + "\"\": " + reason);
	}
	return lines;
}

} // namespace

TEST(FileSystemFaults, DeletionRefusedForAnImmutableFile) {
	TempFolder temp;
	writeFile(temp / "0001.jpg");
	writeFile(temp / "0002.jpg");
	// The files are written before the flag is set; if either flag cannot be set, the test skips
	// rather than expecting a refusal.
	ImmutableFlag first(temp / "0001.jpg");
	ImmutableFlag second(temp / "0002.jpg");
	if (!first.isSet() || !second.isSet()) {
		GTEST_SKIP() << "this file system or process cannot set the immutable attribute";
	}
	EXPECT_EQ(pruneAll(temp.path()), refusedDeletionLines(temp.path(), "Operation not permitted"));
}

TEST(FileSystemFaults, DeletionRefusedOnAReadOnlyMount) {
	TempFolder temp;
	const fs::path mounted = temp / "mounted";
	fs::create_directory(mounted);
	// The callback that writes the two files is passed to readOnlyMountOn, and what that returns
	// serves as the child's preparation step, as becomeUnprivilegedUser does in the other child
	// runs.
	const auto prepare = readOnlyMountOn(mounted, [&] {
		writeFile(mounted / "0001.jpg");
		writeFile(mounted / "0002.jpg");
	});
	const ChildRun run = runInChild(prepare, [&] { return joined(pruneAll(mounted)); });
	if (!run.ran) {
		GTEST_SKIP() << "cannot mount a private read-only file system: " << run.reason;
	}
	EXPECT_EQ(run.output, joined(refusedDeletionLines(mounted, "Read-only file system")));
}

TEST(FileSystemFaults, DeletionRefusedWithoutWritePermissionOnTheFolder) {
	TempFolder temp;
	openToEveryone(temp.path());
	writeFile(temp / "0001.jpg");
	writeFile(temp / "0002.jpg");
	// The files belong to the test's own user, but removing a name needs write permission on its
	// folder, which the 0755 mode withholds.
	const ChildRun run = runInChild(becomeUnprivilegedUser, [&] { return joined(pruneAll(temp.path())); });
	if (!run.ran) {
		GTEST_SKIP() << "cannot switch to an unprivileged user: " << run.reason;
	}
	EXPECT_EQ(run.output, joined(refusedDeletionLines(temp.path(), "Permission denied")));
	// A refused deletion must leave both files in place.
	EXPECT_TRUE(fs::exists(temp / "0001.jpg"));
	EXPECT_TRUE(fs::exists(temp / "0002.jpg"));
}
