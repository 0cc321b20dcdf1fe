/*
 * Drives an X display for tests through one Xlib connection, opened in the constructor and closed
 * in the destructor. Screen reads use XGetImage and turn each pixel into Rgb with the image's
 * colour masks; digest instead reads into a shared-memory image that SharedScreen keeps from call
 * to call. Input is faked with XTest, a process's window is found by _NET_WM_PID among the root's
 * children, and close requests are sent as client messages. Most calls end with XSync, so the
 * server has handled them before the test looks at the screen.
 */
#include "XDisplayClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

// A window can vanish between two requests when its program ends; Xlib's default handler
// would end the test process for that.
int ignoreXError(Display *, XErrorEvent *) {
	return 0;
}

// Position of the lowest bit of a colour mask of the screen's visual.
int maskShift(unsigned long mask) {
	int shift = 0;
	// The bound keeps a zero mask from looping forever; it gives 63 then. A red mask of 0xFF0000
	// gives 16.
	while (shift < 63 && !((mask >> shift) & 1)) {
		++shift;
	}
	return shift;
}

unsigned char channel(unsigned long pixel, unsigned long mask) {
	const int shift = maskShift(mask);
	const unsigned long max = mask >> shift;
	// Scales the field to 0..255. For a 5-bit mask 0xF800, max is 31, so 31 gives 255 and 16 gives
	// 131. A zero mask gives 0.
	return max ? static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / max) : 0;
}

unsigned long pixelValue(Visual * visual, Rgb colour) {
	auto place = [](unsigned char value, unsigned long mask) {
		const int shift = maskShift(mask);
		// The reverse scaling: 255 into mask 0xF800 gives 31 << 11 = 0xF800, and 128 gives 15 <<
		// 11.
		return ((static_cast<unsigned long>(value) * (mask >> shift)) / 255) << shift;
	};
	return place(colour.r, visual->red_mask) | place(colour.g, visual->green_mask) | place(colour.b, visual->blue_mask);
}

std::optional<unsigned long> processIdOf(Display * display, Window window) {
	const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
	Atom type = None;
	int format = 0;
	unsigned long count = 0;
	unsigned long remaining = 0;
	unsigned char * data = nullptr;
	std::optional<unsigned long> pid;
	// One item of 32-bit format is requested. Xlib returns such data as an array of long, hence
	// the read as unsigned long.
	if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data)
			== Success
		&& data && format == 32 && count == 1) {
		pid = *reinterpret_cast<unsigned long *>(data);
	}
	// Data is freed whenever it was returned, even when the checks above rejected it.
	if (data) {
		XFree(data);
	}
	return pid;
}

} // namespace

std::ostream & operator<<(std::ostream & out, const Rgb & colour) {
	return out << "rgb(" << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b) << ")";
}

ScreenImage::ScreenImage(int width, int height, std::vector<Rgb> pixels)
	: w(width)
	, h(height)
	, pixels(std::move(pixels)) {}

std::size_t ScreenImage::countOtherThan(Rgb colour) const {
	return static_cast<std::size_t>(
		std::count_if(pixels.begin(), pixels.end(), [colour](const Rgb & pixel) { return pixel != colour; }));
}

XDisplayClient::XDisplayClient(const std::string & displayName) {
	// The handler is process-wide and is set before connecting, so it covers every request of this
	// client.
	XSetErrorHandler(ignoreXError);
	// An empty name would make Xlib fall back on $DISPLAY: some other screen.
	if (!displayName.empty()) {
		display = XOpenDisplay(displayName.c_str());
	}
}

XDisplayClient::~XDisplayClient() {
	// SharedScreen's destructor still talks to the server through display, so it runs before the
	// connection closes.
	shared.reset();
	if (display) {
		XCloseDisplay(display);
	}
}

int XDisplayClient::screenWidth() const {
	// 0 when not connected, so capture() then asks for a 0 x 0 area.
	return display ? DisplayWidth(display, DefaultScreen(display)) : 0;
}

int XDisplayClient::screenHeight() const {
	return display ? DisplayHeight(display, DefaultScreen(display)) : 0;
}

void XDisplayClient::fillRoot(Rgb colour) {
	const Window root = DefaultRootWindow(display);
	// The server paints the root's background when the window is cleared, and XSync waits until
	// that has been processed.
	XSetWindowBackground(display, root, pixelValue(DefaultVisual(display, DefaultScreen(display)), colour));
	XClearWindow(display, root);
	XSync(display, False);
}

