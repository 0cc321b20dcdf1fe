// Log statements: line format, threshold, the test sink, and console routing with a flush per line.
#include "ofLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// One sink call. Equality over all three fields lets EXPECT_EQ compare whole vectors, and
// operator<< below prints a failing record as its log line.
struct LogRecord {
	ofLogLevel level;
	std::string module;
	std::string message;
	bool operator==(const LogRecord & other) const {
		return level == other.level && module == other.module && message == other.message;
	}
};

std::ostream & operator<<(std::ostream & out, const LogRecord & record) {
	return out << ofLogLine(record.level, record.module, record.message);
}

// Records every statement that passes the threshold for the life of the object.
class RecordedLog {
public:
	// The sink lambda captures this, so a RecordedLog must stay where it was made for as long as
	// its sink is installed; the destructor clears the sink with nullptr.
	RecordedLog() {
		ofSetLogSink([this](ofLogLevel level, const std::string & module, const std::string & message) {
			records.push_back({level, module, message});
		});
	}
	~RecordedLog() { ofSetLogSink(nullptr); }
	std::vector<LogRecord> records;
};

// Each level fills seven characters between the brackets: notice gets a trailing space, warning
// fills them, and error is padded on both sides.
TEST(Log, LineFormatPadsTheLevelToSevenCharacters) {
	struct Case {
		ofLogLevel level;
		const char * expected;
	};
	const Case cases[] = {
		{OF_LOG_NOTICE, "[notice ] ofApp: Startup image: /data/scans/001.png"},
		{OF_LOG_WARNING, "[warning] ofApp: Startup image: /data/scans/001.png"},
		{OF_LOG_ERROR, "[ error ] ofApp: Startup image: /data/scans/001.png"},
	};
	for (const Case & c : cases) {
		SCOPED_TRACE(c.expected);
		EXPECT_EQ(ofLogLine(c.level, "ofApp", "Startup image: /data/scans/001.png"), c.expected);
	}
}

TEST(Log, EachStatementReachesTheSinkOnceWithItsPartsJoined) {
	RecordedLog log;
	// 2.0f appears as 2 and 1.5f as 1.5, because the parts are joined with default stream
	// formatting.
	ofLogNotice("ofApp") << "New image detected, waiting " << 2.0f << "s: " << "/scans/b.png";
	ofLogWarning("ofApp") << "Scan directory does not exist: " << "scans";
	ofLogError("ofFile") << "count " << 5 << ", delay " << 1.5f << ", fraction " << 0.25;

	const std::vector<LogRecord> expected = {
		{OF_LOG_NOTICE, "ofApp", "New image detected, waiting 2s: /scans/b.png"},
		{OF_LOG_WARNING, "ofApp", "Scan directory does not exist: scans"},
		{OF_LOG_ERROR, "ofFile", "count 5, delay 1.5, fraction 0.25"},
	};
	EXPECT_EQ(log.records, expected);
}

TEST(Log, ThresholdDropsLowerLevels) {
	// The threshold is global, so the test requires the default at its start and restores it at
	// the end for the tests that follow.
	ASSERT_EQ(ofGetLogLevel(), OF_LOG_NOTICE);
	RecordedLog log;
	struct Case {
		ofLogLevel threshold;
		std::size_t passing; // of notice, warning, error
	};
	const Case cases[] = {{OF_LOG_NOTICE, 3}, {OF_LOG_WARNING, 2}, {OF_LOG_ERROR, 1}, {OF_LOG_SILENT, 0}};
	for (const Case & c : cases) {
		SCOPED_TRACE(testing::Message() << "threshold " << c.threshold);
		log.records.clear();
		ofSetLogLevel(c.threshold);
		ofLogNotice("m") << "n";
		ofLogWarning("m") << "w";
		ofLogError("m") << "e";
		EXPECT_EQ(log.records.size(), c.passing);
	}
	ofSetLogLevel(OF_LOG_NOTICE);
}

