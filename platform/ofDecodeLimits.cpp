#include "ofDecodeLimits.h"

#include <algorithm>
#include <fstream>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// The decode holds the file read whole, the picture as the decoder makes it, a progressive
// JPEG's coefficients (two bytes for each of the 64 in a block), at most two more copies in
// 8-bit BGRA (a conversion, and the rows written to shared memory) and the libraries' working
// memory. Measured on 200-megapixel pictures (16000x12500, RGB), the decode alone peaked at
// 606 MiB above the start for a 34 MiB JPEG, 1176 MiB for a 31 MiB progressive one, 786 MiB for
// a 214 MiB PNG and 841 MiB for a 269 MiB LZW TIFF, each within this bound with the copy added.
constexpr std::uint64_t workingBytes = 64 << 20;
constexpr std::uint64_t memoryCeiling = std::uint64_t(3) << 30;

// The same pictures decoded on 2 cores of a busy machine took 7.2 s (JPEG), 7.3 s (TIFF),
// 12.5 s (PNG) and 14.1 s (progressive JPEG) of processor time, the wall-clock time within 2%
// of it. A slower machine gets three times the slowest, and twice that in wall-clock time for a
// machine busy with other work; only hostile files take longer.
constexpr int defaultCpuSeconds = 45;
constexpr std::chrono::milliseconds defaultWallClock{90000};

std::chrono::milliseconds wallClockForTests{0};

std::uint64_t addressSpaceAtStart = 0;

std::uint64_t mappedBytes() {
	std::ifstream statm("/proc/self/statm");
	std::uint64_t pages = 0;
	statm >> pages;
	return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Never above the hard limit the process was given, which only a privileged one may raise. The
// hard limit is lowered too when the limit is for good; a limit for one decode is raised again
// for the next.
bool setLimit(int resource, std::uint64_t value, bool forGood) {
	rlimit limit{};
	if (getrlimit(resource, &limit) != 0) {
		return false;
	}
	limit.rlim_cur = static_cast<rlim_t>(std::min<std::uint64_t>(value, limit.rlim_max));
	if (forGood) {
		limit.rlim_max = limit.rlim_cur;
	}
	return setrlimit(resource, &limit) == 0;
}

} // namespace

ofDecodeLimits ofDecodeLimitsFor(const ofImageHeader & header, std::uint64_t fileLength) {
	const std::uint64_t pixels = header.width * header.height;
	const std::uint64_t decoded = pixels * std::max<std::uint64_t>(header.bytesPerPixel, 1);
	const std::uint64_t coefficients = header.coding == ofImageCoding::HuffmanJpeg ? header.codedUnits * 64 * 2 : 0;
	ofDecodeLimits limits;
	limits.memoryBytes = std::min(fileLength + decoded + coefficients + 2 * pixels * 4 + workingBytes, memoryCeiling);
	limits.wallClock = wallClockForTests.count() > 0 ? wallClockForTests : defaultWallClock;
	limits.cpuSeconds = defaultCpuSeconds;
	return limits;
}

bool ofLimitDecoderProcess(int descriptorCount) {
	addressSpaceAtStart = mappedBytes();
#ifdef SCANSHOW_SANITIZE
	// The undefined-behaviour checker tests whether memory is readable through a pipe of its own,
	// and reports an error when it cannot make one: a sanitizer build leaves room for it.
	const std::uint64_t descriptors = static_cast<std::uint64_t>(descriptorCount) + 2;
#else
	const std::uint64_t descriptors = static_cast<std::uint64_t>(descriptorCount);
#endif
	return setLimit(RLIMIT_CORE, 0, true) && setLimit(RLIMIT_NOFILE, descriptors, true);
}

bool ofLimitDecode(const ofDecodeLimits & limits) {
#ifndef SCANSHOW_SANITIZE
	// A sanitizer build reserves terabytes of shadow memory up front, so no address-space limit
	// can apply there; the deadlines and the rest still do.
	if (!setLimit(RLIMIT_AS, addressSpaceAtStart + limits.memoryBytes, false)) {
		return false;
	}
#endif
	rusage usage{};
	getrusage(RUSAGE_SELF, &usage);
	// Past it comes SIGXCPU, which ends the process.
	const std::uint64_t usedSeconds = static_cast<std::uint64_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1;
	return setLimit(RLIMIT_CPU, usedSeconds + static_cast<std::uint64_t>(limits.cpuSeconds), false);
}

std::uint64_t ofDecodeMemoryHeld() {
	const std::uint64_t mapped = mappedBytes();
	return mapped > addressSpaceAtStart ? mapped - addressSpaceAtStart : 0;
}

void ofSetImageDecodeDeadline(std::chrono::milliseconds deadline) {
	wallClockForTests = deadline;
}
