#include "ofImageDecodeProcess.h"

#include "ofDecodeLimits.h"
#include "ofImageDecoder.h"
#include "ofImageLimits.h"
#include "ofLog.h"
#include "ofRegularFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// The display keeps a small helper, forked while the display is still small, that forks the
// decoding process whenever the display needs a new one. The decoding process stays for the
// next picture, since its memory already holds pages for the next one (on some machines fresh
// pages cost several times the decode), until it fails, passes its deadline or holds more than
// the next picture may take. The display sends it the open file and a shared memory file sized
// for the declared picture; the decoding process writes the rows there and answers with their
// shape, and the display's slot takes them where they are: no copy on this side.

namespace {

using Clock = std::chrono::steady_clock;

struct Request {
	std::int32_t maxSide;
	std::int32_t cpuSeconds;
	std::uint64_t memoryBytes;
	// The file's name: its extension names the format when the content does not.
	char name[NAME_MAX + 1];
};

struct Answer {
	std::int32_t decoded;
	std::int32_t width;
	std::int32_t height;
	std::int32_t channels;
	// What the decoding process holds now beyond its start.
	std::uint64_t heldBytes;
};

// The helper's answer to a request for a decoding process; its socket comes with it.
struct Started {
	pid_t worker;
};

// Both processes hold /dev/null as 0 to 2 and their socket as 3; the decoding process also holds
// the file and the shared memory while it decodes, and nothing else.
constexpr int socketDescriptor = 3;
constexpr int workerDescriptors = 6;

bool sendMessage(int socket, const void * data, std::size_t size, const int * descriptors, int count) {
	iovec part{const_cast<void *>(data), size};
	msghdr message{};
	message.msg_iov = &part;
	message.msg_iovlen = 1;
	alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
	if (count > 0) {
		message.msg_control = control;
		message.msg_controllen = CMSG_SPACE(count * sizeof(int));
		cmsghdr * header = CMSG_FIRSTHDR(&message);
		header->cmsg_level = SOL_SOCKET;
		header->cmsg_type = SCM_RIGHTS;
		header->cmsg_len = CMSG_LEN(count * sizeof(int));
		std::memcpy(CMSG_DATA(header), descriptors, count * sizeof(int));
	}
	ssize_t sent = 0;
	do {
		sent = sendmsg(socket, &message, MSG_NOSIGNAL);
	} while (sent < 0 && errno == EINTR);
	return sent == static_cast<ssize_t>(size);
}

enum class Received {
	Whole,
	Malformed,
	Ended
};

// One message of exactly size bytes with exactly count descriptors; on anything else the
// descriptors that came are closed.
Received receiveMessage(int socket, void * data, std::size_t size, int * descriptors, int count) {
	iovec part{data, size};
	msghdr message{};
	message.msg_iov = &part;
	message.msg_iovlen = 1;
	alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
	message.msg_control = control;
	message.msg_controllen = sizeof control;
	ssize_t got = 0;
	do {
		got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
	} while (got < 0 && errno == EINTR);
	if (got <= 0) {
		return Received::Ended;
	}
	int arrived = 0;
	for (cmsghdr * header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
		if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) {
			continue;
		}
		const int inHeader = static_cast<int>((header->cmsg_len - CMSG_LEN(0)) / sizeof(int));
		for (int i = 0; i < inHeader; ++i) {
			int descriptor = -1;
			std::memcpy(&descriptor, CMSG_DATA(header) + i * sizeof(int), sizeof descriptor);
			if (arrived < count) {
				descriptors[arrived] = descriptor;
			} else {
				::close(descriptor);
			}
			++arrived;
		}
	}
	const bool whole = got == static_cast<ssize_t>(size) && arrived == count
		&& (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0;
	if (!whole) {
		for (int i = 0; i < std::min(arrived, count); ++i) {
			::close(descriptors[i]);
		}
		return Received::Malformed;
	}
	return Received::Whole;
}

// Descriptors 0 to 2 on /dev/null, the socket on 3, every other one closed: nothing a decoder
// writes reaches the display's console, where a crashing library's last words would come out
// as lines of their own.
bool keepOnlySocket(int socket) {
	const int moved = fcntl(socket, F_DUPFD_CLOEXEC, socketDescriptor + 1);
	const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
	if (moved < 0 || nothing < 0 || dup2(nothing, 0) < 0 || dup2(nothing, 1) < 0 || dup2(nothing, 2) < 0
		|| dup2(moved, socketDescriptor) < 0) {
		return false;
	}
	close_range(socketDescriptor + 1, ~0U, 0);
	return true;
}

// Ends with its parent, also when the parent is gone before this is set.
bool endsWithParent(pid_t parent) {
	return prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent;
}

// Written, not mapped: on some machines a writable shared mapping costs a fault per page, far
// more than the copy.
bool writeRows(const ofPixels & pixels, int output) {
	const std::size_t bytes = pixels.getBytesPerRow() * static_cast<std::size_t>(pixels.getHeight());
	struct stat status {};
	if (fstat(output, &status) != 0 || static_cast<std::uint64_t>(status.st_size) < bytes) {
		return false;
	}
	for (std::size_t done = 0; done < bytes;) {
		const ssize_t written = pwrite(output, pixels.getData() + done, bytes - done, static_cast<off_t>(done));
		if (written < 0 && errno == EINTR) {
			continue;
		}
		if (written <= 0) {
			return false;
		}
		done += static_cast<std::size_t>(written);
	}
	return true;
}

// Closes the file, whatever the outcome.
Answer decodeInto(const Request & request, int file, int output) {
	Answer answer{};
	ofRegularFile source = ofAdoptRegularFile(file);
	const ofDecodeLimits limits{request.memoryBytes, std::chrono::milliseconds(0), request.cpuSeconds};
	if (!ofLimitDecode(limits)) {
		return answer;
	}
	try {
		ofPixels pixels;
		const std::string name(request.name, strnlen(request.name, sizeof request.name));
		if (ofDecodeImage(source, name, request.maxSide, pixels) && writeRows(pixels, output)) {
			answer = {1, pixels.getWidth(), pixels.getHeight(), pixels.getNumChannels(), 0};
		}
	} catch (...) {
		// Out of memory under the limit: refused like any other failure.
	}
	return answer;
}

// The decoding process: one picture after another, each answered on the socket.
[[noreturn]] void serveDecodes(int socket, pid_t helper) {
	if (!endsWithParent(helper) || !keepOnlySocket(socket)) {
		_exit(0);
	}
	// Large buffers come from the heap, and freed ones stay there for the next picture instead of
	// going back to the system: this process exists to decode, and goes when it holds too much.
	mallopt(M_MMAP_MAX, 0);
	mallopt(M_TRIM_THRESHOLD, INT_MAX);
	if (!ofLimitDecoderProcess(workerDescriptors)) {
		_exit(0);
	}
	for (;;) {
		Request request{};
		int descriptors[2] = {-1, -1};
		const Received received = receiveMessage(socketDescriptor, &request, sizeof request, descriptors, 2);
		if (received == Received::Ended) {
			// No exit handlers: they belong to the display this process was forked from.
			_exit(0);
		}
		Answer answer{};
		if (received == Received::Whole) {
			answer = decodeInto(request, descriptors[0], descriptors[1]);
			::close(descriptors[1]);
		}
		answer.heldBytes = ofDecodeMemoryHeld();
		if (!sendMessage(socketDescriptor, &answer, sizeof answer, nullptr, 0)) {
			_exit(0);
		}
	}
}

// The helper: starts a decoding process for each request, whose end the system reaps.
[[noreturn]] void serveWorkers(int control, pid_t display) {
	if (!endsWithParent(display) || !keepOnlySocket(control)) {
		_exit(0);
	}
	signal(SIGCHLD, SIG_IGN);
	for (;;) {
		char wanted = 0;
		if (receiveMessage(socketDescriptor, &wanted, sizeof wanted, nullptr, 0) == Received::Ended) {
			_exit(0);
		}
		int ends[2];
		Started started{-1};
		if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) == 0) {
			const pid_t helper = getpid();
			started.worker = fork();
			if (started.worker == 0) {
				::close(ends[0]);
				serveDecodes(ends[1], helper);
			}
			::close(ends[1]);
		}
		const bool sent = sendMessage(socketDescriptor, &started, sizeof started, &ends[0], started.worker > 0 ? 1 : 0);
		if (started.worker >= 0) {
			::close(ends[0]);
		}
		if (!sent) {
			_exit(0);
		}
	}
}

