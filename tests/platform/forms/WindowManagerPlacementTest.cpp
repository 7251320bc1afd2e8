// Detail windows under a real window manager (Xvfb with openbox, started by the tool
// script): each opens with its whole frame in the bottom-right corner of the screen's
// available area. Offscreen, where frames are zero, this cannot be seen.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

fs::path buildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

fs::path sourceDir() {
    std::ifstream cache(buildDir() / "CMakeCache.txt");
    std::string line;
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    while (std::getline(cache, line))
        if (line.rfind(key, 0) == 0) return line.substr(key.size());
    return {};
}

// Runs a command and gives its output and exit status.
std::pair<std::string, int> run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {"", -1};
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    const int status = pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

class WindowManagerPlacement : public fu::test::FuTest {};

TEST_F(WindowManagerPlacement, DetailWindowsOpenWhollyInTheBottomRightCorner) {
    const fs::path media = buildDir() / "bin" / "media" / "Fleet Upkeep Release" / "KD Initialized Data Files";
    ASSERT_TRUE(fs::exists(media / "KD.MDB")) << "build the release medium first";

    struct Case {
        const char* window;
        const char* via;  // the list it is opened from
    } cases[] = {{"frmInventoryMaint", "frmInventoryList"}, {"frmDivisionMaint", "frmDivisionList"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        // A data folder of its own for each window.
        const fs::path data = dataDir() / c.window;
        fs::create_directories(data);
        for (const auto& e : fs::directory_iterator(media)) fs::copy_file(e.path(), data / e.path().filename());
        const std::string png = dataPath(std::string(c.window) + ".png");
        const std::string command = "sh '" + (sourceDir() / "tests" / "tools" / "wm-shot.sh").string() + "' '" +
                                    buildDir().string() + "' --form " + c.window + " --via " + c.via + " --data '" +
                                    data.string() + "' --out '" + png + "' 2>&1";
        const auto [out, status] = run(command);
        if (status == 77) GTEST_SKIP() << out;
        ASSERT_EQ(status, 0) << out;
        const auto at = out.find("frame ");
        ASSERT_NE(at, std::string::npos) << out;
        std::istringstream in(out.substr(at));
        std::string word;
        Rect frame, client, area;
        in >> word >> frame.x >> frame.y >> frame.width >> frame.height >> word >> client.x >> client.y >>
            client.width >> client.height >> word >> area.x >> area.y >> area.width >> area.height;
        ASSERT_TRUE(in) << out;
        // The window manager framed it: a title bar above the client area.
        EXPECT_GT(frame.height, client.height) << out;
        EXPECT_EQ(frame.x + frame.width, area.x + area.width) << out;
        EXPECT_EQ(frame.y + frame.height, area.y + area.height) << out;
        EXPECT_GE(frame.x, area.x);
        EXPECT_GE(frame.y, area.y);
    }
}

}  // namespace
