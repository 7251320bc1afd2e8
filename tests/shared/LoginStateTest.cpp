// The data location the login prepares: back end and dialect, data folder, database
// paths and connection strings, in the normal and the laptop case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "LoginStateSupport.h"
#include "SharedTestSupport.h"
#include "platform/forms/Form.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Secrets.h"
#include "platform/system/Settings.h"
#include "shared/TollbrakenGlobals.h"

namespace login_test {
namespace {

namespace G = TollbrakenGlobals;
using namespace fu::forms;

// DBUserID "Admin" is what appears as User ID in MainConnect. The program folder is redirected to
// a subfolder of the test data folder. TearDown restores it and clears the form registry so a
// registered LaptopProbe does not reach later tests.
class LoginState : public shared_test::SharedTest {
protected:
    void SetUp() override {
        SharedTest::SetUp();
        G::DBUserID = "Admin";
        fu::sys::setProgramFolderForTests((dataDir() / "program").string());
        std::filesystem::create_directory(dataDir() / "program");
    }
    void TearDown() override {
        fu::sys::setProgramFolderForTests("");
        Forms::clearRegistry();
        SharedTest::TearDown();
    }
    // Creates the folder and returns its path without a closing separator; the tests add one where
    // they need it.
    std::string folder(const std::string& name) {
        std::filesystem::create_directories(dataDir() / name);
        return (dataDir() / name).string();
    }
    // Writes one byte so the file exists for the lookups.
    void touch(const std::string& path) { std::ofstream(path) << "x"; }
};

// The expected connection of the users, lists, queries and system databases: unlike MainConnect it
// carries no User ID or Password.
std::string jet(const std::string& path) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Persist Security Info=False";
}

// Each product code picks the back end and the SQL dialect. The Jet codes use # around dates,
// "DELETE * " and TRUE/FALSE. The server code uses quotes, a plain DELETE and 1/0. IsAccessDB and
// IsSQLServerDB come out opposite in every case.
TEST_F(LoginState, EachProductHasItsBackEndAndDialect) {
    struct Case {
        std::string code;
        bool jet;
        std::string delim, deleteVerb, yes, no;
    };
    for (const Case& c :
         {Case{"KD", true, "#", "DELETE * ", "TRUE", "FALSE"}, Case{"QJ", true, "#", "DELETE * ", "TRUE", "FALSE"},
          Case{"ZW", false, "'", "DELETE ", "1", "0"}}) {
        SCOPED_TRACE(c.code);
        G::SetDataSourceType(c.code);
        EXPECT_EQ(G::IsAccessDB, c.jet);
        EXPECT_EQ(G::IsSQLServerDB, !c.jet);
        EXPECT_EQ(G::SQLDateDelim, c.delim);
        EXPECT_EQ(G::SQLDeleteVerb, c.deleteVerb);
        EXPECT_EQ(G::SQLTrue, c.yes);
        EXPECT_EQ(G::SQLFalse, c.no);
    }
}

// The scripted No answer stores "SQL Server" in the settings. Later calls read that setting
// without asking, so a stored "Access" switches to the Jet dialect.
TEST_F(LoginState, TheProductThatAsksForItsBackEndAsksOnce) {
    dialogs->expectMsgBox("Are you using an Access version of Fleet Upkeep? ", MbYesNo, IdNo);
    G::SetDataSourceType("XH");
    EXPECT_TRUE(G::IsSQLServerDB);
    EXPECT_EQ(fu::sys::Settings::get("XH", "Data", "Datasource Type"), "SQL Server");
    G::SetDataSourceType("XH");  // answered: no second question
    EXPECT_TRUE(G::IsSQLServerDB);
    fu::sys::Settings::save("XH", "Data", "Datasource Type", "Access");
    G::SetDataSourceType("XH");
    EXPECT_TRUE(G::IsAccessDB);
    EXPECT_EQ(G::SQLDateDelim, "#");
}

// Whether the setting ends in a separator or not, DataPath ends in exactly one.
TEST_F(LoginState, TheDataFolderGetsOneClosingSeparator) {
    const std::string data = folder("data");
    touch(data + "/KD.MDB");
    for (const std::string& setting : {data, data + "/"}) {
        SCOPED_TRACE(setting);
        Catalog::write(Catalog::DataPath, setting);
        ASSERT_TRUE(G::BuildConnections("KD"));
        EXPECT_EQ(G::DataPath, data + "/");
        EXPECT_EQ(G::MainDBPath, data + "/KD.MDB");
    }
}

// Without a DataPath setting the program folder is used, with a separator added.
TEST_F(LoginState, WithoutADataFolderSettingTheProgramFolderHoldsTheData) {
    touch((dataDir() / "program" / "kd.mdb").string());  // found in any case
    ASSERT_TRUE(G::BuildConnections("KD"));
    EXPECT_EQ(G::DataPath, (dataDir() / "program").string() + "/");
}

// One data folder yields every path. The file names are the product code plus _USERS, _LISTS and
// _SANDS. Only MainConnect carries the user and an empty password. A found folder leaves
// WorkingLocally false.
TEST_F(LoginState, EveryPathAndConnectionStringOfTheDataFolder) {
    const std::string data = folder("data") + "/";
    touch(data + "KD.MDB");
    Catalog::write(Catalog::DataPath, data);
    ASSERT_TRUE(G::BuildConnections("KD"));
    EXPECT_FALSE(G::WorkingLocally);
    EXPECT_EQ(G::MainConnect, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + data +
                                  "KD.MDB;Persist Security Info=False;User ID=Admin;Password=;");
    EXPECT_EQ(G::UsersDBPath, data + "KD_USERS.MDB");
    EXPECT_EQ(G::UsersConnect, jet(data + "KD_USERS.MDB"));
    EXPECT_EQ(G::ListsDBPath, data + "KD_LISTS.MDB");
    EXPECT_EQ(G::ListsConnect, jet(data + "KD_LISTS.MDB"));
    EXPECT_EQ(G::QueriesDBPath, data + "KD_SANDS.MDB");
    EXPECT_EQ(G::QueriesConnect, jet(data + "KD_SANDS.MDB"));
}

// With no SystemDataPath setting, HasSystemPath stays false and an earlier SystemDBPath is left as
// it was. Once set, the folder gains a separator and TBSYS.MDB.
TEST_F(LoginState, TheSystemFolderIsTakenOnlyWhenSet) {
    const std::string data = folder("data") + "/";
    touch(data + "KD.MDB");
    Catalog::write(Catalog::DataPath, data);
    G::SystemDBPath = "kept";
    ASSERT_TRUE(G::BuildConnections("KD"));
    EXPECT_FALSE(G::HasSystemPath);
    EXPECT_EQ(G::SystemDBPath, "kept");

    const std::string system = folder("system");
    Catalog::write(Catalog::SystemDataPath, system);
    ASSERT_TRUE(G::BuildConnections("KD"));
    EXPECT_TRUE(G::HasSystemPath);
    EXPECT_EQ(G::SystemDataPath, system + "/");
    EXPECT_EQ(G::SystemDBPath, system + "/TBSYS.MDB");
    EXPECT_EQ(G::SystemConnect, jet(system + "/TBSYS.MDB"));
}

// The hook gets the missing file's name each time the main database is not found, and true asks
// for another try. The first pick is still empty, so it is asked twice. Every path then follows
// the folder that held the file.
TEST_F(LoginState, AMissingMainDatabaseIsLookedForUntilTheUserChoosesAFolderThatHoldsIt) {
    const std::string empty = folder("empty");
    const std::string elsewhere = folder("elsewhere");
    touch(elsewhere + "/KD.MDB");
    Catalog::write(Catalog::DataPath, empty);
    std::vector<std::string> asked;
    SharedHooks::installLocateDataFile([&](const std::string& dbFile) {
        asked.push_back(dbFile);
        // First the user picks another empty folder, then the right one.
        Catalog::write(Catalog::DataPath, asked.size() == 1 ? folder("still empty") : elsewhere);
        return true;
    });
    ASSERT_TRUE(G::BuildConnections("KD"));
    EXPECT_EQ(asked, (std::vector<std::string>{"KD.MDB", "KD.MDB"}));
    EXPECT_EQ(G::MainDBPath, elsewhere + "/KD.MDB");
    EXPECT_EQ(G::UsersDBPath, elsewhere + "/KD_USERS.MDB");
}

// A hook answering false ends the search at once: BuildConnections fails after a single question
// and no connection is set.
TEST_F(LoginState, CancellingTheDataLocationStopsTheLogin) {
    Catalog::write(Catalog::DataPath, folder("empty"));
    int asked = 0;
    SharedHooks::installLocateDataFile([&](const std::string&) {
        ++asked;
        return false;
    });
    EXPECT_FALSE(G::BuildConnections("KD"));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(G::UsersConnect.empty());
}

// Files made owner read-only must come out with owner write permission.
TEST_F(LoginState, AReadOnlyDatabaseFileBecomesWritable) {
    const std::string data = folder("data") + "/";
    touch(data + "KD.MDB");
    touch(data + "KD_USERS.MDB");
    for (const char* f : {"KD.MDB", "KD_USERS.MDB"})
        std::filesystem::permissions(data + f, std::filesystem::perms::owner_read);
    Catalog::write(Catalog::DataPath, data);
    ASSERT_TRUE(G::BuildConnections("KD"));
    for (const char* f : {"KD.MDB", "KD_USERS.MDB"})
        EXPECT_NE(std::filesystem::status(data + f).permissions() & std::filesystem::perms::owner_write,
                  std::filesystem::perms::none)
            << f;
}

// A trusted connection uses Integrated Security=SSPI and no user. Otherwise UID and Pwd come from
// the settings: the password is stored protected and appears in clear in the connection. A clear
// password from the settings is used as it stands.
TEST_F(LoginState, SqlServerConnectionStringsOfBothLoginKinds) {
    Catalog::write(Catalog::forProduct(Catalog::ServerName, "ZW"), "OFFICE-SQL");
    Catalog::write(Catalog::forProduct(Catalog::TrustedConnection, "ZW"), "Yes");
    ASSERT_TRUE(G::BuildConnections("ZW"));
    EXPECT_EQ(G::MainConnect,
              "Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=OFFICE-SQL;Persist Security Info=False;"
              "Initial Catalog=BeaconWatch;");

    Catalog::write(Catalog::forProduct(Catalog::TrustedConnection, "ZW"), "No");
    Catalog::write(Catalog::forProduct(Catalog::ServerUserId, "ZW"), "fleet");
    Catalog::writeSecret(Catalog::forProduct(Catalog::ServerPassword, "ZW"), "s3cret");
    EXPECT_TRUE(fu::sys::Secrets::isProtected(fu::sys::Settings::get("ZW", "Data", "Server Password")));
    ASSERT_TRUE(G::BuildConnections("ZW"));
    EXPECT_EQ(G::MainConnect,
              "Provider=SQLOLEDB.1;Data Source=OFFICE-SQL;Persist Security Info=False;Initial Catalog=BeaconWatch;"
              "UID=fleet;Pwd=s3cret;");

    // A password an earlier version kept in clear is used as it is.
    fu::sys::Settings::save("ZW", "Data", "Server Password", "old-clear");
    ASSERT_TRUE(G::BuildConnections("ZW"));
    EXPECT_NE(G::MainConnect.find(";Pwd=old-clear;"), std::string::npos);
}

// SQL Server with no server settings, and no settings window registered to ask for them, fails.
TEST_F(LoginState, SqlServerWithoutSettingsAndWithoutTheirWindowStops) { EXPECT_FALSE(G::BuildConnections("ZW")); }

// SetDataFolder derives every path from one DataFolder. LowerCaseEndings keeps the product code in
// capitals but lowers the rest of each name, while the system file is all lower case.
// SetSystemFolder with an empty folder clears all three system values.
TEST_F(LoginState, OneSetterDerivesEveryPathAndConnectionInEitherSpelling) {
    struct Case {
        G::FileNameCase names;
        const char *main, *users, *lists, *queries, *system;
    };
    const std::string data = "/srv/fleet/";
    for (const Case& c :
         {Case{G::FileNameCase::Capitals, "KD.MDB", "KD_USERS.MDB", "KD_LISTS.MDB", "KD_SANDS.MDB", "TBSYS.MDB"},
          Case{G::FileNameCase::LowerCaseEndings, "KD.mdb", "KD_users.mdb", "KD_lists.mdb", "KD_sands.mdb",
               "tbsys.mdb"}}) {
        SCOPED_TRACE(c.main);
        // Each spelling starts from a reset state, so no value is carried over from the other
        // case.
        G::ResetLoginState();
        G::DBUserID = "Admin";
        G::SetDataFolder(G::DataFolder(data, "KD", c.names));
        EXPECT_EQ(G::DataPath, data);
        EXPECT_EQ(G::MainDBPath, data + c.main);
        EXPECT_EQ(G::MainConnect, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + data + c.main +
                                      ";Persist Security Info=False;User ID=Admin;Password=;");
        // Pointers to the globals let one loop check each Jet database's path and connection.
        for (const auto& [path, connect, name] : {std::tuple{&G::UsersDBPath, &G::UsersConnect, c.users},
                                                  std::tuple{&G::ListsDBPath, &G::ListsConnect, c.lists},
                                                  std::tuple{&G::QueriesDBPath, &G::QueriesConnect, c.queries}}) {
            EXPECT_EQ(*path, data + name);
            EXPECT_EQ(*connect, jet(data + name));
        }
        G::SetSystemFolder("/srv/qj/", c.names, false);
        EXPECT_TRUE(G::HasSystemPath);
        EXPECT_EQ(G::SystemDataPath, "/srv/qj/");
        EXPECT_EQ(G::SystemDBPath, std::string("/srv/qj/") + c.system);
        EXPECT_EQ(G::SystemConnect, jet(std::string("/srv/qj/") + c.system));
        // No system folder: none of its values is left over.
        G::SetSystemFolder("", c.names, false);
        EXPECT_FALSE(G::HasSystemPath);
        EXPECT_EQ(G::SystemDataPath + G::SystemDBPath + G::SystemConnect, "");
    }
}

// A serverConnect becomes MainConnect as it is. With mainFile false, MainDBPath keeps its earlier
// value. ZW has no lists database, so ListsDBPath stays too, while users and queries are still Jet
// files in the folder. QJ's main file is TBSYS.MDB.
TEST_F(LoginState, AServerMainConnectionAndAProductWithoutListsOrMainFileKeepWhatTheyDoNotHave) {
    G::MainDBPath = "kept main";
    G::ListsDBPath = "kept lists";
    G::DataFolder server("/srv/zw/", "ZW");
    server.serverConnect = "Driver={SQL Server};Server=OFFICE-SQL;Database=BeaconWatch;";
    server.mainFile = false;
    G::SetDataFolder(server);
    EXPECT_EQ(G::MainDBPath, "kept main");
    EXPECT_EQ(G::MainConnect, server.serverConnect);
    EXPECT_EQ(G::ListsDBPath, "kept lists") << "this product has no lists database";
    EXPECT_EQ(G::UsersDBPath, "/srv/zw/ZW_USERS.MDB");
    EXPECT_EQ(G::QueriesConnect, jet("/srv/zw/ZW_SANDS.MDB"));

    // The suite's own product keeps its main database under the system database's name.
    G::SetDataFolder(G::DataFolder("/srv/qj/", "QJ"));
    EXPECT_EQ(G::MainDBPath, "/srv/qj/TBSYS.MDB");
    EXPECT_EQ(G::ListsDBPath, "/srv/qj/QJ_LISTS.MDB");
}

// Without a stored server name there is no connection. With one, the connection uses the SQL
// Server driver with integrated security.
TEST_F(LoginState, TheChosenFolderTakesTheStoredServerWithAnIntegratedLogin) {
    EXPECT_EQ(G::ChosenFolderServerConnect("KD"), "");
    Catalog::write(Catalog::ServerName, "OFFICE-SQL");
    EXPECT_EQ(G::ChosenFolderServerConnect("KD"),
              "Driver={SQL Server};Integrated Security=SSPI;Server=OFFICE-SQL;Database=BeaconWatch;");
}

// Stands in for the laptop window: it sets the data location itself and closes.
class LaptopProbe : public Form {
public:
    // The name matches the one registered in the test, so the laptop setup finds this class.
    LaptopProbe() : Form("frmSetupLaptop") {}
    // Counts activations across instances; the test resets it before use.
    static inline int shown = 0;

protected:
    // Sets DataPath and unloads on activation, so SetupLaptopConnections returns with no form
    // loaded.
    void Form_Activate() override {
        ++shown;
        TollbrakenGlobals::DataPath = "chosen/";
        Unload();
    }
};

// With a remote folder set, the registered laptop window is shown once and the DataPath it chose
// is kept.
TEST_F(LoginState, LaptopWithARemoteFolderLetsTheLaptopWindowChoose) {
    Catalog::write(Catalog::DataPath, folder("local"));
    Catalog::write(Catalog::RemoteDataPath, folder("remote"));
    Forms::registerClass<LaptopProbe>("frmSetupLaptop");
    LaptopProbe::shown = 0;
    ASSERT_TRUE(G::SetupLaptopConnections("KD"));
    EXPECT_EQ(LaptopProbe::shown, 1);
    EXPECT_EQ(G::DataPath, "chosen/");
    EXPECT_EQ(Forms::loadedCount(), 0);
}

// Without a remote folder, the local folder is used as BuildConnections would use it.
// WorkingLocally is cleared and the system database is still found.
TEST_F(LoginState, LaptopWithoutARemoteFolderWorksOnTheLocalFolder) {
    const std::string local = folder("local") + "/";
    touch(local + "KD.MDB");
    Catalog::write(Catalog::DataPath, local);
    const std::string system = folder("system");
    Catalog::write(Catalog::SystemDataPath, system);
    G::WorkingLocally = true;
    ASSERT_TRUE(G::SetupLaptopConnections("KD"));
    EXPECT_FALSE(G::WorkingLocally);
    EXPECT_EQ(G::DataPath, local);
    EXPECT_EQ(G::MainConnect, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + local +
                                  "KD.MDB;Persist Security Info=False;User ID=Admin;Password=;");
    EXPECT_EQ(G::ListsConnect, jet(local + "KD_LISTS.MDB"));
    EXPECT_EQ(G::QueriesConnect, jet(local + "KD_SANDS.MDB"));
    EXPECT_EQ(G::UsersConnect, jet(local + "KD_USERS.MDB"));
    EXPECT_EQ(G::SystemDBPath, system + "/TBSYS.MDB");
}

// A remote folder with no laptop window registered falls back to the local folder.
TEST_F(LoginState, LaptopWithoutItsWindowFallsBackToTheLocalFolder) {
    const std::string local = folder("local") + "/";
    touch(local + "KD.MDB");
    Catalog::write(Catalog::DataPath, local);
    Catalog::write(Catalog::RemoteDataPath, folder("remote"));
    ASSERT_TRUE(G::SetupLaptopConnections("KD"));
    EXPECT_EQ(G::MainDBPath, local + "KD.MDB");
}

}  // namespace
}  // namespace login_test
