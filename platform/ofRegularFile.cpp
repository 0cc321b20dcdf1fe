/*
 * Opens and reads regular files through a raw descriptor, refusing pipes, devices and folders both
 * before and after opening. Reads go through one loop that retries interrupted calls and stops at
 * end of file, so a short result means the file ended, not an error.
 */
#include "ofRegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

bool isRegularFile(const struct stat & status) {
	return S_ISREG(status.st_mode);
}

// Fills the buffer from the descriptor, at offset or, when offset is negative, at its position.
bool readFully(int descriptor, unsigned char * buffer, std::size_t count, off_t offset, std::size_t & filled) {
	// Any end-of-file break leaves filled below count yet still returns true.
	filled = 0;
	while (filled < count) {
		const ssize_t got = offset < 0 ? ::read(descriptor, buffer + filled, count - filled)
										: ::pread(descriptor, buffer + filled, count - filled, offset + static_cast<off_t>(filled));
		if (got < 0 && errno == EINTR) {
			continue;
		}
		if (got < 0) {
			return false;
		}
		if (got == 0) {
			break;
		}
		filled += static_cast<std::size_t>(got);
	}
	return true;
}

// Grows bytes by count, reads into the new tail and trims it back to what arrived, so bytes never
// ends in unread zeros; a failed allocation leaves bytes as it was.
bool appendRead(int descriptor, std::size_t count, off_t offset, std::vector<unsigned char> & bytes) {
	const std::size_t start = bytes.size();
	try {
		bytes.resize(start + count);
	} catch (const std::bad_alloc &) {
		return false;
	} catch (const std::length_error &) {
		return false;
	}
	std::size_t filled = 0;
	const bool done = readFully(descriptor, bytes.data() + start, count, offset, filled);
	// On a read error the bytes read before it are kept.
	bytes.resize(start + filled);
	return done;
}

} // namespace

ofRegularFile::~ofRegularFile() {
	close();
}

// The source is left at -1, so its destructor closes nothing.
ofRegularFile::ofRegularFile(ofRegularFile && other) noexcept
	: descriptor(std::exchange(other.descriptor, -1))
	, length(std::exchange(other.length, 0)) {}

ofRegularFile & ofRegularFile::operator=(ofRegularFile && other) noexcept {
	if (this != &other) {
		// The descriptor held so far is closed before the other one is taken over.
		close();
		descriptor = std::exchange(other.descriptor, -1);
		length = std::exchange(other.length, 0);
	}
	return *this;
}

void ofRegularFile::close() {
	if (descriptor >= 0) {
		::close(descriptor);
	}
	// Reset even when nothing was open, so length is 0 for every closed file.
	descriptor = -1;
	length = 0;
}

bool ofRegularFile::read(std::size_t count, std::vector<unsigned char> & bytes) {
	// Offset -1 makes readFully use read(), which advances the shared position.
	return isOpen() && appendRead(descriptor, count, -1, bytes);
}

bool ofRegularFile::readAt(std::uint64_t offset, std::size_t count, std::vector<unsigned char> & bytes) const {
	bytes.clear();
	// An offset past what off_t holds is refused rather than wrapped.
	return isOpen() && offset <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())
		&& appendRead(descriptor, count, static_cast<off_t>(offset), bytes);
}

ofRegularFile ofOpenRegularFile(const std::filesystem::path & path) {
	// Looking first keeps devices from being opened at all; the check after opening is the
	// one that counts, since the entry may be replaced in between. Opening does not wait for
	// the writer of a pipe renamed over the entry meanwhile.
	struct stat status {};
	if (::stat(path.c_str(), &status) != 0 || !isRegularFile(status)) {
		return {};
	}
	// O_NONBLOCK stops the open from waiting on a pipe swapped in; length stays 0 until fstat
	// confirms a regular file.
	ofRegularFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), 0);
	if (!file.isOpen() || ::fstat(file.descriptor, &status) != 0 || !isRegularFile(status) || status.st_size < 0) {
		return {};
	}
	// Taken from fstat on the open descriptor, not the earlier stat of the path.
	file.length = static_cast<std::uint64_t>(status.st_size);
	return file;
}

ofRegularFile ofAdoptRegularFile(int descriptor) {
	ofRegularFile file(descriptor, 0);
	struct stat status {};
	if (!file.isOpen() || ::fstat(descriptor, &status) != 0 || !isRegularFile(status) || status.st_size < 0
		|| ::lseek(descriptor, 0, SEEK_SET) != 0) {
		return {};
	}
	file.length = static_cast<std::uint64_t>(status.st_size);
	return file;
}
