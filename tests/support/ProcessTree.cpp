/*
 * Inspects a process tree through Linux's /proc. childProcesses reads the children list of each
 * thread of a process, and processExists reads a process's stat line. strayProcessesBelow walks
 * three levels down from a parent and reports zombies, a child with more than one child, and
 * anything below a grandchild.
 */
#include "ProcessTree.h"

#include <filesystem>
#include <fstream>
#include <system_error>

std::vector<pid_t> childProcesses(pid_t parent) {
	std::vector<pid_t> children;
	std::error_code error;
	// With the error_code overload, a parent that no longer exists gives an empty list instead of
	// throwing.
	for (const auto & task : std::filesystem::directory_iterator("/proc/" + std::to_string(parent) + "/task", error)) {
		std::ifstream list(task.path() / "children");
		pid_t child = 0;
		// Each children file holds the pids started by that one thread, separated by spaces, so
		// all threads are read.
		while (list >> child) {
			children.push_back(child);
		}
	}
	return children;
}

bool processExists(pid_t pid, char * state) {
	std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
	std::string line;
	if (!std::getline(stat, line)) {
		return false;
	}
	// The state follows the command name, which is in parentheses and may hold anything.
	const std::size_t end = line.rfind(')');
	// The state letter sits two places after the last ')': in "42 (a) b) S 1" rfind finds the ')'
	// before " S", so a name holding ')' still works.
	if (state && end != std::string::npos && end + 2 < line.size()) {
		*state = line[end + 2];
	}
	return true;
}

std::string strayProcessesBelow(pid_t parent) {
	std::string found;
	const auto checkAlive = [&](pid_t pid) {
		char state = '?';
		// A process that has already gone counts as nothing found.
		if (processExists(pid, &state) && state == 'Z') {
			found += "zombie " + std::to_string(pid) + "; ";
		}
	};
	for (const pid_t child : childProcesses(parent)) {
		checkAlive(child);
		const std::vector<pid_t> grandchildren = childProcesses(child);
		// One grandchild is allowed, and every process one level further down is reported.
		if (grandchildren.size() > 1) {
			found += std::to_string(grandchildren.size()) + " processes below " + std::to_string(child) + "; ";
		}
		for (const pid_t grandchild : grandchildren) {
			checkAlive(grandchild);
			for (const pid_t below : childProcesses(grandchild)) {
				found += "process " + std::to_string(below) + " below " + std::to_string(grandchild) + "; ";
			}
		}
	}
	return found;
}