ScreenImage XDisplayClient::capture() {
	return captureArea(0, 0, screenWidth(), screenHeight());
}

ScreenImage XDisplayClient::captureArea(int left, int top, int width, int height) {
	XImage * image = XGetImage(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(width),
		static_cast<unsigned>(height), AllPlanes, ZPixmap);
	// A failed read gives a 0 x 0 image.
	if (!image) {
		return ScreenImage(0, 0, {});
	}
	std::vector<Rgb> pixels(static_cast<std::size_t>(width) * height);
	for (int y = 0; y < height; ++y) {
		for (int x = 0; x < width; ++x) {
			const unsigned long pixel = XGetPixel(image, x, y);
			pixels[static_cast<std::size_t>(y) * width + x] = {channel(pixel, image->red_mask),
				channel(pixel, image->green_mask), channel(pixel, image->blue_mask)};
		}
	}
	XDestroyImage(image);
	return ScreenImage(width, height, std::move(pixels));
}

Rgb XDisplayClient::pixel(int x, int y) {
	const ScreenImage image = captureArea(x, y, 1, 1);
	// A failed capture has width 0 and yields black Rgb{}.
	return image.width() == 1 ? image.at(0, 0) : Rgb{};
}

struct XDisplayClient::SharedScreen {
	explicit SharedScreen(Display * display)
		: display(display) {
		const int screen = DefaultScreen(display);
		// The image is created without data first, so its bytes_per_line and height give the size
		// of the segment.
		image = XShmCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
			ZPixmap, nullptr, &segment, static_cast<unsigned>(DisplayWidth(display, screen)),
			static_cast<unsigned>(DisplayHeight(display, screen)));
		if (!image) {
			return;
		}
		segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
		// A failed shmget is mapped onto shmat's failure value, so one check below handles both.
		void * memory = segment.shmid < 0 ? reinterpret_cast<void *>(-1) : shmat(segment.shmid, nullptr, 0);
		if (memory == reinterpret_cast<void *>(-1)) {
			XDestroyImage(image);
			// With image null, attached stays false, and digest() returns 0 without touching the
			// image.
			image = nullptr;
			return;
		}
		segment.shmaddr = image->data = static_cast<char *>(memory);
		segment.readOnly = False;
		attached = XShmAttach(display, &segment);
		// Waits until the server has handled the attach before the segment is marked for removal.
		XSync(display, False);
		// Marked now, the segment goes once both sides have let go of it.
		shmctl(segment.shmid, IPC_RMID, nullptr);
	}
	~SharedScreen() {
		if (!image) {
			return;
		}
		if (attached) {
			XShmDetach(display, &segment);
			XSync(display, False);
		}
		shmdt(segment.shmaddr);
		// Clearing data keeps XDestroyImage from freeing the shared memory, which shmdt has
		// already released.
		image->data = nullptr;
		XDestroyImage(image);
	}
	SharedScreen(const SharedScreen &) = delete;
	SharedScreen & operator=(const SharedScreen &) = delete;

	Display * display;
	XShmSegmentInfo segment{};
	XImage * image = nullptr;
	bool attached = false;
};

std::uint64_t XDisplayClient::digest() {
	if (!shared) {
		// Created on the first digest and reused afterwards.
		shared = std::make_unique<SharedScreen>(display);
	}
	XImage * image = shared->image;
	if (!shared->attached || !XShmGetImage(display, DefaultRootWindow(display), image, 0, 0, AllPlanes)) {
		// 0 means no digest could be taken.
		return 0;
	}
	// FNV-1a over the rows' pixel bytes taken eight at a time, without the padding at the ends
	// of the rows.
	std::uint64_t hash = 14695981039346656037ull;
	// Only the pixel bytes of a row are hashed: 1920 pixels at 32 bits give 7680 bytes, and any
	// padding up to bytes_per_line is skipped. A last chunk shorter than eight bytes leaves the
	// rest of word zero.
	const std::size_t rowBytes = static_cast<std::size_t>(image->width) * image->bits_per_pixel / 8;
	for (int y = 0; y < image->height; ++y) {
		const char * row = image->data + static_cast<std::size_t>(y) * image->bytes_per_line;
		for (std::size_t i = 0; i < rowBytes; i += 8) {
			std::uint64_t word = 0;
			std::memcpy(&word, row + i, std::min<std::size_t>(8, rowBytes - i));
			hash = (hash ^ word) * 1099511628211ull;
		}
	}
	return hash;
}

