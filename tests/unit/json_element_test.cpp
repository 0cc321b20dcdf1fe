// The JSON document's open: any root, the document kept on failure, the name logged as given.
#include "LogRecorder.h"
#include "TempFolder.h"
#include "ofxJSONElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// DataPathScope makes the relative names resolve inside the temporary folder. The array file ends
// in a // comment, which the parser accepts. In the expected error, column 7 is the closing brace
// where a value was due, and the file name appears as passed to open.
TEST(JSONElement, OpenParsesAnyRootFromTheDataFolder) {
	TempFolder temp;
	DataPathScope scope(temp.path());
	writeFile(temp / "conf/array.json", "[1, \"two\"] // the list\n");
	writeFile(temp / "conf/broken.json", "{\"a\": }");

	LogRecorder log;
	ofxJSONElement json;
	ASSERT_TRUE(json.open("conf/array.json"));
	ASSERT_TRUE(json.isArray());
	EXPECT_EQ(json[1].asString(), "two");

	EXPECT_FALSE(json.open("conf/broken.json"));
	EXPECT_TRUE(json.isArray()) << "a failed open keeps the document";
	EXPECT_EQ(log.lines(), std::vector<std::string>{
		"[ error ] ofxJSONElement::openLocal: Unable to parse conf/broken.json: * Line 1, Column 7\n"
		"  Syntax error: value, object or array expected.\n"});
}
