#pragma once
// Whole programs under a benchmark: each build of the program runs on a screen of its own, and
// the one not being measured is stopped, so that it takes no processor time.

#include "BenchPictures.h"
#include "E2ESession.h"
#include "TempFolder.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// One picture per colour, in turn: drop n shows colour(n).
struct DropPictures {
	DropPictures(int width, int height);
	static const BenchColor & colour(int dropped);

	TempFolder folder;
	// Empty when they could not be written.
	std::vector<std::filesystem::path> files;
};

struct BenchProgram {
	// "this build" for the first program, "base build" for the other.
	std::string name;
	std::unique_ptr<E2ESession> session;
	// Pictures dropped into its scan folder after the first.
	int dropped = 0;

	// Copies the picture of the next drop beside the scan folder, under a name the listing
	// ignores, so that the rename of drop() is the only step inside a time; gives its colour.
	const BenchColor & stageDrop(const DropPictures & pictures);
	// The dropped picture's path in the scan folder.
	std::filesystem::path drop();

	// The colour in the centre of its 1920 x 1080 screen.
	Rgb centre();
	// The program's resident memory now and at its peak, in MiB, from /proc.
	std::string memory();
	// Processor time the program has taken so far, in seconds, from /proc.
	double processorSeconds();
	void pause();
	void resume();
};

// Each program on a 1920 x 1080 screen with the settings and the first picture in its scan
// folder, once the centre shows that picture's colour, stopped. Empty when one did not start.
std::vector<BenchProgram> startPrograms(const std::vector<std::filesystem::path> & programs, const std::string & settings,
	const DropPictures & pictures);

// Within the tolerance of a picture's colour after JPEG coding.
bool near(const Rgb & seen, const BenchColor & expected);

double median(std::vector<double> values);

// The command line: this build, and the one after --base= when given, into programs; the number
// after countOption ("--drops=") into count. False after the usage line for any other argument.
bool parseProgramArguments(int argc, char ** argv, const std::string & countOption, const char * usage,
	std::vector<std::filesystem::path> & programs, int & count);