void XDisplayClient::coverAndUncover(int left, int top, int width, int height, Rgb colour) {
	const int screen = DefaultScreen(display);
	XSetWindowAttributes attributes{};
	// override_redirect keeps a window manager from moving or decorating the cover, so it lies
	// exactly over the area.
	attributes.override_redirect = True;
	attributes.background_pixel = pixelValue(DefaultVisual(display, screen), colour);
	const Window cover = XCreateWindow(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(width),
		static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
		CWOverrideRedirect | CWBackPixel, &attributes);
	XMapRaised(display, cover);
	// Makes sure the map has been processed before the unmap is sent.
	XSync(display, False);
	XUnmapWindow(display, cover);
	XDestroyWindow(display, cover);
	XSync(display, False);
}

void XDisplayClient::pressKey(const std::string & keyName) {
	XTestFakeKeyEvent(display, XKeysymToKeycode(display, XStringToKeysym(keyName.c_str())), True, CurrentTime);
	XSync(display, False);
}

void XDisplayClient::releaseKey(const std::string & keyName) {
	XTestFakeKeyEvent(display, XKeysymToKeycode(display, XStringToKeysym(keyName.c_str())), False, CurrentTime);
	XSync(display, False);
}

void XDisplayClient::tapKey(const std::string & keyName) {
	pressKey(keyName);
	releaseKey(keyName);
}

void XDisplayClient::moveMouse(int x, int y) {
	// Screen -1 tells XTest to use the screen the pointer is on.
	XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
	XSync(display, False);
}

void XDisplayClient::clickMouse(int button) {
	XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, CurrentTime);
	XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
	XSync(display, False);
}

unsigned long XDisplayClient::windowOf(pid_t pid) {
	Window root = 0;
	Window parent = 0;
	Window * children = nullptr;
	unsigned int count = 0;
	// Only the root's direct children, the top-level windows, are searched.
	if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
		return 0;
	}
	Window found = 0;
	for (unsigned int i = 0; i < count; ++i) {
		if (processIdOf(display, children[i]) != static_cast<unsigned long>(pid)) {
			continue;
		}
		const std::optional<WindowGeometry> shape = geometry(children[i]);
		// The first match is kept, and any later viewable match replaces it. With A unmapped and
		// then B and C viewable, the result is C; with no viewable match, it is A.
		if (!found || (shape && shape->viewable)) {
			found = children[i];
		}
	}
	if (children) {
		XFree(children);
	}
	return found;
}

std::optional<WindowGeometry> XDisplayClient::geometry(unsigned long window) {
	XWindowAttributes attributes;
	if (!XGetWindowAttributes(display, window, &attributes)) {
		return std::nullopt;
	}
	WindowGeometry shape;
	Window child = 0;
	// Translating the window's origin to the root gives screen coordinates, where the attributes'
	// x and y are relative to the parent.
	XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &shape.x, &shape.y, &child);
	shape.width = attributes.width;
	shape.height = attributes.height;
	shape.viewable = attributes.map_state == IsViewable;
	return shape;
}

void XDisplayClient::sendCloseRequest(unsigned long window) {
	XEvent event{};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	// With an empty event mask, the event goes to the client that created the window.
	XSendEvent(display, window, False, NoEventMask, &event);
	XSync(display, False);
}

bool XDisplayClient::cursorHidden() {
	int eventBase = 0;
	int errorBase = 0;
	if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
		// Without XFixes the cursor cannot be read, and it counts as shown.
		return false;
	}
	XFixesCursorImage * cursor = XFixesGetCursorImage(display);
	if (!cursor) {
		return false;
	}
	const std::size_t count = static_cast<std::size_t>(cursor->width) * cursor->height;
	// Each pixel is ARGB in an unsigned long; only the alpha byte matters.
	const bool transparent
		= std::all_of(cursor->pixels, cursor->pixels + count, [](unsigned long pixel) { return (pixel >> 24 & 0xff) == 0; });
	XFree(cursor);
	return transparent;
}