// A child process whose stdout and stderr are fully buffered pipes, as when a program's log
// is read by another program. It stays alive until destroyed, so what the parent reads has
// arrived without the child ending or flushing on its own.
class LoggingChild {
public:
	explicit LoggingChild(const std::function<void()> & body) {
		// Flushing before fork keeps output still buffered in the parent from being written a
		// second time by the child.
		std::fflush(stdout);
		std::fflush(stderr);
		int out[2], err[2], hold[2];
		if (pipe(out) != 0 || pipe(err) != 0 || pipe(hold) != 0) {
			return;
		}
		pid = fork();
		if (pid == 0) {
			dup2(out[1], STDOUT_FILENO);
			dup2(err[1], STDERR_FILENO);
			// The child keeps only the read end of hold, so its read below blocks until the parent
			// closes holdFd.
			for (int fd : {out[0], out[1], err[0], err[1], hold[1]}) close(fd);
			// Full buffering on stdout: a line reaches the pipe only if the logging code flushes
			// it.
			std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
			body();
			char c;
			while (read(hold[0], &c, 1) > 0) {
			}
			// _exit skips stdio flushing and exit handlers, so nothing unflushed leaks out when
			// the child ends.
			_exit(0);
		}
		// The parent keeps only the read ends of the output pipes and the write end of hold.
		for (int fd : {out[1], err[1], hold[0]}) close(fd);
		outFd = out[0];
		errFd = err[0];
		holdFd = hold[1];
	}

	// Closing holdFd makes the child's read return zero, so the child exits and waitpid can reap
	// it.
	~LoggingChild() {
		for (int fd : {outFd, errFd, holdFd}) {
			if (fd >= 0) close(fd);
		}
		if (pid > 0) waitpid(pid, nullptr, 0);
	}

	// Reads until the text holds `lines` line breaks or five seconds have passed.
	std::string readLines(bool fromStderr, int lines) {
		const int fd = fromStderr ? errFd : outFd;
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		std::string text;
		while (std::count(text.begin(), text.end(), '\n') < lines) {
			// The time left is recomputed on every pass, so all reads together wait at most five
			// seconds. A timeout, a poll error or end of file returns whatever has been read so
			// far.
			const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
			pollfd ready{fd, POLLIN, 0};
			if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
				break;
			}
			char buffer[256];
			const ssize_t n = read(fd, buffer, sizeof buffer);
			if (n <= 0) {
				break;
			}
			text.append(buffer, static_cast<std::size_t>(n));
		}
		return text;
	}

private:
	pid_t pid = -1;
	int outFd = -1;
	int errFd = -1;
	int holdFd = -1;
};

TEST(Log, NoticesAndWarningsGoToStdoutErrorsToStderrEachLineFlushed) {
	LoggingChild child([] {
		ofLogNotice("ofApp") << "Settings loaded - scanDir: scans";
		ofLogError("ofAppGLFWWindow") << "couldn't init GLFW";
		ofLogWarning("ofApp") << "Scan directory does not exist: scans";
	});

	// The warning follows the notice on stdout although the error came between them; the error
	// appears alone on stderr.
	EXPECT_EQ(child.readLines(false, 2),
		"[notice ] ofApp: Settings loaded - scanDir: scans\n"
		"[warning] ofApp: Scan directory does not exist: scans\n");
	EXPECT_EQ(child.readLines(true, 1), "[ error ] ofAppGLFWWindow: couldn't init GLFW\n");
}

TEST(Log, ClearingTheSinkRestoresTheConsole) {
	LoggingChild child([] {
		// While a sink is set, it replaces console output, so "swallowed" never appears on stdout.
		ofSetLogSink([](ofLogLevel, const std::string &, const std::string &) {});
		ofLogNotice("m") << "swallowed";
		ofSetLogSink(nullptr);
		ofLogNotice("m") << "shown";
	});

	EXPECT_EQ(child.readLines(false, 1), "[notice ] m: shown\n");
}

} // namespace
