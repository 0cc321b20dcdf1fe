// Files that crash the decoder, fill its memory or pass its deadline: each is decoded in a process
// of its own, so each is one failed load with its reason at verbose level only, the next picture
// loads, and no decoding process is left behind.
#include "GLTestContext.h"
#include "ImageFixtures.h"
#include "LogRecorder.h"
#include "ProcessTree.h"
#include "TempFolder.h"
#include "ofDecodeLimits.h"
#include "ofImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

#ifdef SCANSHOW_SANITIZE
constexpr bool memoryIsLimited = false;
#else
constexpr bool memoryIsLimited = true;
#endif

struct Fault {
	const char * name;
	// Makes the file; returns false when it cannot.
	std::function<bool(const std::filesystem::path & path)> make;
	// Part of the verbose line that gives the reason.
	const char * reason;
	std::chrono::milliseconds deadline;
};

class VerboseLog {
public:
	VerboseLog() : before(ofGetLogLevel()) { ofSetLogLevel(OF_LOG_VERBOSE); }
	~VerboseLog() { ofSetLogLevel(before); }
	VerboseLog(const VerboseLog &) = delete;
	VerboseLog & operator=(const VerboseLog &) = delete;

private:
	ofLogLevel before;
};

class DeadlineForTest {
public:
	explicit DeadlineForTest(std::chrono::milliseconds deadline) { ofSetImageDecodeDeadline(deadline); }
	~DeadlineForTest() { ofSetImageDecodeDeadline(0ms); }
	DeadlineForTest(const DeadlineForTest &) = delete;
	DeadlineForTest & operator=(const DeadlineForTest &) = delete;
};

} // namespace

TEST(ImageDecodeProcess, EachFaultIsOneFailedLoadAndTheNextPictureLoads) {
	ASSERT_TRUE(ensureGLContext());
	TempFolder folder;
	ASSERT_TRUE(writeSolidImage(folder / "next.png", 20, 10, 0, 0, 255, ImageFileFormat::PNG));
	const Fault faults[] = {
		{"crash.tif", [](const auto & path) { return writeFileBytes(path, tiffWithBrokenPhotoshopThumbnail()); },
			"ended without answering", 0ms},
		// 280 MB of text in 290 KB, far past the memory a 2048x2048 picture is given.
		{"texts.png", [&](const auto & path) { return writeFileBytes(path, pngWithLargeTexts(folder / "scratch.png", 40, 7000000)); },
			"", 0ms},
		// Sound, but no decode is done within a millisecond.
		{"slow.jpg", [](const auto & path) { return writeSolidImage(path, 3000, 2000, 90, 160, 30, ImageFileFormat::JPEG); },
			"deadline of 1 ms", 1ms},
	};
	for (const Fault & fault : faults) {
		SCOPED_TRACE(fault.name);
		if (!memoryIsLimited && std::string(fault.name) == "texts.png") {
			// A sanitizer build cannot limit the address space; the decode would take the memory.
			continue;
		}
		const std::filesystem::path path = folder / fault.name;
		ASSERT_TRUE(fault.make(path));
		ofImage image;
		ASSERT_TRUE(image.load(folder / "next.png"));
		{
			const DeadlineForTest deadline(fault.deadline);
			const VerboseLog verbose;
			LogRecorder log;
			EXPECT_FALSE(image.load(path));
			EXPECT_FALSE(image.isAllocated());
			ASSERT_EQ(log.lines(OF_LOG_ERROR).size(), 1u);
			EXPECT_EQ(log.lines(OF_LOG_ERROR)[0],
				"[ error ] ofImage: loadImage(): couldn't load image from \"\"" + path.string() + "\"\"");
			const std::vector<std::string> reasons = log.lines(OF_LOG_VERBOSE);
			ASSERT_EQ(reasons.size(), 1u);
			EXPECT_NE(reasons[0].find(fault.reason), std::string::npos) << reasons[0];
		}
		EXPECT_EQ(strayProcessesBelow(getpid()), "");
		EXPECT_TRUE(image.load(folder / "next.png"));
		EXPECT_EQ(image.getWidth(), 20.f);
	}
}
