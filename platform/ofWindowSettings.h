/*
 * Window size, mode, position and GL version for the window to be made.
 */
#pragma once
// What the program asks of its window.

#include <string>

enum ofWindowMode {
	OF_WINDOW = 0,
	OF_FULLSCREEN = 1,
	OF_GAME_MODE = 2
};

struct ofVec2f {
	float x = 0;
	float y = 0;
};

class ofWindowSettings {
public:
	virtual ~ofWindowSettings() = default;

	// Only setSize marks the size as chosen; assigning width and height directly leaves sizeSet
	// false.
	void setSize(int w, int h) {
		width = w;
		height = h;
		sizeSet = true;
	}

	std::string title;
	// Holds an ofWindowMode value as a plain int.
	int windowMode = OF_WINDOW;
	int width = 1024;
	int height = 768;
	bool sizeSet = false;
	ofVec2f position;
	bool positionSet = false;
};

class ofGLWindowSettings : public ofWindowSettings {
public:
	void setGLVersion(int major, int minor) {
		glVersionMajor = major;
		glVersionMinor = minor;
	}

	int glVersionMajor = 2;
	int glVersionMinor = 1;
};
