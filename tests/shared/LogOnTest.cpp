// The log-on's rules without its window: what the users database says of a user,
// password and workstation, what a check leaves alone, and the texts the window shows.
#include <gtest/gtest.h>

#include "LoginStateSupport.h"
#include "SharedTestSupport.h"
#include "shared/LogOn.h"
#include "shared/TollbrakenGlobals.h"

namespace login_test {
namespace {

namespace G = TollbrakenGlobals;
using LogOn::Verdict;

// Each test gets a fresh users database from LoginData in its own data folder. UsersConnect is
// pointed at it so LogOn::Check reads that file.
class LogOnRules : public shared_test::SharedTest {
protected:
    void SetUp() override {
        SharedTest::SetUp();
        data = std::make_unique<LoginData>(dataDir());
        G::UsersConnect = G::JetConnectString(data->usersDb);
    }
    std::unique_ptr<LoginData> data;
};

// User and workstation names match in any case, yet the result carries the stored spelling. A
// legacy clear password also matches in any case ("SECRET" against "secret"). A Null right counts
// as a refusal. The SQL-shaped name is looked up as a plain name and finds nobody.
TEST_F(LogOnRules, EachCheckWithItsVerdictAndTheUserAsStored) {
    struct Case {
        const char* what;
        std::string user, password, workstation;
        Verdict verdict;
        std::string storedName;  // "" when the user is not taken
        bool administrator;
    };
    const std::vector<Case> cases{
        {"name and workstation in another case", "aDMIN", "", "workstation1", Verdict::LoggedOn, "Admin", true},
        {"legacy clear password in another case", "ann", "SECRET", "WORKSTATION1", Verdict::LoggedOn, "Ann", false},
        {"hash entry", "o'brien", "Pass", "WORKSTATION1", Verdict::LoggedOn, "O'Brien", false},
        {"wrong hashed password", "O'Brien", "pass!", "WORKSTATION1", Verdict::WrongPassword, "", false},
        {"a password typed for a user without one", "Admin", "x", "WORKSTATION1", Verdict::WrongPassword, "", false},
        {"unknown user", "Nobody", "", "WORKSTATION1", Verdict::UnknownUser, "", false},
        {"a name that is SQL", "x' OR '1'='1", "", "WORKSTATION1", Verdict::UnknownUser, "", false},
        {"user refused", "Refused", "", "WORKSTATION1", Verdict::UserRefused, "", false},
        {"Null right of the user", "NullRights", "", "WORKSTATION1", Verdict::UserRefused, "", false},
        // The user passed: the window takes the stored name before the workstation's answer.
        {"workstation not active", "Admin", "", "INACTIVE", Verdict::WorkstationRefused, "Admin", true},
        {"workstation refused", "Ann", "secret", "BARRED", Verdict::WorkstationRefused, "Ann", false},
        {"Null Active", "Admin", "", "NULLACTIVE", Verdict::WorkstationRefused, "Admin", true},
        {"Null right of the workstation", "Admin", "", "NULLACCESS", Verdict::WorkstationRefused, "Admin", true},
        {"workstation not on file", "Admin", "", "WS-UNKNOWN", Verdict::WorkstationRefused, "Admin", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LogOn::Result r = LogOn::Check(c.user, c.password, c.workstation);
        EXPECT_EQ(r.verdict, c.verdict);
        // ASSERT ends the test when the user's presence is wrong, so the dereference below never
        // meets an empty result.
        ASSERT_EQ(r.user.has_value(), !c.storedName.empty());
        if (r.user) {
            EXPECT_EQ(r.user->name, c.storedName);
            EXPECT_EQ(r.user->administrator, c.administrator);
        }
        // Only a LoggedOn verdict carries a workstation id; every other verdict gives 0.
        EXPECT_EQ(r.workstationId, c.verdict == Verdict::LoggedOn ? data->workstationId : 0);
        // A check changes nothing: no log-on state, no access log row.
        EXPECT_FALSE(G::LoggedIn);
        EXPECT_EQ(G::CurrentUserName, "");
        EXPECT_TRUE(accessLog(data->usersDb).empty());
    }
}

// Accept applies a result: a LoggedOn check sets LoggedIn, the stored name, the id, the
// administrator flag and the workstation id. A refused workstation sets none of these.
// UsersConnect is set again after ResetLoginState so the second check has a connection.
TEST_F(LogOnRules, AnAcceptedCheckIsTheRunsLogOnAndARefusedOneIsNot) {
    LogOn::Accept(LogOn::Check("o'brien", "Pass", "WORKSTATION1"));
    EXPECT_TRUE(G::LoggedIn);
    EXPECT_EQ(G::CurrentUserName, "O'Brien");
    EXPECT_EQ(G::CurrentUserID, data->obrienId);
    EXPECT_FALSE(G::IsAdministrator);
    EXPECT_EQ(G::CurrentWorkstationID, data->workstationId);

    G::ResetLoginState();
    G::UsersConnect = G::JetConnectString(data->usersDb);
    LogOn::Accept(LogOn::Check("Admin", "", "BARRED"));
    EXPECT_FALSE(G::LoggedIn);
    EXPECT_EQ(G::CurrentWorkstationID, 0);
}

// With the file gone, the check gives NoConnection before any user is examined.
TEST_F(LogOnRules, AMissingUsersDatabaseIsNoConnection) {
    std::filesystem::remove(data->usersDb);
    EXPECT_EQ(LogOn::Check("Admin", "", "WORKSTATION1").verdict, Verdict::NoConnection);
}

// The value after Password= or pwd= is blanked up to its closing semicolon, whatever the key's
// case, and the rest stays. "a=b" shows the value may itself hold '='. Strings without a password,
// and the empty one, pass unchanged.
TEST_F(LogOnRules, AConnectionIsShownWithoutItsPasswords) {
    for (const auto& [connect, shown] : std::vector<std::pair<std::string, std::string>>{
             {"Data Source=/d/KD_USERS.MDB;Persist Security Info=False",
              "Data Source=/d/KD_USERS.MDB;Persist Security Info=False"},
             {"Data Source=x;User ID=Admin;Password=s3cret;", "Data Source=x;User ID=Admin;Password=;"},
             {"Server=S;Uid=fleet;pwd=a=b;", "Server=S;Uid=fleet;pwd=;"},
             {"", ""}}) {
        EXPECT_EQ(LogOn::WithoutPassword(connect), shown);
    }
}

TEST_F(LogOnRules, AWorkstationNameFitsByItsCharactersNotItsBytes) {
    EXPECT_TRUE(LogOn::WorkstationNameFits("WORKSTATION-TWENTY-1"));
    // Twenty characters fit; twenty-one do not.
    EXPECT_FALSE(LogOn::WorkstationNameFits("WORKSTATION-TWENTY-12"));
    // Twenty characters, thirty bytes.
    EXPECT_TRUE(LogOn::WorkstationNameFits("ÄÖÜÄÖÜÄÖÜÄSTATION-20"));
    EXPECT_FALSE(LogOn::WorkstationNameFits("ÄÖÜÄÖÜÄÖÜÄSTATION-201"));
}

// The current user's name is offered unless it is empty or the literal "UnknownUser".
TEST_F(LogOnRules, TheRememberedUserIsOfferedUnlessUnknown) {
    EXPECT_EQ(LogOn::RememberedUserName(), "");
    G::CurrentUserName = "UnknownUser";
    EXPECT_EQ(LogOn::RememberedUserName(), "");
    G::CurrentUserName = "Ann";
    EXPECT_EQ(LogOn::RememberedUserName(), "Ann");
}

}  // namespace
}  // namespace login_test
