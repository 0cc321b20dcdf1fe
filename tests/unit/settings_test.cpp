// Reading settings.json: accepted forms, conversions, exact failure lines, undefined values.
#include "LogRecorder.h"
#include "TempFolder.h"
#include "ofApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

namespace {

struct Settings {
	std::string scanDirPath;
	float checkIntervalSec;
	int numScanFilesToKeep;
	float fadeDurationSec;
	float transitionDelaySec;
};

const Settings defaults{"", 1.0f, 5, 2.0f, 2.0f};
const Settings keysMissing{"", 0.0f, 0, 0.0f, 0.0f};

const std::string failed = "[ error ] ofApp: Failed to load settings.json, using defaults";
const std::string rootNotObject = "[ error ] ofApp: settings.json: the root is not an object";

std::string parseError(const std::string & errors) {
	return "[ error ] ofxJSONElement::openLocal: Unable to parse settings.json: " + errors;
}

std::string loaded(const std::string & scanDir) {
	return "[notice ] ofApp: Settings loaded - scanDir: " + scanDir;
}

std::string defaultUsed(const std::string & key, const std::string & fault) {
	return "[warning] ofApp: settings.json: \"" + key + "\" " + fault + ", its value is ignored and the default is used";
}

std::string ignored(const std::string & key, const std::string & kind) {
	return defaultUsed(key, "is not " + kind);
}

std::string outOfRange(const std::string & key) {
	return defaultUsed(key, "is out of range");
}

const std::string syntaxErrorAtStart = "* Line 1, Column 1\n  Syntax error: value, object or array expected.\n";
const std::string notWhole = "a whole number from -2147483648 to 2147483647";

// Absent content means no file at all.
const char * const noFile = nullptr;

struct SettingsCase {
	const char * name;
	const char * content;
	Lines lines;
	Settings expected;
};

void expectSettings(const ofApp & app, const Settings & expected) {
	EXPECT_EQ(app.scanDirPath, expected.scanDirPath);
	EXPECT_EQ(app.checkIntervalSec, expected.checkIntervalSec);
	EXPECT_EQ(app.numScanFilesToKeep, expected.numScanFilesToKeep);
	EXPECT_EQ(app.fadeDurationSec, expected.fadeDurationSec);
	EXPECT_EQ(app.transitionDelaySec, expected.transitionDelaySec);
}

// Members start far from every expected value, so that each one is seen to be written.
ofApp appWithStaleSettings() {
	ofApp app;
	app.scanDirPath = "stale";
	app.checkIntervalSec = 99;
	app.numScanFilesToKeep = 99;
	app.fadeDurationSec = 99;
	app.transitionDelaySec = 99;
	return app;
}

} // namespace