// The C library's own declarations of these lack C linkage in C++.
int openPidfd(pid_t pid) {
	return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

void killByPidfd(int pidfd) {
	syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
}

// A process the display talks to over a socket; the pidfd tells when it has gone, child or not.
struct Peer {
	pid_t pid = -1;
	int socket = -1;
	int pidfd = -1;

	bool running() const { return pid > 0; }

	// Kills it and waits until it is gone, reaping it when it is the caller's child.
	void end(bool child) {
		if (!running()) {
			return;
		}
		::close(socket);
		if (pidfd >= 0) {
			killByPidfd(pidfd);
			pollfd gone{pidfd, POLLIN, 0};
			while (poll(&gone, 1, 1000) < 0 && errno == EINTR) {
			}
			::close(pidfd);
		}
		if (child) {
			int status = 0;
			while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
			}
		}
		*this = Peer();
	}
};

bool waitReadable(int socket, std::chrono::milliseconds timeout) {
	const Clock::time_point end = Clock::now() + timeout;
	pollfd ready{socket, POLLIN, 0};
	for (;;) {
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
		const int polled = poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
		if (polled >= 0 || errno != EINTR) {
			return polled == 1;
		}
	}
}

// Anything it takes longer than this to start a decoding process is given up.
constexpr std::chrono::seconds startTimeout{10};

