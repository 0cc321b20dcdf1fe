#pragma once
// The processes below a process, read from /proc, to see that none is left behind.

#include <string>
#include <sys/types.h>
#include <vector>

// Its children, of every thread.
std::vector<pid_t> childProcesses(pid_t parent);

// True while the process exists, as a zombie too; its state letter ('Z' for a zombie) in state.
bool processExists(pid_t pid, char * state = nullptr);

// "" when nothing below the parent is left over: every process below is alive (no zombie), and
// a child has at most one child of its own (a helper with its worker), which has none; else
// what was found.
std::string strayProcessesBelow(pid_t parent);
