// Running out of memory at any single allocation, in set-up and through one whole cycle of the
// real app in the real main loop: the state stays whole, a shown picture stays on screen, and
// nothing is deleted that the settings in force keep.
#include "GLTestContext.h"
#include "ImageFixtures.h"
#include "LogRecorder.h"
#include "ManualTimeSource.h"
#include "TempFolder.h"
#include "ofApp.h"
#include "ofMainLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Fails the n-th allocation made by the thread that armed it, once; counts them all.
struct AllocationFailure {
	std::atomic<bool> armed{false};
	std::thread::id thread;
	long failAt = 0;
	long count = 0;

	bool failsNow() {
		if (!armed.load(std::memory_order_relaxed) || std::this_thread::get_id() != thread) {
			return false;
		}
		return ++count == failAt;
	}
};

AllocationFailure injected;

// Arms the failure for a scope; a failAt of 0 only counts.
class FailingAllocation {
public:
	explicit FailingAllocation(long failAt) {
		injected.thread = std::this_thread::get_id();
		injected.failAt = failAt;
		injected.count = 0;
		injected.armed = true;
	}
	~FailingAllocation() { injected.armed = false; }
	FailingAllocation(const FailingAllocation &) = delete;
	FailingAllocation & operator=(const FailingAllocation &) = delete;

	long count() const { return injected.count; }
};

// The test's own work between frames allocates as it likes.
class AllocationsPaused {
public:
	AllocationsPaused() : wasArmed(injected.armed.exchange(false)) {}
	~AllocationsPaused() { injected.armed = wasArmed; }
	AllocationsPaused(const AllocationsPaused &) = delete;
	AllocationsPaused & operator=(const AllocationsPaused &) = delete;

private:
	bool wasArmed;
};

void * allocate(std::size_t size) {
	if (injected.failsNow()) {
		return nullptr;
	}
	return std::malloc(size == 0 ? 1 : size);
}

} // namespace

// These are the allocation functions themselves: their memory comes from malloc, so free is
// the match for it, whatever the compiler sees of the new-expressions inlined around them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void * operator new(std::size_t size) {
	if (void * memory = allocate(size)) return memory;
	throw std::bad_alloc();
}
void * operator new[](std::size_t size) {
	if (void * memory = allocate(size)) return memory;
	throw std::bad_alloc();
}
// Allocations that report failure by a null pointer are never failed: only FreeImage makes
// them, and a bitmap whose metadata map it could not allocate crashes FreeImage itself when
// the bitmap is freed.
void * operator new(std::size_t size, const std::nothrow_t &) noexcept {
	return std::malloc(size == 0 ? 1 : size);
}
void * operator new[](std::size_t size, const std::nothrow_t &) noexcept {
	return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void * memory) noexcept {
	std::free(memory);
}
void operator delete[](void * memory) noexcept {
	std::free(memory);
}
void operator delete(void * memory, std::size_t) noexcept {
	std::free(memory);
}
void operator delete[](void * memory, std::size_t) noexcept {
	std::free(memory);
}
#pragma GCC diagnostic pop

namespace {

// A window without a screen or input: after each frame it hands over to the test, with
// allocations paused. Drawing goes to the test's GL context, a small area of it, with
// allocations paused too: the software GL compiles its shaders with allocations of its own,
// and an exception through its C frames leaves it hung. The draw hook itself allocates nothing.
class ScriptedWindow : public ofAppBaseWindow {
public:
	std::function<void(ScriptedWindow &)> afterFrame;

	bool hasContext() const override { return true; }
	void makeContextCurrent() override {}
	bool closeRequested() override { return false; }
	void requestClose() override {}
	void close() override {}
	void showFullscreen() override {}
	int getWidth() override { return 64; }
	int getHeight() override { return 48; }
	void hideCursor() override {}
	void startRender() override { drawing.emplace(); }
	bool finishRender() override { return true; }
	void swapBuffers() override { drawing.reset(); }
	void pollEvents() override {
		AllocationsPaused paused;
		afterFrame(*this);
	}

private:
	std::optional<AllocationsPaused> drawing;
};

// The real app, set up by the test before the loop so that a set-up that throws can be seen
// without ending the test; the loop's start-up hook then only arms the cycle's failure.
class SetUpApp : public ofApp {
public:
	long cycleFailAt = 0;
	std::unique_ptr<FailingAllocation> cycleFailure;

