#pragma once
// A client of an X display that looks at it and drives it as a user and a window manager
// would: reads the screen back, types keys and moves and clicks the mouse (XTest), finds a
// process's window and asks it to close.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

struct _XDisplay;

struct Rgb {
	unsigned char r = 0;
	unsigned char g = 0;
	unsigned char b = 0;
	bool operator==(const Rgb & other) const { return r == other.r && g == other.g && b == other.b; }
	bool operator!=(const Rgb & other) const { return !(*this == other); }
};

std::ostream & operator<<(std::ostream & out, const Rgb & colour);

// What the screen showed at one moment.
class ScreenImage {
public:
	ScreenImage(int width, int height, std::vector<Rgb> pixels);
	int width() const { return w; }
	int height() const { return h; }
	Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x]; }
	std::size_t countOtherThan(Rgb colour) const;

private:
	int w;
	int h;
	std::vector<Rgb> pixels;
};

struct WindowGeometry {
	int x = 0; // of the top-left corner, on the screen
	int y = 0;
	int width = 0;
	int height = 0;
	bool viewable = false; // mapped, and so are its ancestors
};

class XDisplayClient {
public:
	// Connects to ":N"; connected() tells whether that worked.
	explicit XDisplayClient(const std::string & displayName);
	~XDisplayClient();
	XDisplayClient(const XDisplayClient &) = delete;
	XDisplayClient & operator=(const XDisplayClient &) = delete;

	bool connected() const { return display != nullptr; }
	int screenWidth() const;
	int screenHeight() const;

	// Paints the root window, so that whatever a program leaves uncovered shows.
	void fillRoot(Rgb colour);
	ScreenImage capture();
	ScreenImage captureArea(int left, int top, int width, int height);
	// One pixel of the screen, cheap enough to sample a fade frame by frame.
	Rgb pixel(int x, int y);
	// A digest of the whole screen, cheap enough to take every frame: equal screens give equal
	// digests, and a change of any pixel almost surely another.
	std::uint64_t digest();
	// Maps a window of one colour over the area and unmaps it again, as another program's window
	// that comes and goes: what lay beneath is exposed, and its program has to draw it again.
	void coverAndUncover(int left, int top, int width, int height, Rgb colour);

	// Keys by their X names: "Escape", "a", "space", "Return", "F1", "Left", "Shift_L".
	void pressKey(const std::string & keyName);
	void releaseKey(const std::string & keyName);
	void tapKey(const std::string & keyName);
	void moveMouse(int x, int y);
	void clickMouse(int button);

	// The top-level window whose _NET_WM_PID is pid, preferring a viewable one; 0 if none.
	unsigned long windowOf(pid_t pid);
	std::optional<WindowGeometry> geometry(unsigned long window);
	// The close request of a window manager: WM_PROTOCOLS with WM_DELETE_WINDOW.
	void sendCloseRequest(unsigned long window);
	// True when the cursor that the screen shows now is fully transparent.
	bool cursorHidden();

private:
	// The screen's pixels in memory shared with the server, kept from one digest to the next:
	// fresh pages for each would cost far more than the copy.
	struct SharedScreen;

	_XDisplay * display = nullptr;
	std::unique_ptr<SharedScreen> shared;
};
