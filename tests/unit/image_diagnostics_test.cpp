// The decoders' own diagnostics (FreeImage, libjpeg, libtiff) never reach the console.
#include "GLTestContext.h"
#include "ImageFixtures.h"
#include "LogRecorder.h"
#include "TempFolder.h"
#include "ofImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Sends everything written to standard error into a temporary file until text() is called.
class StderrCapture {
public:
	// A copy of the real standard error is kept, so the destructor or text() can put it back.
	StderrCapture() : file(std::tmpfile()), saved(dup(STDERR_FILENO)) {
		// The flush sends text already buffered to the real standard error, not into the capture.
		std::fflush(stderr);
		dup2(fileno(file), STDERR_FILENO);
	}
	// If text() was never called, standard error is put back here before the file is closed.
	~StderrCapture() {
		restore();
		std::fclose(file);
	}
	StderrCapture(const StderrCapture &) = delete;
	StderrCapture & operator=(const StderrCapture &) = delete;

	// Restoring first flushes any buffered output into the file before it is read; a second call
	// reads the whole file again from its start.
	std::string text() {
		restore();
		std::string captured;
		std::rewind(file);
		for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
			captured += static_cast<char>(c);
		}
		return captured;
	}

private:
	// Setting saved to -1 makes restore do nothing after its first call, so text() and the
	// destructor may both call it.
	void restore() {
		if (saved >= 0) {
			std::fflush(stderr);
			dup2(saved, STDERR_FILENO);
			close(saved);
			saved = -1;
		}
	}

	std::FILE * file;
	int saved;
};

} // namespace

TEST(ImageDiagnostics, NothingReachesStandardErrorWhileDecoding) {
	ASSERT_TRUE(ensureGLContext());
	TempFolder folder;
	LogRecorder log;
	ASSERT_TRUE(writeJpegWithExif(folder / "camera.jpg", 64, 32, 1));
	ASSERT_TRUE(writeSolidImage(folder / "scan.tif", 64, 32, 20, 40, 60, ImageFileFormat::TIFF));
	std::vector<unsigned char> cutTiff = directoryFirstTiff(64, 32, 100);
	// Half a TIFF and a JPEG short by its last 40 bytes must both fail to load while printing
	// nothing to standard error.
	cutTiff.resize(cutTiff.size() / 2);
	ASSERT_TRUE(writeFileBytes(folder / "cut.tif", cutTiff));
	std::vector<unsigned char> cutJpeg = readFileBytes(folder / "camera.jpg");
	cutJpeg.resize(cutJpeg.size() - 40);
	ASSERT_TRUE(writeFileBytes(folder / "cut.jpg", cutJpeg));

	ofImage image;
	// The capture starts after the files are made, so only the four loads are checked.
	StderrCapture capture;
	const bool cameraLoaded = image.load(folder / "camera.jpg");
	const bool scanLoaded = image.load(folder / "scan.tif");
	const bool cutTiffLoaded = image.load(folder / "cut.tif");
	const bool cutJpegLoaded = image.load(folder / "cut.jpg");
	const std::string printed = capture.text();

	EXPECT_TRUE(cameraLoaded);
	EXPECT_TRUE(scanLoaded);
	EXPECT_FALSE(cutTiffLoaded);
	EXPECT_FALSE(cutJpegLoaded);
	EXPECT_EQ(printed, "");
	// Only the platform's own lines, one per failed load.
	EXPECT_EQ(log.lines().size(), 2u);
}
