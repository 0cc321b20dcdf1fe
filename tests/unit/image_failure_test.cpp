// A failed load: the one "ofImage" error line with the quoted path, and an empty slot after it.
#include "GLTestContext.h"
#include "ImageFixtures.h"
#include "LogRecorder.h"
#include "TempFolder.h"
#include "ofImage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text goes inside a further pair of quotes, so callers pass an already quoted path and the
// expected line shows it between two pairs of quotes.
std::string failureLine(const std::string & quotedPath) {
	return "[ error ] ofImage: loadImage(): couldn't load image from \"" + quotedPath + "\"";
}

void expectEmpty(const ofImage & image) {
	EXPECT_FALSE(image.isAllocated());
	EXPECT_EQ(image.getWidth(), 0.f);
	EXPECT_EQ(image.getHeight(), 0.f);
}

class ImageFailure : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(ensureGLContext());
		// It is written once per test, before any case, so each case can start from a slot that
		// already holds a 20x10 red picture.
		ASSERT_TRUE(writeSolidImage(folder / "held.png", 20, 10, 255, 0, 0, ImageFileFormat::PNG));
	}

	// A slot that holds a picture, so that each failure is seen to empty it.
	void loadHeldPicture(ofImage & image) {
		// A failing ASSERT here returns only from this helper, so the calling test goes on, though
		// gtest still marks it failed.
		ASSERT_TRUE(image.load(folder / "held.png"));
		ASSERT_TRUE(image.isAllocated());
	}

	TempFolder folder;
	LogRecorder log;
};

} // namespace

TEST_F(ImageFailure, NewSlotIsEmpty) {
	ofImage image;
	expectEmpty(image);
	beginTestFrame();
	image.draw(0, 0, 100, 100);
	const ofColor drawn = readPixel(50, 50);
	// The sum is 0 only when all three channels are 0, so drawing the empty slot must leave the
	// middle of the 100x100 area black.
	EXPECT_EQ(drawn.r + drawn.g + drawn.b, 0);
}

TEST_F(ImageFailure, UnreadableFilesFailWithTheLineAndEmptyTheSlot) {
	struct FailureCase {
		const char * name;
		std::vector<unsigned char> content;
		// When this is false nothing is written, so the load meets a path that does not exist.
		bool created;
	};
	const std::string text = "just some words, not a picture\n";
	const FailureCase cases[] = {
		{"missing.jpg", {}, false},
		{"empty.jpg", {}, true},
		{"text.png", std::vector<unsigned char>(text.begin(), text.end()), true},
		{"unknown-extension.txt", std::vector<unsigned char>(text.begin(), text.end()), true},
	};
	const auto check = [&](const FailureCase & c) {
		const std::filesystem::path path = folder / c.name;
		if (c.created) {
			ASSERT_TRUE(writeFileBytes(path, c.content));
		}
		ofImage image;
		loadHeldPicture(image);
		// The log is cleared after the held picture loads, so only lines from the failing load are
		// counted.
		log.clear();
		EXPECT_FALSE(image.load(path));
		expectEmpty(image);
		ASSERT_EQ(log.lines().size(), 1u);
		EXPECT_EQ(log.lines()[0], failureLine("\"" + path.string() + "\""));
	};
	for (const FailureCase & c : cases) {
		SCOPED_TRACE(c.name);
		check(c);
	}
}

TEST_F(ImageFailure, AFolderIsNoPicture) {
	std::filesystem::create_directory(folder / "folder.jpg");
	ofImage image;
	loadHeldPicture(image);
	EXPECT_FALSE(image.load(folder / "folder.jpg"));
	expectEmpty(image);
	ASSERT_EQ(log.lines().size(), 1u);
}

TEST_F(ImageFailure, PathIsQuotedWithBackslashesAndQuotesEscaped) {
	const std::filesystem::path path = folder / "say \"cheese\" \\ now.jpg";
	ofImage image;
	EXPECT_FALSE(image.load(path));
	const std::string escapedFolder = folder.path().string();
	ASSERT_EQ(log.lines().size(), 1u);
	// Each quote and the backslash in the name gains a backslash in the expected line. The folder
	// part is used as it is, so this matches only while the folder path contains neither
	// character.
	EXPECT_EQ(log.lines()[0], failureLine("\"" + escapedFolder + "/say \\\"cheese\\\" \\\\ now.jpg\""));
}