	void setup() override { cycleFailure = std::make_unique<FailingAllocation>(cycleFailAt); }
};

// The arrivals' paths are longer than the first ones, so that taking one up takes memory.
const char * const kImages[] = {"0001.png", "0002.png", "0003-scan.png", "0004-scan.png"};

struct RunResult {
	bool setupThrew = false;
	// Allocations made in set-up and in the cycle: in the run that fails the n-th, fewer than n
	// means that none failed.
	long setupAllocations = 0;
	long cycleAllocations = 0;
	bool cycleFinished = false;
	int keep = 0;
	std::vector<std::string> remaining;
};

// One run: 0001 and 0002 at start, 0003 arriving before the first check; once 0003 is taken up
// (faded in, or refused), 0004 arrives, and the run ends after the next check.
class Cycle {
public:
	Cycle() {
		writeImage(kImages[0], 255, 0, 0);
		writeImage(kImages[1], 0, 255, 0);
		writeFile(data / "settings.json",
			R"({"scanDirPath": "", "scanDirCheckDurationSecf": 0.25, "numScanFilesToKeep": 3,
				"fadeDurationSec": 0.2, "transitionDelaySec": 0.1})");
	}

	RunResult run(long setupFailAt, long cycleFailAt) {
		RunResult result;
		window->afterFrame = [this](ScriptedWindow & w) { afterFrame(w); };
		ofGetMainLoop().addWindow(window);
		app->cycleFailAt = cycleFailAt;
		try {
			FailingAllocation failure(setupFailAt);
			app->ofApp::setup();
			result.setupAllocations = failure.count();
		} catch (const std::bad_alloc &) {
			// The main loop ends the program here, before any update.
			result.setupThrew = true;
		}
		if (!result.setupThrew) {
			checkSettingsAreWhole();
			checkState();
			pictureShown = app->isShowing && app->currentImage.isAllocated();
			writeImage(kImages[2], 0, 0, 255);
			EXPECT_EQ(ofGetMainLoop().run(app), 0);
			result.cycleAllocations = app->cycleFailure->count();
			app->cycleFailure.reset();
			result.cycleFinished = finished;
		}
		ofGetMainLoop().addWindow(nullptr);
		result.keep = app->numScanFilesToKeep;
		for (const char * name : kImages) {
			if (fs::exists(data / name)) result.remaining.push_back(name);
		}
		return result;
	}

private:
	void writeImage(const char * name, unsigned char r, unsigned char g, unsigned char b) {
		ASSERT_TRUE(writeSolidImage(data / name, 16, 12, r, g, b, ImageFileFormat::PNG));
	}

	// All five from the file, or all five defaults.
	void checkSettingsAreWhole() const {
		const bool fromFile = app->scanDirPath.empty() && app->checkIntervalSec == 0.25f
			&& app->numScanFilesToKeep == 3 && app->fadeDurationSec == 0.2f && app->transitionDelaySec == 0.1f;
		const bool defaults = app->scanDirPath.empty() && app->checkIntervalSec == 1.f
			&& app->numScanFilesToKeep == 5 && app->fadeDurationSec == 2.f && app->transitionDelaySec == 2.f;
		EXPECT_TRUE(fromFile || defaults) << "keep " << app->numScanFilesToKeep << ", interval " << app->checkIntervalSec;
	}

	void checkState() const {
		EXPECT_FALSE(app->isPending && app->isFading);
		if (app->isFading) {
			EXPECT_TRUE(app->currentAlpha >= 0 && app->currentAlpha <= 255);
			EXPECT_TRUE(app->nextAlpha >= 0 && app->nextAlpha <= 255);
			if (app->currentAlpha > 0) {
				EXPECT_EQ(app->nextAlpha, 0.f);
			}
		} else {
			EXPECT_EQ(app->currentAlpha, 255.f);
			EXPECT_EQ(app->nextAlpha, 0.f);
		}
	}

