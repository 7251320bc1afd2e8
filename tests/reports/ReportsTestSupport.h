#pragma once

// What the report window tests share: the delivered databases in the test's own data
// folder, a logged-in user, scripted boxes, a program folder of the test's own, a
// recording text-editor launcher and the report windows registered.

#include <QCoreApplication>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "EventLoop.h"
#include "ProgramWindowTest.h"
#include "TestEnvironment.h"
#include "platform/db/Session.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/forms/Services.h"
#include "platform/print/DistanceRule.h"
#include "platform/system/DateTime.h"
#include "platform/system/DesktopLauncher.h"
#include "platform/system/ProgramFolder.h"
#include "reports/ReportWindows.h"
#include "shared/KDGlobals.h"
#include "shared/ReportRules.h"
#include "shared/TollbrakenGlobals.h"

namespace reports_test {

using fu::test::settle;

// The moment the tests run the list: the day the delivered build's demonstration data is
// built for (fu::test::deliveredReferenceDate).
inline fu::sys::DateTime runMoment() { return fu::sys::DateTime::fromParts(2026, 12, 14, 10, 30, 15); }

// Records what the program asked the desktop to open, instead of opening it: for what
// the windows do around the hand-off. The hand-off itself is tested through the real
// xdg-utils (fu::test::PrivateDesktop).
struct RecordingLauncher final : fu::sys::DesktopLauncher {
    void openTextFile(const std::string& path, std::function<void(OpenResult)> answered) override {
        opened.push_back(path);
        if (onOpen) onOpen();
        const OpenResult result = opens ? OpenResult::Opened : OpenResult::NotOpened;
        QTimer::singleShot(0, [answered, result] { answered(result); });
    }
    void composeMail(const std::string&, const std::string&, const std::string&, const std::string&,
                     std::function<void(MailResult)> answered) override {
        QTimer::singleShot(0, [answered] { answered(MailResult::NoMailProgram); });
    }
    std::vector<std::string> opened;
    bool opens = true;
    std::function<void()> onOpen;  // runs while the program hands the file over
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReportsTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        using namespace fu::forms;
        setProgramTitle("Fleet Upkeep");
        dialogs = ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
        Forms::setUnloadHook([this](Form& f) { unloaded.push_back(f.Name()); });
        Forms::setNoWindowLoadedHandler({});
        Forms::clearRegistry();
        Reports::registerWindows();
        launcher = std::make_shared<RecordingLauncher>();
        fu::sys::installDesktopLauncher(launcher);
        fakeClock().setNow(runMoment());

        programDir = dataDir() / "program";
        std::filesystem::create_directories(programDir);
        fu::sys::setProgramFolderForTests(programDir.string());

        const auto data = dataDir() / "data";
        std::filesystem::create_directories(data);
        fu::test::logOnToProductDatabases(data);
        // As the program installs it at start-up.
        ReportRules::InstallDistanceRule();
    }
    void TearDown() override {
        using namespace fu::forms;
        dialogs->verifyAllShown();
        Forms::setUnloadHook({});
        Forms::releaseAll();
        settle();
        Forms::clearRegistry();
        installDialogResponder(nullptr);
        fu::sys::installDesktopLauncher(nullptr);
        fu::sys::setProgramFolderForTests("");
        fu::print::installDistanceRule(nullptr);
        FuTest::TearDown();
    }

    void execMain(const std::string& sql, const std::vector<fu::db::Variant>& params = {}) {
        auto session = fu::db::Session::open(TollbrakenGlobals::MainDBPath, fu::db::OpenOptions{});
        session->execute(sql, params);
    }

    std::filesystem::path logPath() const { return programDir / "Maintenance Report.Log"; }

    std::shared_ptr<fu::forms::ScriptedDialogs> dialogs;
    std::shared_ptr<RecordingLauncher> launcher;
    std::vector<std::string> unloaded;
    std::filesystem::path programDir;
};

}  // namespace reports_test
