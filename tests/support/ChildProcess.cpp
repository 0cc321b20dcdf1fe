/*
 * Runs a test step in a forked child after a preparation that changes only that child, such as its
 * user or its mounts. The child writes either the preparation's failure reason or the step's
 * result to a pipe and exits 1 or 0; the parent reads until the pipe closes, waits for the child,
 * and puts the text in output or reason by that status. ImmutableFlag instead sets a file
 * attribute in the calling process for its lifetime and clears it only if setting succeeded.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t unprivilegedId = 65534;

// Loops because a write can take fewer bytes than asked; stops without a report on an error.
void writeAll(int fd, const std::string & text) {
	std::size_t written = 0;
	while (written < text.size()) {
		const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
		if (n <= 0) {
			return;
		}
		written += static_cast<std::size_t>(n);
	}
}

std::string readAll(int fd) {
	std::string text;
	char buffer[4096];
	ssize_t n;
	while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
		text.append(buffer, static_cast<std::size_t>(n));
	}
	return text;
}

std::string systemFailure(const char * what) {
	return std::string(what) + ": " + std::strerror(errno);
}

// Reads the attribute flags, changes only the immutable bit and writes them back; false when the
// file will not open or either ioctl fails.
bool setFlags(const std::filesystem::path & path, bool immutable) {
	const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
	if (fd < 0) {
		return false;
	}
	int flags = 0;
	bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
	if (done) {
		flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
		done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
	}
	::close(fd);
	return done;
}

} // namespace

ChildRun runInChild(const std::function<std::string()> & prepare, const std::function<std::string()> & step) {
	ChildRun run;
	int channel[2];
	if (::pipe(channel) != 0) {
		run.reason = systemFailure("pipe");
		return run;
	}
	const pid_t child = ::fork();
	if (child < 0) {
		::close(channel[0]);
		::close(channel[1]);
		run.reason = systemFailure("fork");
		return run;
	}
	if (child == 0) {
		::close(channel[0]);
		// The step runs only when the preparation returned empty, and the exit status tells the
		// parent which of the two texts it got.
		const std::string reason = prepare();
		writeAll(channel[1], reason.empty() ? step() : reason);
		::_exit(reason.empty() ? 0 : 1);
	}
	::close(channel[1]);
	// End of file comes once the child exits, which needs the parent's own write end closed first.
	const std::string text = readAll(channel[0]);
	::close(channel[0]);
	int status = 0;
	::waitpid(child, &status, 0);
	// A nonzero exit or death by a signal counts as not run; without any text a general reason is
	// given.
	run.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
	if (run.ran) {
		run.output = text;
	} else {
		run.reason = text.empty() ? "the child process failed" : text;
	}
	return run;
}

std::string becomeUnprivilegedUser() {
	if (::geteuid() != 0) {
		return {};
	}
	// Groups go first and the group ID before the user ID, because after giving up root the
	// process can no longer change them.
	if (::setgroups(0, nullptr) != 0) {
		return systemFailure("setgroups");
	}
	if (::setresgid(unprivilegedId, unprivilegedId, unprivilegedId) != 0) {
		return systemFailure("setresgid");
	}
	if (::setresuid(unprivilegedId, unprivilegedId, unprivilegedId) != 0) {
		return systemFailure("setresuid");
	}
	return {};
}

std::function<std::string()> readOnlyMountOn(const std::filesystem::path & folder, std::function<void()> fill) {
	return [folder, fill]() -> std::string {
		if (::unshare(CLONE_NEWNS) != 0) {
			return systemFailure("unshare");
		}
		// Keeps the mounts below from reaching the rest of the system.
		if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
			return systemFailure("private mounts");
		}
		// The tmpfs is capped at 1 MiB.
		if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") != 0) {
			return systemFailure("mount tmpfs");
		}
		// Filled while writable, then remounted read-only, so the step finds the contents but
		// cannot change them.
		fill();
		if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
			return systemFailure("remount read-only");
		}
		return {};
	};
}

ImmutableFlag::ImmutableFlag(const std::filesystem::path & path)
	: path(path)
	, set(setFlags(path, true)) {}

ImmutableFlag::~ImmutableFlag() {
	if (set) {
		setFlags(path, false);
	}
}
