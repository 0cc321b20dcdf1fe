#pragma once
// A JSON document that opens and parses a file from the data folder.

#include <json/json.h>

#include <string>

class ofxJSONElement : public Json::Value {
public:
	ofxJSONElement() = default;

	// Reads the file whole (a missing file, a folder or an unreadable file give empty text)
	// and parses it: comments allowed, any root, text after the root ignored. On failure,
	// running out of memory included, logs the reader's errors under
	// "ofxJSONElement::openLocal", keeps the document as it was and returns false.
	bool open(const std::string & filename);
};
