#pragma once
// A private virtual X screen for one test process, on a display number of its own.

#include <string>
#include <sys/types.h>

class XvfbServer {
public:
	// Without GLX no client can make an OpenGL context there.
	XvfbServer(int width, int height, bool withGLX = true);
	~XvfbServer();
	XvfbServer(const XvfbServer &) = delete;
	XvfbServer & operator=(const XvfbServer &) = delete;

	// ":N", or empty when the server could not be started.
	const std::string & display() const { return displayName; }

private:
	pid_t pid = -1;
	std::string displayName;
};
