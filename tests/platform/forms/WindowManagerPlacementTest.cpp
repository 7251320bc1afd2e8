// Detail windows and the help window under a real window manager (Xvfb with openbox,
// started by the tool script): each opens with its whole frame in the bottom-right corner
// of the screen's available area; the report preview, asked for at the screen's top left,
// opens there with its whole frame, title bar included, on the screen; and every window the
// program makes opens with its whole frame on the screen. Offscreen, where frames are zero,
// this cannot be seen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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
        const fs::path data = dataFolder(window);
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
        EXPECT_TRUE(parse(out, p)) << out;
        return p;
    }

    // The frame fu-formshot printed ("frame x y w h client x y w h area x y w h").
    static bool parse(const std::string& out, Placement& p) {
        const auto at = out.find("frame ");
        if (at == std::string::npos) return false;
        std::istringstream in(out.substr(at));
        std::string word;
        in >> word >> p.frame.x >> p.frame.y >> p.frame.width >> p.frame.height >> word >> p.client.x >> p.client.y >>
            p.client.width >> p.client.height >> word >> p.area.x >> p.area.y >> p.area.width >> p.area.height;
        return static_cast<bool>(in);
    }

    // A copy of the delivered databases for one window.
    fs::path dataFolder(const std::string& name) {
        const fs::path media = buildDir() / "bin" / "media" / "Fleet Upkeep Release" / "KD Initialized Data Files";
        EXPECT_TRUE(fs::exists(media / "KD.MDB")) << "build the release medium first";
        const fs::path data = dataDir() / name;
        fs::create_directories(data);
        for (const auto& e : fs::directory_iterator(media)) fs::copy_file(e.path(), data / e.path().filename());
        return data;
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

// Every window the program makes, opened under the window manager at 1024x768 as its user
// reaches it: every window class the program registers (a detail window through its list
// where one opens it, the wait window as long work shows it), the help window, the report
// preview, the text file window, the file copy's progress window, a question box and an
// input box. Each opens framed, its whole frame (title bar and borders) on the screen. The
// windows are opened one after the other in four X sessions at once.
TEST_F(WindowManagerPlacement, EveryWindowTheProgramMakesOpensWithItsWholeFrameOnTheScreen) {
    const std::string formshot = (buildDir() / "bin" / "fu-formshot").string();
    const auto [listed, listStatus] =
        fu::test::runCommand("QT_QPA_PLATFORM=offscreen " + fu::test::shellQuoted(formshot) + " --list 2>/dev/null");
    ASSERT_EQ(listStatus, 0) << listed;
    struct Case {
        std::string name;
        std::string args;
    };
    std::vector<Case> cases;
    std::istringstream names(listed);
    for (std::string name; std::getline(names, name);) {
        if (name.empty()) continue;
        cases.push_back({name, name == "frmMessage" ? "--wait 'Compacting Fleet Upkeep Data Base'" : "--form " + name});
    }
    ASSERT_GE(cases.size(), 50U) << listed;
    const fs::path text = dataDir() / "Maintenance Report.Log";
    std::ofstream(text) << "Asset PW-101: oil change due\n";
    const std::string definition = (sourceDir() / "tests" / "tools" / "fleet-preview.rpt").string();
    cases.push_back({"HelpViewer", "--form HelpViewer"});
    cases.push_back({"ReportPreview", "--report " + fu::test::shellQuoted(definition)});
    cases.push_back({"TextFileWindow", "--text-file " + fu::test::shellQuoted(text.string())});
    cases.push_back({"FileOperationProgress", "--progress"});
    cases.push_back({"QuestionBox", "--box message"});
    cases.push_back({"InputBox", "--box input"});

    // Four scripts, each opening its share of the windows in its own X session. Each window
    // has a runtime folder of its own: the login window would otherwise find another
    // copy's single-instance socket and end at once.
    constexpr std::size_t kSessions = 4;
    std::vector<std::string> scripts(kSessions);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const fs::path runtime = dataDir() / ("runtime-" + c.name);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        scripts[i % kSessions] += "echo " + fu::test::shellQuoted("case " + c.name) +
                                  "\nXDG_RUNTIME_DIR=" + fu::test::shellQuoted(runtime.string()) + " " +
                                  fu::test::shellQuoted(formshot) + " --framed " + c.args + " --data " +
                                  fu::test::shellQuoted(dataFolder(c.name).string()) + " --out " +
                                  fu::test::shellQuoted(dataPath(c.name + ".png")) + " 2>&1\necho \"status $?\"\n";
    }
    std::vector<std::future<std::pair<std::string, int>>> sessions;
    for (std::size_t k = 0; k < kSessions; ++k) {
        const std::string script = dataPath("session" + std::to_string(k) + ".sh");
        std::ofstream(script) << scripts[k];
        const std::string command = "sh " +
                                    fu::test::shellQuoted((sourceDir() / "tests" / "tools" / "wm-run.sh").string()) +
                                    " sh " + fu::test::shellQuoted(script) + " 2>&1";
        sessions.push_back(std::async(std::launch::async, [command] { return fu::test::runCommand(command); }));
    }
    // Each window's own words, from "case <name>" to its "status <n>".
    std::map<std::string, std::string> outputs;
    for (auto& session : sessions) {
        const auto [out, status] = session.get();
        if (status == 77) GTEST_SKIP() << out;
        EXPECT_EQ(status, 0) << out;
        std::istringstream lines(out);
        std::string name;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("case ", 0) == 0)
                name = line.substr(5);
            else if (!name.empty())
                outputs[name] += line + "\n";
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& out = outputs[c.name];
        EXPECT_NE(out.find("status 0"), std::string::npos) << out;
        Placement p;
        if (!parse(out, p)) {
            ADD_FAILURE() << c.name << " was not shown: " << out;
            continue;
        }
        EXPECT_EQ(p.area.width, 1024) << out;
        EXPECT_EQ(p.area.height, 768) << out;
        // Framed by the window manager, and the whole frame on the screen.
        EXPECT_GT(p.frame.height, p.client.height) << c.name << ": " << out;
        EXPECT_GE(p.frame.x, p.area.x) << c.name << ": " << out;
        EXPECT_GE(p.frame.y, p.area.y) << c.name << ": " << out;
        EXPECT_LE(p.frame.x + p.frame.width, p.area.x + p.area.width) << c.name << ": " << out;
        EXPECT_LE(p.frame.y + p.frame.height, p.area.y + p.area.height) << c.name << ": " << out;
    }
}

TEST_F(WindowManagerPlacement, TheHelpWindowOpensWhollyInTheBottomRightCorner) {
    const Placement p = open("HelpViewer", "");
    if (p.skipped) GTEST_SKIP() << p.output;
    expectWhollyInTheBottomRightCorner(p);
}

}  // namespace
