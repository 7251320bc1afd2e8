/*
 * Checks that a real window drawn on an X virtual framebuffer is captured as a PNG. The test skips
 * when xvfb-run is absent. Otherwise it runs the capture script on frmKitShowcase with the PNG's
 * path and the build folder, loads the picture, and checks its size and that it holds a drawn
 * window rather than a blank one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "Commands.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

using fu::test::buildDir;

fs::path sourceDir() { return FU_SOURCE_DIR; }

class XvfbScreenshot : public fu::test::FuTest {};

TEST_F(XvfbScreenshot, ARealWindowIsCapturedAsPng) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path script = sourceDir() / "tests" / "tools" / "xvfb-shot.sh";
    ASSERT_TRUE(fs::exists(script)) << script;
    ASSERT_TRUE(fs::exists(buildDir() / "bin" / "fu-formshot"));
    const std::string png = dataPath("showcase.png");
    const std::string cmd =
        "sh '" + script.string() + "' frmKitShowcase '" + png + "' '" + buildDir().string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    QImage shot;
    ASSERT_TRUE(shot.load(QString::fromStdString(png)));
    // The window's own size: 9600 x 7200 twips at 96 dots per inch.
    EXPECT_EQ(shot.width(), 640);
    EXPECT_EQ(shot.height(), 480);
    // A drawn window, not an empty frame: many colours.
    std::set<QRgb> colours;
    // Samples every fourth pixel both ways, which is 160 x 120 points on a 640 x 480 shot.
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20u);
}

}  // namespace