TEST(Settings, FileCases) {
	const std::string example = "{\n"
								"    \"scanDirPath\": \"scans\",\n"
								"    \"scanDirCheckDurationSecf\": 1.0,\n"
								"    \"numScanFilesToKeep\": 5,\n"
								"    \"fadeDurationSec\": 2.0,\n"
								"    \"transitionDelaySec\": 2.0\n"
								"}\n";
	const SettingsCase cases[] = {
		{"missing file", noFile, {parseError(syntaxErrorAtStart), failed}, defaults},
		{"empty file", "", {parseError(syntaxErrorAtStart), failed}, defaults},
		{"blanks only", "  \n\n  ", {parseError("* Line 3, Column 3\n  Syntax error: value, object or array expected.\n"), failed}, defaults},
		{"comments only", "// c\n/* d */", {parseError("* Line 2, Column 8\n  Syntax error: value, object or array expected.\n"), failed}, defaults},
		{"byte-order mark", "\xEF\xBB\xBF{\"numScanFilesToKeep\": 3}", {parseError(syntaxErrorAtStart), failed}, defaults},
		{"example", example.c_str(), {loaded("scans")}, {"scans", 1.0f, 5, 2.0f, 2.0f}},
		{"empty object", "{}", {loaded("")}, keysMissing},
		{"null root", "null", {loaded("")}, keysMissing},
		{"key without the final f", "{\"scanDirCheckDurationSec\": 3, \"ScanDirPath\": \"x\"}", {loaded("")}, keysMissing},
		{"keep 7.9", "{\"numScanFilesToKeep\": 7.9}", {loaded("")}, {"", 0.0f, 7, 0.0f, 0.0f}},
		{"keep -0.5", "{\"numScanFilesToKeep\": -0.5}", {loaded("")}, {"", 0.0f, 0, 0.0f, 0.0f}},
		{"keep true", "{\"numScanFilesToKeep\": true}", {loaded("")}, {"", 0.0f, 1, 0.0f, 0.0f}},
		{"fade 3", "{\"fadeDurationSec\": 3}", {loaded("")}, {"", 0.0f, 0, 3.0f, 0.0f}},
		{"floats as read", "{\"scanDirCheckDurationSecf\": -1.5, \"fadeDurationSec\": false, \"transitionDelaySec\": 0.1}",
			{loaded("")}, {"", -1.5f, 0, 0.0f, 0.1f}},
		{"path 12", "{\"scanDirPath\": 12}", {loaded("12")}, {"12", 0.0f, 0, 0.0f, 0.0f}},
		{"path null", "{\"scanDirPath\": null, \"numScanFilesToKeep\": null}", {loaded("")}, keysMissing},
		{"key twice", "{\"numScanFilesToKeep\": 2, \"numScanFilesToKeep\": 9}", {loaded("")}, {"", 0.0f, 9, 0.0f, 0.0f}},
		{"text after the root", "{\"numScanFilesToKeep\": 4} and then { anything", {loaded("")}, {"", 0.0f, 4, 0.0f, 0.0f}},
		{"comments inside", "/* head */ {\n\"scanDirPath\": \"a\" // the folder\n}", {loaded("a")}, {"a", 0.0f, 0, 0.0f, 0.0f}},
		{"escapes decoded", "{\"scanDirPath\": \"C:/x\\\\y\\u00e9\"}", {loaded("C:/x\\y\xC3\xA9")}, {"C:/x\\y\xC3\xA9", 0.0f, 0, 0.0f, 0.0f}},
		{"trailing comma", "{\"numScanFilesToKeep\": 1,}",
			{parseError("* Line 1, Column 26\n  Missing '}' or object member name\n"), failed}, defaults},
		{"bad escape", "{\"scanDirPath\": \"C:\\scans\"}",
			{parseError("* Line 1, Column 17\n  Bad escape sequence in string\nSee Line 1, Column 22 for detail.\n"), failed}, defaults},
		{"short unicode escape", "{\"scanDirPath\": \"\\u12\"}",
			{parseError("* Line 1, Column 17\n  Bad unicode escape sequence in string: four digits expected.\nSee Line 1, Column 20 for detail.\n"), failed},
			defaults},
		// A root that is neither an object nor null is a file that cannot be used.
		{"array root", "[1, 2]", {rootNotObject, failed}, defaults},
		{"number root", "3", {rootNotObject, failed}, defaults},
		{"string root", "\"scans\"", {rootNotObject, failed}, defaults},
		{"true root", "true", {rootNotObject, failed}, defaults},
		// Values that do not convert are ignored one by one; the other keys are read.
		{"values that do not convert",
			"{\"scanDirPath\": [\"a\"], \"scanDirCheckDurationSecf\": \"2\", \"numScanFilesToKeep\": 3000000000,"
			" \"fadeDurationSec\": {}, \"transitionDelaySec\": 4}",
			{ignored("scanDirPath", "text"), ignored("scanDirCheckDurationSecf", "a number"), ignored("numScanFilesToKeep", notWhole),
				ignored("fadeDurationSec", "a number"), loaded("")},
			{"", 1.0f, 5, 2.0f, 4.0f}},
		{"ints out of range", "{\"numScanFilesToKeep\": -2147483649, \"scanDirPath\": {\"a\": 1}}",
			{ignored("scanDirPath", "text"), ignored("numScanFilesToKeep", notWhole), loaded("")}, {"", 0.0f, 5, 0.0f, 0.0f}},
		{"real out of int range", "{\"numScanFilesToKeep\": 1e10, \"transitionDelaySec\": \"\"}",
			{ignored("numScanFilesToKeep", notWhole), ignored("transitionDelaySec", "a number"), loaded("")}, {"", 0.0f, 5, 0.0f, 2.0f}},
		{"int limits", "{\"numScanFilesToKeep\": 2147483647}", {loaded("")}, {"", 0.0f, 2147483647, 0.0f, 0.0f}},
		// A number beyond the float range would be infinite: a fade or delay that never ends.
		{"infinite as a float",
			"{\"scanDirCheckDurationSecf\": 3.5e38, \"numScanFilesToKeep\": 2, \"fadeDurationSec\": 1e39, \"transitionDelaySec\": -1e39}",
			{outOfRange("scanDirCheckDurationSecf"), outOfRange("fadeDurationSec"), outOfRange("transitionDelaySec"), loaded("")},
			{"", 1.0f, 2, 2.0f, 2.0f}},
		{"float limits", "{\"scanDirCheckDurationSecf\": 3.4028234663852886e38, \"fadeDurationSec\": 1e38, \"transitionDelaySec\": -1e38}",
			{loaded("")}, {"", std::numeric_limits<float>::max(), 0, 1e38f, -1e38f}},
		{"beyond the double range", "{\"fadeDurationSec\": 1e400}",
			{parseError("* Line 1, Column 21\n  '1e400' is not a number.\n"), failed}, defaults},
		// A negative count is kept but warned about: the pruning then deletes nothing.
		{"negative keep", "{\"numScanFilesToKeep\": -3, \"scanDirPath\": \"s\"}",
			{"[warning] ofApp: settings.json: \"numScanFilesToKeep\" is -3, a negative count keeps every image and deletes none", loaded("s")},
			{"s", 0.0f, -3, 0.0f, 0.0f}},
	};
	for (const SettingsCase & c : cases) {
		SCOPED_TRACE(c.name);
		TempFolder temp;
		DataPathScope scope(temp.path());
		if (c.content) {
			writeFile(temp / "settings.json", c.content);
		}
		ofApp app = appWithStaleSettings();
		LogRecorder log;
		app.readSettings();
		EXPECT_EQ(log.lines(), c.lines);
		expectSettings(app, c.expected);
	}
}