// The display's side: the helper, and the decoding process it started.
class DecodeProcesses {
public:
	DecodeProcesses() = default;
	~DecodeProcesses() { stop(); }
	DecodeProcesses(const DecodeProcesses &) = delete;
	DecodeProcesses & operator=(const DecodeProcesses &) = delete;

	bool startHelper() {
		forgetInherited();
		if (helper.running()) {
			return true;
		}
		int ends[2];
		if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
			return false;
		}
		const pid_t display = getpid();
		const pid_t child = fork();
		if (child == 0) {
			::close(ends[0]);
			serveWorkers(ends[1], display);
		}
		::close(ends[1]);
		if (child < 0) {
			::close(ends[0]);
			return false;
		}
		helper = {child, ends[0], openPidfd(child)};
		return true;
	}

	// False, with the reason, when the decoding process gave no answer within the deadline.
	bool decode(const Request & request, std::chrono::milliseconds deadline, int file, int output, Answer & answer,
		std::string & reason) {
		forgetInherited();
		if (worker.running() && request.memoryBytes < workerHolds) {
			worker.end(false);
		}
		if (!startWorker()) {
			reason = "the decoding process could not start";
			return false;
		}
		const int descriptors[2] = {file, output};
		if (!sendMessage(worker.socket, &request, sizeof request, descriptors, 2)) {
			reason = "the decoding process could not be reached";
		} else if (!waitReadable(worker.socket, deadline)) {
			reason = "the decode passed its deadline of " + std::to_string(deadline.count()) + " ms";
		} else if (receiveMessage(worker.socket, &answer, sizeof answer, nullptr, 0) != Received::Whole) {
			reason = "the decoding process ended without answering";
		} else {
			workerHolds = answer.heldBytes;
			return true;
		}
		worker.end(false);
		return false;
	}

	void stop() {
		if (owner == getpid()) {
			worker.end(false);
			helper.end(true);
		}
	}

private:
	// After a fork, the processes are the parent's to use and to end.
	void forgetInherited() {
		if (owner == getpid()) {
			return;
		}
		for (Peer * peer : {&helper, &worker}) {
			::close(peer->socket);
			::close(peer->pidfd);
			*peer = Peer();
		}
		owner = getpid();
	}

	// A helper that does not answer in form (one killed from outside, say) is replaced once.
	bool startWorker() {
		for (int attempt = 0; attempt < 2 && !worker.running(); ++attempt) {
			if (!startHelper()) {
				return false;
			}
			const char wanted = 1;
			Started started{-1};
			int socket = -1;
			if (sendMessage(helper.socket, &wanted, sizeof wanted, nullptr, 0) && waitReadable(helper.socket, startTimeout)
				&& receiveMessage(helper.socket, &started, sizeof started, &socket, 1) == Received::Whole) {
				worker = {started.worker, socket, openPidfd(started.worker)};
				workerHolds = 0;
			} else {
				helper.end(true);
			}
		}
		return worker.running();
	}

	pid_t owner = getpid();
	Peer helper;
	Peer worker;
	std::uint64_t workerHolds = 0;
};

DecodeProcesses decodeProcesses;

// A shared memory file for decoded rows, kept with its pages and its mapping for the next
// picture of the same size: on some machines fresh pages cost more than the decode itself, and
// the upload read rows through a fresh mapping ten times slower than through one mapped before
// (72 MB: 35-50 ms against 4). Its size is sealed, so that the decoding process cannot take the
// rows from under the display: a mapping read past the end of its file ends the process. Never
// freed at exit, so that pixels let go of after it still find it.
class OutputBuffer {
public:
	OutputBuffer(int descriptor, std::size_t size) : descriptor(descriptor), size(size) {}
	~OutputBuffer() {
		unmap();
		::close(descriptor);
	}
	OutputBuffer(const OutputBuffer &) = delete;
	OutputBuffer & operator=(const OutputBuffer &) = delete;

