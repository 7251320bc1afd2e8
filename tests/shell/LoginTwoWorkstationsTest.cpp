// One user logged on through the login window at two workstations at once: each
// workstation's log-off stamps the row of its own log-on.
#include <gtest/gtest.h>

#include <sstream>

#include "HelperProcess.h"
#include "LoginTestSupport.h"

namespace login_test {
namespace {

namespace G = TollbrakenGlobals;
using namespace fu::forms;

void settle() { fu::test::settle(); }

// A second workstation running the program. Commands:
//   login FOLDER WORKSTATION USER PASSWORD   starts the program and logs on -> the access-log ID
//   close                                     closes the start-up window, the last one -> the boxes shown
const bool secondWorkstationRegistered = fu::test::registerHelperMode("login workstation", [](fu::test::HelperIO& io) {
    setProgramTitle("Fleet Upkeep");
    std::vector<std::string> unexpected;
    auto boxes = ScriptedDialogs::install([&unexpected](const std::string& m) { unexpected.push_back(m); });
    installTerminator([] {});
    TBLogon::setInstanceKey("fleet upkeep second workstation " + std::to_string(getpid()));
    G::InstallFormUnloading();
    Forms::registerClass<StartupProbe>("Startup");
    return fu::test::serveLines(io, [&](const std::string& line) -> std::string {
        std::istringstream in(line);
        std::string cmd, folder, workstation, user, password;
        in >> cmd;
        if (cmd == "login") {
            in >> folder >> workstation >> user >> password;
            if (password == "-") password.clear();
            Catalog::write(Catalog::DataPath, folder);
            Catalog::write(Catalog::WorkstationName, workstation);
            auto& logon = Forms::get<TBLogon>();
            logon.Show();
            settle();
            dynamic_cast<TextBox*>(logon.control("Text1"))->setText(user);
            dynamic_cast<TextBox*>(logon.control("Text2"))->setText(password);
            dynamic_cast<CommandButton*>(logon.control("OKButton"))->click();
            settle();
            return G::LoggedIn ? std::to_string(G::AccessLogID) : "not logged in";
        }
        if (cmd == "close") {
            if (Form* startup = Forms::loadedByName("Startup")) startup->Unload();
            settle();
            std::string shown = unexpected.empty() ? "none" : unexpected.front();
            unexpected.clear();
            return shown + (Forms::loadedCount() == 0 ? " ended" : " running");
        }
        return "unknown";
    });
});

class LoginTwoWorkstations : public LoginWindowTest {};

TEST_F(LoginTwoWorkstations, EachWorkstationStampsItsOwnLogOn) {
    ASSERT_TRUE(secondWorkstationRegistered);
    addWorkstation(data->usersDb, "WS-B", Variant(true), Variant(true));
    fu::test::HelperProcess other("login workstation", "WS-B");

    TBLogon* logon = start();
    type(*logon, "Ann", "secret");
    clickOK(*logon);
    ASSERT_TRUE(G::LoggedIn);
    const long mine = G::AccessLogID;
    // The same user logs on later at the other workstation.
    const std::string theirs = other.call("login " + data->folder + " WS-B ann secret");
    ASSERT_NE(theirs, "not logged in");
    ASSERT_NE(theirs, std::to_string(mine));

    // This workstation ends first: its own row is stamped, the newer one is not.
    Forms::loadedByName("Startup")->Unload();
    settle();
    auto log = accessLog(data->usersDb);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0][0].toLong(), mine);
    EXPECT_FALSE(log[0][4].isNull());
    EXPECT_EQ(log[1][0].toText(), theirs);
    EXPECT_TRUE(log[1][4].isNull());

    // Then the other one ends, without a message, stamping its own.
    EXPECT_EQ(other.call("close"), "none ended");
    log = accessLog(data->usersDb);
    EXPECT_FALSE(log[1][4].isNull());
    other.call("quit");
    other.wait();
}

}  // namespace
}  // namespace login_test
