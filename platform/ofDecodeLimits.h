#pragma once
// What the process that decodes one picture may spend: memory scaled from the picture its header
// declares, processor and wall-clock time from what the largest picture within the caps needs.

#include "ofImageHeader.h"

#include <chrono>
#include <cstdint>

struct ofDecodeLimits {
	// Address space the decode may hold on top of what its process held when first limited.
	std::uint64_t memoryBytes = 0;
	std::chrono::milliseconds wallClock{0};
	// Processor time, in whole seconds as the system counts it.
	int cpuSeconds = 0;
};

ofDecodeLimits ofDecodeLimitsFor(const ofImageHeader & header, std::uint64_t fileLength);

// Limits the calling process for good: it may hold at most descriptorCount descriptors, so it
// opens and creates none beyond those it is sent (so it reads and writes no other file), and it
// leaves no core behind.
// Notes the address space it holds now, from which each decode's memory counts.
bool ofLimitDecoderProcess(int descriptorCount);

// Limits the calling process for its next decode: memory on top of what it held when limited
// for good, processor time on top of what it has used. False when the system refused one.
bool ofLimitDecode(const ofDecodeLimits & limits);

// The address space the calling process holds beyond what it held when limited for good: what its
// allocator kept of earlier decodes, which counts against the next one's memory.
std::uint64_t ofDecodeMemoryHeld();

// Lets a test make the deadline short enough for any picture to pass it; 0 restores the default.
void ofSetImageDecodeDeadline(std::chrono::milliseconds deadline);