	// The first count bytes, at most size, mapped anew only when the mapping is shorter: no more
	// is mapped than the picture takes, which leaves the rest of the address space to the GL.
	const unsigned char * rows(std::size_t count) {
		if (mappedSize < count) {
			unmap();
			void * rows = mmap(nullptr, count, PROT_READ, MAP_SHARED, descriptor, 0);
			if (rows == MAP_FAILED) {
				return nullptr;
			}
			mapped = rows;
			mappedSize = count;
		}
		return static_cast<const unsigned char *>(mapped);
	}

	const int descriptor;
	const std::size_t size;

private:
	void unmap() {
		if (mappedSize > 0) {
			munmap(mapped, mappedSize);
			mappedSize = 0;
		}
	}

	void * mapped = nullptr;
	std::size_t mappedSize = 0;
};
std::shared_ptr<OutputBuffer> & spareOutput = *new std::shared_ptr<OutputBuffer>();

// The spare when it has the size; else a new one, made once the spare is gone, so that the two
// are never held together.
std::shared_ptr<OutputBuffer> takeOutput(std::size_t size) {
	std::shared_ptr<OutputBuffer> output = std::move(spareOutput);
	if (output && output->size == size) {
		return output;
	}
	output.reset();
	const int descriptor = memfd_create("decoded-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
	if (descriptor < 0) {
		return nullptr;
	}
	if (ftruncate(descriptor, static_cast<off_t>(size)) != 0
		|| fcntl(descriptor, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
		::close(descriptor);
		return nullptr;
	}
	return std::make_shared<OutputBuffer>(descriptor, size);
}

// The decoded rows, where the decoding process wrote them; false for a malformed answer.
bool mapAnswer(const Answer & answer, const std::shared_ptr<OutputBuffer> & output, int maxSide, ofPixels & pixels) {
	if (answer.decoded != 1 || answer.width <= 0 || answer.height <= 0
		|| !ofImageSizeFits(std::uint64_t(answer.width), std::uint64_t(answer.height), maxSide)
		|| (answer.channels != 1 && answer.channels != 3 && answer.channels != 4)) {
		return false;
	}
	const std::size_t bytes = ofPixels::bytesPerRow(answer.width, answer.channels) * static_cast<std::size_t>(answer.height);
	const unsigned char * rows = bytes <= output->size ? output->rows(bytes) : nullptr;
	if (!rows) {
		return false;
	}
	// The pixels never write to their rows.
	pixels = ofPixels(answer.width, answer.height, answer.channels, const_cast<unsigned char *>(rows),
		[output](unsigned char *) { spareOutput = output; });
	return true;
}
} // namespace

bool ofDecodeImageApart(const std::filesystem::path & path, int maxSide, ofPixels & pixels) {
	pixels.clear();
	ofRegularFile file = ofOpenRegularFile(path);
	ofImageHeader header;
	const std::string name = path.filename().string();
	if (!ofCheckImageFile(file, path, maxSide, header) || name.size() > NAME_MAX) {
		return false;
	}
	const ofDecodeLimits limits = ofDecodeLimitsFor(header, file.size());
	Request request{};
	request.maxSide = maxSide;
	request.cpuSeconds = limits.cpuSeconds;
	request.memoryBytes = limits.memoryBytes;
	std::memcpy(request.name, name.c_str(), name.size());
	// Room for the declared picture in 8-bit BGRA, the most it can come back as.
	const std::shared_ptr<OutputBuffer> output =
		takeOutput(ofPixels::bytesPerRow(static_cast<int>(header.width), 4) * static_cast<std::size_t>(header.height));
	if (!output) {
		return false;
	}
	Answer answer{};
	std::string reason = "the decoder refused the file";
	const bool decoded = decodeProcesses.decode(request, limits.wallClock, file.getDescriptor(), output->descriptor, answer, reason)
		&& answer.decoded == 1;
	if (!decoded || !mapAnswer(answer, output, maxSide, pixels)) {
		spareOutput = output;
		ofLog(OF_LOG_VERBOSE, "ofImage") << path.string() << ": "
										 << (decoded ? "the decoding process answered with a malformed picture" : reason);
		return false;
	}
	return true;
}

void ofStartImageDecodeProcess() {
	decodeProcesses.startHelper();
}
