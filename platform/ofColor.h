#pragma once
// A colour of four 8-bit channels held as ints, 0 to 255.

struct ofColor {
	int r = 255;
	int g = 255;
	int b = 255;
	int a = 255;
};

inline bool operator==(const ofColor & x, const ofColor & y) {
	return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

inline bool operator!=(const ofColor & x, const ofColor & y) {
	return !(x == y);
}
