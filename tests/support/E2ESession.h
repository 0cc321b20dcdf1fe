#pragma once
// One run of the real program as a user would have it, on a private screen of a given size:
// the screen, a client that looks at it and types, the program's own folder (write settings
// and scans there before start()), and the process once started.

#include "AppProcess.h"
#include "AppSandbox.h"
#include "XDisplayClient.h"
#include "XvfbServer.h"

#include <chrono>
#include <memory>
#include <optional>
#include <sys/resource.h>

class E2ESession {
public:
	// The program is a copy of the given one, by default the one built beside the tests.
	E2ESession(int screenWidth, int screenHeight, const std::filesystem::path & builtProgram = SCANSHOW_BINARY);

	// Starts the program on the screen, under an address-space cap when one is given.
	AppProcess & start(std::optional<rlim_t> addressSpaceCap = std::nullopt);
	// Waits until the program's top-level window is viewable; 0 when it is not within the timeout.
	// A busy machine can take over 10 s to start the program and its software GL.
	unsigned long waitForWindow(std::chrono::milliseconds timeout = std::chrono::seconds(30));

	XvfbServer screen;
	XDisplayClient display;
	AppSandbox sandbox;
	std::unique_ptr<AppProcess> app;
};
