/*
 * Sets up and tears down the window tests around FuTest, and lays out the databases and login
 * globals a window test starts from. SetUp clears the hooks another test could have left and
 * installs scripted dialogs that report an unexpected box as a failure; TearDown checks every
 * scripted box was shown, unloads all windows and settles before removing the hooks, then lets
 * FuTest remove the folder. Both log-on helpers copy delivered databases and fill the same globals
 * through logOnAsAnn.
 */
#include "ProgramWindowTest.h"

#include <gtest/gtest.h>

#include "DeliveredFolder.h"
#include "EventLoop.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/print/DistanceRule.h"
#include "platform/system/ComputerName.h"
#include "shared/ReportRules.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"

namespace fu::test {

void ProgramWindowTest::SetUp() {
    // FuTest's folder, settings location and fake clock are made before the window kit is reset.
    FuTest::SetUp();
    fu::forms::setProgramTitle("Fleet Upkeep");
    dialogs = fu::forms::ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
    // An End the program asks for is recorded by adding one to ends.
    fu::forms::installTerminator([this] { ++ends; });
    fu::forms::Forms::setUnloadHook({});
    fu::forms::Forms::setNoWindowLoadedHandler({});
    fu::forms::Forms::resumeAfterCloseDown();
    fu::forms::setScreenPointer(fu::forms::PointerDefault);
    TollbrakenGlobals::ResetLoginState();
    SharedHooks::installLocateDataFile({});
    SharedHooks::installWaitWindow(nullptr);
    // As the program installs it at start-up.
    ReportRules::InstallDistanceRule();
}

void ProgramWindowTest::TearDown() {
    dialogs->verifyAllShown();
    // The unload hook is cleared before unloadAll, so a hook a test set does not run on the forced
    // unload.
    fu::forms::Forms::setUnloadHook({});
    fu::forms::Forms::unloadAll();
    fu::forms::Forms::resumeAfterCloseDown();
    settle();
    fu::forms::installDialogResponder(nullptr);
    fu::forms::installTerminator({});
    SharedHooks::installLocateDataFile({});
    SharedHooks::installWaitWindow(nullptr);
    fu::print::installDistanceRule(nullptr);
    FuTest::TearDown();
}

namespace {

// The globals as the log-on leaves them for user "ann" on the databases in folder.
std::string logOnAsAnn(const std::filesystem::path& folder, const std::string& connectOptions) {
    // DataPath ends with a separator: folder /tmp/x gives /tmp/x/, as LoginData's folder does.
    TollbrakenGlobals::DataPath = folder.string() + "/";
    TollbrakenGlobals::DBUserID = "Admin";
    TollbrakenGlobals::IsAccessDB = true;
    TollbrakenGlobals::CurrentUserName = "ann";
    TollbrakenGlobals::LoggedIn = true;
    const std::string mainPath = (folder / "KD.MDB").string();
    TollbrakenGlobals::MainDBPath = mainPath;
    // connectOptions follows the Data Source directly, so it starts with its own ';'.
    TollbrakenGlobals::MainConnect = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + mainPath + connectOptions;
    return mainPath;
}

}  // namespace

std::string logOnToDeliveredCopy(const std::filesystem::path& folder) {
    // The databases only: a lock file belongs to the file beside it, and is made anew by
    // the first session into the copy.
    for (const auto& f : std::filesystem::directory_iterator(deliveredFolder())) {
        // Each file keeps its own name; copy_file throws if folder already holds one of that name.
        if (f.path().extension() != ".ldb") std::filesystem::copy_file(f.path(), folder / f.path().filename());
    }
    // The session then counts as workstation WS-A.
    fu::sys::setComputerNameForTests("WS-A");
    return logOnAsAnn(folder, ";Mode=Share Deny None;Persist Security Info=False");
}

std::string logOnToProductDatabases(const std::filesystem::path& folder) {
    // Only these four are copied; any other delivered file stays behind.
    for (const char* file : {"KD.MDB", "KD_USERS.MDB", "KD_LISTS.MDB", "KD_SANDS.MDB"})
        std::filesystem::copy_file(deliveredFolder() / file, folder / file);
    return logOnAsAnn(folder, ";Persist Security Info=False");
}

}  // namespace fu::test
