// Detail windows and the help window under a real window manager (Xvfb with openbox,
// started by the tool script): each opens with its whole frame in the bottom-right corner
// of the screen's available area; the report preview, asked for at the screen's top left,
// opens there with its whole frame, title bar included, on the screen. Offscreen, where
// frames are zero, this cannot be seen.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "Commands.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

using fu::test::buildDir;

fs::path sourceDir() { return FU_SOURCE_DIR; }

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where a window of the program opened under the window manager: its frame, its client
// area and the screen's available area, as fu-formshot saw them.
struct Placement {
    Rect frame, client, area;
    std::string output;  // the tool's own words, for a failure's message
    bool skipped = false;
};

class WindowManagerPlacement : public fu::test::FuTest {
protected:
    // Opens the window (through the list it is reached from, when via is given) on a
    // data folder of its own; with --report in via, the preview of that report instead.
    Placement open(const std::string& window, const std::string& via) {
        Placement p;
        const fs::path media = buildDir() / "bin" / "media" / "Fleet Upkeep Release" / "KD Initialized Data Files";
        EXPECT_TRUE(fs::exists(media / "KD.MDB")) << "build the release medium first";
        const fs::path data = dataDir() / window;
        fs::create_directories(data);
        for (const auto& e : fs::directory_iterator(media)) fs::copy_file(e.path(), data / e.path().filename());
        const std::string png = dataPath(window + ".png");
        const bool report = via.rfind("--report ", 0) == 0;
        const std::string command = "sh '" + (sourceDir() / "tests" / "tools" / "wm-shot.sh").string() + "' '" +
                                    buildDir().string() + "' " +
                                    (report ? via : "--form " + window + (via.empty() ? "" : " --via " + via)) +
                                    " --data '" + data.string() + "' --out '" + png + "' 2>&1";
        const auto [out, status] = fu::test::runCommand(command);
        p.output = out;
        if (status == 77) {
            p.skipped = true;
            return p;
        }
        EXPECT_EQ(status, 0) << out;
        const auto at = out.find("frame ");
        if (at == std::string::npos) {
            ADD_FAILURE() << out;
            return p;
        }
        std::istringstream in(out.substr(at));
        std::string word;
        in >> word >> p.frame.x >> p.frame.y >> p.frame.width >> p.frame.height >> word >> p.client.x >> p.client.y >>
            p.client.width >> p.client.height >> word >> p.area.x >> p.area.y >> p.area.width >> p.area.height;
        EXPECT_TRUE(in) << out;
        return p;
    }

    // The window manager framed it (a title bar above the client area), and the whole
    // frame sits in the bottom-right corner of the available area.
    static void expectWhollyInTheBottomRightCorner(const Placement& p) {
        EXPECT_GT(p.frame.height, p.client.height) << p.output;
        EXPECT_EQ(p.frame.x + p.frame.width, p.area.x + p.area.width) << p.output;
        EXPECT_EQ(p.frame.y + p.frame.height, p.area.y + p.area.height) << p.output;
        EXPECT_GE(p.frame.x, p.area.x) << p.output;
        EXPECT_GE(p.frame.y, p.area.y) << p.output;
    }
};

TEST_F(WindowManagerPlacement, DetailWindowsOpenWhollyInTheBottomRightCorner) {
    struct Case {
        const char* window;
        const char* via;  // the list it is opened from
    } cases[] = {{"frmInventoryMaint", "frmInventoryList"}, {"frmDivisionMaint", "frmDivisionList"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const Placement p = open(c.window, c.via);
        if (p.skipped) GTEST_SKIP() << p.output;
        expectWhollyInTheBottomRightCorner(p);
    }
}

TEST_F(WindowManagerPlacement, TheReportPreviewOpensWhollyOnTheScreenAtItsTopLeft) {
    const std::string definition = (sourceDir() / "tests" / "tools" / "fleet-preview.rpt").string();
    const Placement p = open("ReportPreview", "--report '" + definition + "'");
    if (p.skipped) GTEST_SKIP() << p.output;
    EXPECT_GT(p.frame.height, p.client.height) << p.output;
    // Asked for at (1, 1): the frame's corner is there, title bar and all on the screen.
    EXPECT_EQ(p.frame.x, 1) << p.output;
    EXPECT_EQ(p.frame.y, 1) << p.output;
    EXPECT_LE(p.frame.x + p.frame.width, p.area.x + p.area.width) << p.output;
    EXPECT_LE(p.frame.y + p.frame.height, p.area.y + p.area.height) << p.output;
}

TEST_F(WindowManagerPlacement, TheHelpWindowOpensWhollyInTheBottomRightCorner) {
    const Placement p = open("HelpViewer", "");
    if (p.skipped) GTEST_SKIP() << p.output;
    expectWhollyInTheBottomRightCorner(p);
}

}  // namespace
