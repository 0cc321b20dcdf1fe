#pragma once
// Regular files opened without ever blocking on a pipe or a device, read through their descriptor.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

// An open regular file, closed when this goes. A default one is closed.
class ofRegularFile {
public:
	ofRegularFile() = default;
	~ofRegularFile();
	ofRegularFile(ofRegularFile && other) noexcept;
	ofRegularFile & operator=(ofRegularFile && other) noexcept;
	ofRegularFile(const ofRegularFile &) = delete;
	ofRegularFile & operator=(const ofRegularFile &) = delete;

	bool isOpen() const { return descriptor >= 0; }
	// For handing the open file to another process; this object still closes it.
	int getDescriptor() const { return descriptor; }
	// The length the file had when opened: a file that grows meanwhile is read as it was.
	std::uint64_t size() const { return length; }

	// Appends up to count bytes following those read before, fewer at the end of the file.
	// False on a read error or when memory for them runs out.
	bool read(std::size_t count, std::vector<unsigned char> & bytes);
	// Reads up to count bytes from offset into bytes, leaving the position of read() alone.
	bool readAt(std::uint64_t offset, std::size_t count, std::vector<unsigned char> & bytes) const;

private:
	friend ofRegularFile ofOpenRegularFile(const std::filesystem::path & path);
	friend ofRegularFile ofAdoptRegularFile(int descriptor);
	ofRegularFile(int descriptor, std::uint64_t length) : descriptor(descriptor), length(length) {}
	void close();

	int descriptor = -1;
	std::uint64_t length = 0;
};

// Closed when the path is not a regular file (a pipe, a device, a folder, missing) or cannot
// be opened, also when the entry is replaced by such a thing while it is being opened.
ofRegularFile ofOpenRegularFile(const std::filesystem::path & path);

// Takes over a descriptor opened elsewhere, read from the file's start; closed unless it is a
// regular file.
ofRegularFile ofAdoptRegularFile(int descriptor);
