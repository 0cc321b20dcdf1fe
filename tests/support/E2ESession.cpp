/*
 * Members are built in declaration order: the screen first, then a client on its display name,
 * then the sandbox with its program copy. start makes a new process on that screen, replacing and
 * so killing any earlier one; waitForWindow needs start to have run first, since it reads app.
 */
#include "E2ESession.h"

#include "Polling.h"

E2ESession::E2ESession(int screenWidth, int screenHeight, const std::filesystem::path & builtProgram)
	: screen(screenWidth, screenHeight)
	, display(screen.display())
	, sandbox(builtProgram) {}

AppProcess & E2ESession::start(std::optional<rlim_t> addressSpaceCap) {
	app = std::make_unique<AppProcess>(sandbox.program(), sandbox.folder(), screen.display(), addressSpaceCap);
	return *app;
}

unsigned long E2ESession::waitForWindow(std::chrono::milliseconds timeout) {
	unsigned long viewable = 0;
	waitUntil(
		[&] {
			// Looks up the window of the program's process; 0 while there is none.
			const unsigned long window = display.windowOf(app->pid());
			const std::optional<WindowGeometry> shape = window ? display.geometry(window) : std::nullopt;
			viewable = shape && shape->viewable ? window : 0;
			// Also stops once the program has ended, so a crash returns 0 without waiting the
			// whole timeout.
			return viewable != 0 || !app->running();
		},
		timeout);
	return viewable;
}
