#include "ofApp.h"

// Placeholder until the listing lands.
std::vector<ofFile> ofApp::listScanImages() {
	return {};
}

bool byBaseName::operator()(const ofFile & a, const ofFile & b) const {
	return a.getBaseName() < b.getBaseName();
}