	void afterFrame(ScriptedWindow & w) {
		++frames;
		// Frames of a twentieth of a second keep the cycle to a few dozen of them.
		clock->advanceSeconds(kFrameWorkSec);
		SCOPED_TRACE(testing::Message() << "frame " << frames);
		checkState();
		EXPECT_FALSE(wasShowing && !app->isShowing);
		wasShowing = app->isShowing;
		// Once a picture is on screen, one stays: the old one until the fade-in, then the new.
		const bool fadingIn = app->isFading && app->currentAlpha <= 0;
		const ofImage & drawn = fadingIn ? app->nextImage : app->currentImage;
		if (pictureShown) {
			EXPECT_TRUE(drawn.isAllocated());
		}
		pictureShown = pictureShown || (app->isShowing && app->currentImage.isAllocated());

		const bool settled = !app->isPending && !app->isFading;
		if (!lastArrived && settled && app->currentImagePath == (data / kImages[2]).string()) {
			writeImage(kImages[3], 255, 255, 255);
			lastArrived = true;
			checkBefore = app->lastCheckTime;
		} else if (lastArrived && app->lastCheckTime != checkBefore) {
			finished = true;
		}
		if (finished || frames == kMaxFrames) {
			w.onKeyPressed(OF_KEY_ESC);
		}
	}

	static constexpr double kFrameWorkSec = 0.05;
	static constexpr int kMaxFrames = 1000;

	TempFolder data;
	DataPathScope paths{data.path()};
	ManualClockScope clock;
	LogRecorder log;
	std::shared_ptr<ScriptedWindow> window = std::make_shared<ScriptedWindow>();
	std::shared_ptr<SetUpApp> app = std::make_shared<SetUpApp>();
	int frames = 0;
	bool wasShowing = false;
	bool pictureShown = false;
	bool lastArrived = false;
	float checkBefore = 0;
	bool finished = false;
};

// Deletions allowed with a keep count: the oldest of all the images there ever were.
void checkDeletions(const RunResult & result) {
	const int total = static_cast<int>(std::size(kImages));
	for (int i = std::max(total - result.keep, 0); i < total; ++i) {
		EXPECT_NE(std::find(result.remaining.begin(), result.remaining.end(), kImages[i]), result.remaining.end())
			<< kImages[i] << " deleted with a keep count of " << result.keep;
	}
}

class AllocationFailureTest : public testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(ensureGLContext());
		// A sanitizer's own allocator may take the place of this one.
		bool replaced = false;
		try {
			FailingAllocation failure(1);
			// A call, not a new-expression, which the compiler may leave out.
			::operator delete(::operator new(1));
		} catch (const std::bad_alloc &) {
			replaced = true;
		}
		if (!replaced) {
			GTEST_SKIP() << "operator new is not replaceable in this build";
		}
		// Without a failure the cycle runs through and its last check deletes the oldest.
		const RunResult clean = Cycle().run(0, 0);
		ASSERT_TRUE(clean.cycleFinished);
		ASSERT_EQ(clean.remaining, (std::vector<std::string>{kImages[1], kImages[2], kImages[3]}));
	}
};

} // namespace

TEST_F(AllocationFailureTest, EachAllocationOfTheSetUpFailingOnce) {
	long points = 0;
	long ended = 0;
	for (long n = 1;; ++n) {
		SCOPED_TRACE(testing::Message() << "allocation " << n << " of the set-up fails");
		Cycle cycle;
		const RunResult result = cycle.run(n, 0);
		if (!result.setupThrew && result.setupAllocations < n) {
			break;
		}
		++points;
		if (result.setupThrew) {
			++ended;
			// Set-up never deletes; the program ends before the first check.
			EXPECT_EQ(result.remaining, (std::vector<std::string>{kImages[0], kImages[1]}));
		} else {
			EXPECT_TRUE(result.cycleFinished);
			checkDeletions(result);
		}
	}
	RecordProperty("injection points", std::to_string(points));
	RecordProperty("set-ups ended", std::to_string(ended));
	std::cout << "set-up: " << points << " allocations failed one at a time, " << ended << " ended the program\n";
	EXPECT_GT(points, 0);
}

TEST_F(AllocationFailureTest, EachAllocationOfOneCycleFailingOnce) {
	long points = 0;
	for (long n = 1;; ++n) {
		SCOPED_TRACE(testing::Message() << "allocation " << n << " of the cycle fails");
		Cycle cycle;
		const RunResult result = cycle.run(0, n);
		ASSERT_FALSE(result.setupThrew);
		if (result.cycleAllocations < n) {
			break;
		}
		++points;
		EXPECT_TRUE(result.cycleFinished);
		checkDeletions(result);
	}
	RecordProperty("injection points", std::to_string(points));
	std::cout << "cycle: " << points << " allocations failed one at a time\n";
	EXPECT_GT(points, 0);
}
