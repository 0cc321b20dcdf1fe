#include "ofxJSONElement.h"

#include "ofFile.h"
#include "ofLog.h"

bool ofxJSONElement::open(const std::string & filename) {
	ofFile file(filename, ofFile::ReadOnly, true);
	const std::string text = file.readToString();

	Json::Reader reader(Json::Features::all());
	Json::Value root;
	std::string errors;
	try {
		if (reader.parse(text, root, false)) {
			swap(root);
			return true;
		}
		errors = reader.getFormattedErrorMessages();
	} catch (const Json::Exception & exception) {
		// The reader throws instead of reporting when nesting is too deep.
		errors = exception.what();
	}
	ofLogError("ofxJSONElement::openLocal") << "Unable to parse " << filename << ": " << errors;
	return false;
}