TEST(Settings, UnreadableFilesFailLikeAMissingOne) {
	TempFolder temp;
	DataPathScope scope(temp.path());
	const Lines expected{parseError(syntaxErrorAtStart), failed};

	fs::create_directory(temp / "settings.json");
	{
		SCOPED_TRACE("a folder");
		ofApp app = appWithStaleSettings();
		LogRecorder log;
		app.readSettings();
		EXPECT_EQ(log.lines(), expected);
		expectSettings(app, defaults);
	}
	fs::remove(temp / "settings.json");

	// A pipe is never opened: reading it would wait for a writer for ever.
	ASSERT_EQ(mkfifo((temp / "settings.json").c_str(), 0600), 0);
	{
		SCOPED_TRACE("a pipe");
		ofApp app = appWithStaleSettings();
		LogRecorder log;
		app.readSettings();
		EXPECT_EQ(log.lines(), expected);
		expectSettings(app, defaults);
	}
}

TEST(Settings, DeepNestingIsAParseFailure) {
	TempFolder temp;
	DataPathScope scope(temp.path());
	writeFile(temp / "settings.json", "{\"scanDirPath\": " + std::string(5000, '[') + "}");
	ofApp app = appWithStaleSettings();
	LogRecorder log;
	app.readSettings();
	EXPECT_EQ(log.lines(), (Lines{parseError("Exceeded stackLimit in readValue()."), failed}));
	expectSettings(app, defaults);
}

namespace {

// Sends a standard stream into a file for the scope and gives back what was written.
class StreamCapture {
public:
	StreamCapture(int fd, const fs::path & file)
		: fd(fd)
		, file(file)
		, saved(dup(fd)) {
		std::fflush(nullptr);
		const int target = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(target, fd);
		::close(target);
	}
	~StreamCapture() { restore(); }

	std::string finish() {
		restore();
		std::ifstream in(file, std::ios::binary);
		std::ostringstream text;
		text << in.rdbuf();
		return text.str();
	}

private:
	void restore() {
		if (saved >= 0) {
			std::fflush(nullptr);
			dup2(saved, fd);
			::close(saved);
			saved = -1;
		}
	}

	int fd;
	fs::path file;
	int saved;
};

} // namespace

TEST(Settings, MissingFileWritesExactlyFourLinesToStandardError) {
	TempFolder temp;
	DataPathScope scope(temp / "data");
	ofApp app;
	StreamCapture out(STDOUT_FILENO, temp / "stdout");
	StreamCapture err(STDERR_FILENO, temp / "stderr");
	app.readSettings();
	const std::string errText = err.finish();
	const std::string outText = out.finish();
	EXPECT_EQ(errText,
		"[ error ] ofxJSONElement::openLocal: Unable to parse settings.json: * Line 1, Column 1\n"
		"  Syntax error: value, object or array expected.\n"
		"\n"
		"[ error ] ofApp: Failed to load settings.json, using defaults\n");
	EXPECT_EQ(outText, "");
}

TEST(Settings, ExampleFileWritesItsNoticeToStandardOutput) {
	TempFolder temp;
	DataPathScope scope(temp.path());
	writeFile(temp / "settings.json", "{\"scanDirPath\": \"scans\", \"numScanFilesToKeep\": 5}");
	ofApp app;
	StreamCapture out(STDOUT_FILENO, temp / "stdout");
	StreamCapture err(STDERR_FILENO, temp / "stderr");
	app.readSettings();
	const std::string errText = err.finish();
	const std::string outText = out.finish();
	EXPECT_EQ(outText, "[notice ] ofApp: Settings loaded - scanDir: scans\n");
	EXPECT_EQ(errText, "");
}
