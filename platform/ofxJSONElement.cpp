#include "ofxJSONElement.h"

// Placeholder until the JSON services land.
bool ofxJSONElement::open(const std::string &) { return false; }
