#pragma once

// What the shell's window tests share: the delivered databases in the test's own data
// folder, a logged-in user, scripted boxes, the shell's windows registered, a recording
// help viewer and a program folder of the test's own (with a background picture).

#include <QCoreApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "EventLoop.h"
#include "ProgramWindowTest.h"
#include "TestEnvironment.h"
#include "platform/db/Cursor.h"
#include "platform/db/Session.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/forms/Services.h"
#include "platform/system/DateTime.h"
#include "platform/system/ProgramFolder.h"
#include "shared/KDGlobals.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/Help.h"
#include "shell/ShellWindows.h"
#include "shell/Startup.h"

namespace shell_test {

using fu::test::settle;

// A window of another part of the program, registered under its class name so the
// main menu can open it; one instance per name, fresh after each Unload.
class OtherWindows {
public:
    void add(const std::string& name) {
        fu::forms::Forms::registerFactory(name, [this, name]() -> fu::forms::Form* {
            auto& p = instances_[name];
            if (!p) p = new fu::forms::Form(name);
            return p.data();
        });
    }

private:
    std::map<std::string, QPointer<fu::forms::Form>> instances_;
};

class ShellTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        using namespace fu::forms;
        setProgramTitle("Fleet Upkeep");
        dialogs = ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
        installTerminator([this] { ++ends; });
        Forms::setUnloadHook([this](Form& f) { unloaded.push_back(f.Name()); });
        Forms::setNoWindowLoadedHandler({});
        setScreenPointer(PointerDefault);
        Forms::clearRegistry();
        KDGlobals::ClearReportLaunchers();
        TollbrakenGlobals::ResetLoginState();
        KDGlobals::OrganisationName.clear();
        KDGlobals::ProgramVersion.clear();
        TollbrakenGlobals::HelpInitialized = false;
        KDGlobals::HelpOwner = 0;
        KDGlobals::HelpFile.clear();
        KDGlobals::MainWindowActivated.reset();
        SharedHooks::installLocateDataFile({});
        ShellHelp::installHelpEngine([this](const ShellHelp::HelpCall& c) { helpCalls.push_back(c); });
        StartupChecks::installDatabaseChecks({});
        Shell::registerWindows();

        programDir = dataDir() / "program";
        std::filesystem::create_directories(programDir);
        fu::sys::setProgramFolderForTests(programDir.string());

        const auto data = dataDir() / "data";
        std::filesystem::create_directories(data);
        fu::test::logOnToProductDatabases(data);
        TollbrakenGlobals::UsersDBPath = TollbrakenGlobals::DataPath + "KD_USERS.MDB";
        TollbrakenGlobals::CurrentUserID = 2;
    }
    void TearDown() override {
        using namespace fu::forms;
        dialogs->verifyAllShown();
        Forms::setUnloadHook({});
        // The start-up window opens the main window as it unloads: release everything.
        Forms::releaseAll();
        settle();
        Forms::clearRegistry();
        KDGlobals::ClearReportLaunchers();
        installDialogResponder(nullptr);
        installTerminator({});
        ShellHelp::installHelpEngine({});
        StartupChecks::installDatabaseChecks({});
        SharedHooks::installWaitWindow(nullptr);
        fu::sys::setProgramFolderForTests("");
        FuTest::TearDown();
    }

    // Runs an SQL statement on the test's main database.
    void execMain(const std::string& sql, const std::vector<fu::db::Variant>& params = {}) {
        auto session = fu::db::Session::open(TollbrakenGlobals::MainDBPath, fu::db::OpenOptions{});
        session->execute(sql, params);
    }

    // The rows an SQL query returns from the test's main database.
    std::vector<fu::db::Row> queryMain(const std::string& sql) {
        auto session = fu::db::Session::open(TollbrakenGlobals::MainDBPath, fu::db::OpenOptions{});
        fu::db::Cursor cursor = session->query(sql);
        std::vector<fu::db::Row> rows;
        for (std::size_t i = 0; i < cursor.size(); ++i)
            if (auto row = cursor.row(i)) rows.push_back(*row);
        return rows;
    }

    // A picture file in the program folder.
    void writeBackground(const std::string& name = "KD.BMP") {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(30, 60, 100));
        ASSERT_TRUE(image.save(QString::fromStdString((programDir / name).string()), "BMP"));
    }

    std::shared_ptr<fu::forms::ScriptedDialogs> dialogs;
    int ends = 0;
    std::vector<std::string> unloaded;
    std::vector<ShellHelp::HelpCall> helpCalls;
    std::filesystem::path programDir;
};

}  // namespace shell_test
