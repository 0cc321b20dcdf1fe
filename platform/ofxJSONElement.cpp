#include "ofxJSONElement.h"

#include "ofFile.h"
#include "ofLog.h"

#include <new>

bool ofxJSONElement::open(const std::string & filename) {
	std::string errors;
	try {
		ofFile file(filename, ofFile::ReadOnly, true);
		const std::string text = file.readToString();

		Json::Reader reader(Json::Features::all());
		Json::Value root;
		if (reader.parse(text, root, false)) {
			swap(root);
			return true;
		}
		errors = reader.getFormattedErrorMessages();
	} catch (const Json::Exception & exception) {
		// The reader throws instead of reporting when nesting is too deep.
		errors = exception.what();
	} catch (const std::bad_alloc &) {
		// A file too big for the memory left is a file that cannot be read.
		errors = "out of memory";
	}
	ofLogError("ofxJSONElement::openLocal") << "Unable to parse " << filename << ": " << errors;
	return false;
}
