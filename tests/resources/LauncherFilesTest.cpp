// Installs the launcher component into a scratch prefix, as a packager would, and checks
// what lands there: a desktop entry the desktop's own validator accepts and that names the
// window's application id, and the icon at every size of the hicolor theme.
#include "platform/host/GtkHost.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs a shell command; its exit status and what it printed (both streams).
int run(const std::string& command, std::string& output) {
    output.clear();
    // Appending 2>&1 folds stderr into the pipe, so output holds both streams.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[512];
    // fgets reads at most 511 characters at a time; a longer line arrives in pieces, but appending
    // keeps it whole.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = ::pclose(pipe);
    // Gives -1 when popen failed or the shell ended by a signal, otherwise its exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Single quotes keep a path containing spaces as one shell word.
std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

class LauncherFilesTest : public ::testing::Test {
protected:
    // The install runs once for the whole suite; its status and output are kept so that every
    // test's SetUp can fail and show the install log.
    static void SetUpTestSuite() {
        prefix() = fs::temp_directory_path() / ("orvella-install-" + std::to_string(::getpid()));
        fs::remove_all(prefix());
        std::string output;
        // ORVELLA_CMAKE_COMMAND and ORVELLA_BUILD_DIR come from the build, and only the desktop
        // component is installed.
        installStatus() =
            run(std::string("'") + ORVELLA_CMAKE_COMMAND + "' --install '" + ORVELLA_BUILD_DIR +
                    "' --component desktop --prefix " + quoted(prefix()),
                output);
        installOutput() = output;
    }
    static void TearDownTestSuite() { fs::remove_all(prefix()); }
    void SetUp() override { ASSERT_EQ(installStatus(), 0) << installOutput(); }

    // Function-local statics hold suite state without out-of-class definitions.
    static fs::path& prefix() {
        static fs::path p;
        return p;
    }
    static int& installStatus() {
        // Stays -1 until SetUpTestSuite records a real status, so tests fail if the install never
        // ran.
        static int s = -1;
        return s;
    }
    static std::string& installOutput() {
        static std::string o;
        return o;
    }
    static fs::path desktopFile() { return prefix() / "share/applications/orvella-radio.desktop"; }
};

TEST_F(LauncherFilesTest, TheDesktopEntryIsValidAndNamesTheWindow) {
    ASSERT_TRUE(fs::exists(desktopFile()));
    std::string output;
    // command -v exits non-zero when the tool is absent, and the test is then skipped rather than
    // failed.
    if (run("command -v desktop-file-validate", output) != 0) {
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    }
    EXPECT_EQ(run("desktop-file-validate " + quoted(desktopFile()), output), 0) << output;
    // The validator's hints count too: a clean entry prints nothing.
    EXPECT_EQ(output, "");

    std::map<std::string, std::string> entry;
    std::ifstream in(desktopFile());
    // Splits each line at its first '='; lines without one, such as the group header or blank
    // lines, are skipped, and a repeated key keeps its last value.
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) {
            entry[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    const std::map<std::string, std::string> expected = {
        {"Type", "Application"},
        {"Name", "Orvella Radio"},
        {"Exec", "orvella-radio"},
        {"Icon", platform::GtkHost::kIconName},
        {"Categories", "AudioVideo;Audio;Player;"},
        {"StartupWMClass", platform::GtkHost::kApplicationId},
    };
    for (const auto& [key, value] : expected) {
        // operator[] inserts an empty string for a missing key, so a key absent from the file
        // shows up as a mismatch.
        EXPECT_EQ(entry[key], value) << key;
    }
}

TEST_F(LauncherFilesTest, TheIconIsAPngOfEachStatedSizeAndScalable) {
    const fs::path theme = prefix() / "share/icons/hicolor";
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path file = theme / folder / "apps/orvella-radio.png";
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(fs::exists(file));
        // On failure cairo returns an error surface rather than null, hence the status check.
        cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(image), size);
        EXPECT_EQ(cairo_image_surface_get_height(image), size);
        // Drawn, not blank: the corners are rounded off, the middle is the gold dot.
        cairo_surface_flush(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        // Reads the 32-bit word at column x of row y; in cairo's ARGB32 layout alpha is bits 24 to
        // 31, red 16 to 23 and blue 0 to 7.
        auto pixel = [&](int x, int y) {
            return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
        };
        EXPECT_LT(pixel(0, 0) >> 24, 0x20u) << "the corner should be (nearly) transparent";
        // For the 16-pixel icon this samples pixel (8, 8).
        const uint32_t centre = pixel(size / 2, size / 2);
        EXPECT_EQ(centre >> 24, 0xffu);
        // With alpha at 0xff, premultiplication leaves the channels unchanged, so these compare
        // the true red and blue.
        EXPECT_GT((centre >> 16) & 0xff, 0xc0u) << std::hex << centre;
        EXPECT_LT(centre & 0xff, 0x40u) << std::hex << centre;
        cairo_surface_destroy(image);
    }
    const fs::path svg = theme / "scalable/apps/orvella-radio.svg";
    ASSERT_TRUE(fs::exists(svg));
    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<svg"), std::string::npos);
    // Checks that the SVG declares a 256 by 256 canvas.
    EXPECT_NE(text.str().find("viewBox=\"0 0 256 256\""), std::string::npos);
}

} // namespace
