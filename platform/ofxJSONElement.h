#pragma once
// A JSON document that opens and parses a file from the data folder.

#include <json/json.h>

#include <string>

class ofxJSONElement : public Json::Value {
public:
	ofxJSONElement() = default;

	// Reads the file whole and parses it. On failure logs the reader's errors under
	// "ofxJSONElement::openLocal" and returns false.
	bool open(const std::string & filename);
};
