#pragma once
// Steps of a test run under conditions the test process must not take on itself: another
// user, a private read-only mount, an immutable file.

#include <filesystem>
#include <functional>
#include <string>

struct ChildRun {
	bool ran = false;
	// What the step returned, when it ran.
	std::string output;
	// Why the condition could not be set up, when it did not run.
	std::string reason;
};

// Forks; the child runs prepare, which returns an empty string or the reason it failed,
// then step, and hands back what step returned.
ChildRun runInChild(const std::function<std::string()> & prepare, const std::function<std::string()> & step);

// A preparation: the unprivileged user and group 65534 without supplementary groups, so
// that permissions apply. A process that is not root is unprivileged already.
std::string becomeUnprivilegedUser();

// A preparation: an empty file system mounted on folder in a private mount namespace,
// filled by fill, then made read-only.
std::function<std::string()> readOnlyMountOn(const std::filesystem::path & folder, std::function<void()> fill);

// Sets the immutable attribute of a file for the scope, where the file system allows it.
class ImmutableFlag {
public:
	explicit ImmutableFlag(const std::filesystem::path & path);
	~ImmutableFlag();
	ImmutableFlag(const ImmutableFlag &) = delete;
	ImmutableFlag & operator=(const ImmutableFlag &) = delete;

	bool isSet() const { return set; }

private:
	std::filesystem::path path;
	bool set = false;
};
