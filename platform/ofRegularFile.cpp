#include "ofRegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileDescriptor {
public:
	explicit FileDescriptor(int fd) : fd(fd) {}
	~FileDescriptor() {
		if (fd >= 0) {
			close(fd);
		}
	}
	FileDescriptor(const FileDescriptor &) = delete;
	FileDescriptor & operator=(const FileDescriptor &) = delete;
	int get() const { return fd; }

private:
	int fd;
};

bool isRegularFile(const struct stat & status) {
	return S_ISREG(status.st_mode);
}

} // namespace

bool ofReadRegularFile(const std::filesystem::path & path, std::size_t maxBytes, std::vector<unsigned char> & bytes) {
	bytes.clear();
	// Looking first keeps devices from being opened at all; the check after opening is the
	// one that counts, since the entry may be replaced in between.
	struct stat status {};
	if (stat(path.c_str(), &status) != 0 || !isRegularFile(status)) {
		return false;
	}
	FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
	if (file.get() < 0 || fstat(file.get(), &status) != 0 || !isRegularFile(status)) {
		return false;
	}
	if (status.st_size < 0 || static_cast<unsigned long long>(status.st_size) > maxBytes) {
		return false;
	}
	bytes.resize(static_cast<std::size_t>(status.st_size));
	std::size_t filled = 0;
	while (filled < bytes.size()) {
		const ssize_t count = read(file.get(), bytes.data() + filled, bytes.size() - filled);
		if (count < 0 && errno == EINTR) {
			continue;
		}
		if (count < 0) {
			bytes.clear();
			return false;
		}
		if (count == 0) {
			break;
		}
		filled += static_cast<std::size_t>(count);
	}
	bytes.resize(filled);
	return true;
}
