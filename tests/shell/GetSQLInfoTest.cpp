/*
 * Drives the SQL server login window through the settings store. Each test seeds the product's
 * "Data" settings, then opens the window for a product ID through openWindow. It then works the
 * boxes and buttons and reads back what was saved through stored. The fixture turns on the SQL
 * Server provider before each test so the Test button can really try a connection, and
 * closedLocalPort gives that connection a loopback port with nothing listening. Every message box
 * is scripted with expectMsgBox before the action that raises it, and looping tests unload the
 * window at the end of each pass so the next pass loads it again.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLineEdit>
#include <QVariant>

#include "GetDataPathFixture.h"
#include "platform/db/ado/SqlServerProvider.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/TextBox.h"
#include "platform/system/Secrets.h"
#include "platform/system/Settings.h"
#include "platform/system/SettingsCatalog.h"
#include "shell/frmGetSQLInfo.h"

namespace {

using namespace location_test;
using namespace fu::forms;
namespace Catalog = fu::sys::SettingsCatalog;
namespace Settings = fu::sys::Settings;

// A local port nobody listens on: bound for a moment, then closed again.
int closedLocalPort() {
    // Binding to port 0 lets the system pick a free port, and getsockname reads back which one.
    // Once the socket is closed, nothing listens there.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    // sin_port is kept in network byte order, so ntohs turns it into a host number: the bytes 0x30
    // 0x39 give 12345.
    return ntohs(a.sin_port);
}

class GetSQLInfoTest : public LocationTest {
protected:
    // The base set-up runs first; after it the SQL Server provider is enabled so the window's Test
    // button has a driver to open connections with.
    void SetUp() override {
        LocationTest::SetUp();
        fu::ado::enableSqlServerProvider();
    }
    // AppID is set after Load and before Show, in the order the login uses, so anything that reads
    // it while the window is shown finds the product ID. settle lets queued events run before the
    // caller inspects the window.
    frmGetSQLInfo& openWindow(const std::string& appId) {
        auto& w = Forms::get<frmGetSQLInfo>();
        w.Load();
        w.setProperty("AppID", QString::fromStdString(appId));  // as the login sets it
        w.Show();
        settle();
        return w;
    }
    // Returns "<missing>" for an absent key, which keeps a missing key apart from one saved as
    // empty text. The last Cancel test relies on this when it expects "" back.
    std::string stored(const std::string& app, const std::string& key) {
        return Settings::exists(app, "Data", key) ? Settings::get(app, "Data", key, "") : "<missing>";
    }
};

TEST_F(GetSQLInfoTest, LoadsTheSettingsOfTheProductItIsGiven) {
    struct Case {
        const char* app;
        const char* trusted;
        const char* storedPassword;  // written as it is; "protect:" first protects the rest
        bool boxesEnabled;
        const char* shownUser;
        const char* shownPassword;
    };
    // For KD the connection is trusted, so the boxes are disabled and empty. ZW stores a protected
    // password, and the window shows it in clear. XH has an empty Trusted Connection, which counts
    // as untrusted, and a clear password, which is shown as stored.
    const Case cases[] = {
        {"KD", "Yes", "", false, "", ""},
        {"ZW", "No", "protect:s3cret", true, "fleet", "s3cret"},
        {"XH", "", "legacy-clear", true, "fleet", "legacy-clear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app);
        Settings::save(c.app, "Data", "Server Name", "SRV-" + std::string(c.app));
        Settings::save(c.app, "Data", "Trusted Connection", c.trusted);
        Settings::save(c.app, "Data", "Server User ID", "fleet");
        std::string password = c.storedPassword;
        // rfind at position 0 matches only at the start. substr(8) drops the eight-character
        // prefix, so "protect:s3cret" is saved as the protected form of "s3cret". Both
        // "legacy-clear" and "" are saved unchanged.
        if (password.rfind("protect:", 0) == 0) password = fu::sys::Secrets::protect(password.substr(8));
        Settings::save(c.app, "Data", "Server Password", password);

        auto& w = openWindow(c.app);
        EXPECT_EQ(w.Caption(), " ");
        EXPECT_EQ(w.Text1->Text(), "SRV-" + std::string(c.app));
        // The check box is Checked exactly when the three boxes are disabled, which ties the
        // trusted setting to the enabled state.
        EXPECT_EQ(w.chkTrusted->Value() == Checked, !c.boxesEnabled);
        EXPECT_EQ(w.Text2->isEnabled(), c.boxesEnabled);
        EXPECT_EQ(w.Text3->isEnabled(), c.boxesEnabled);
        EXPECT_EQ(w.Text4->isEnabled(), c.boxesEnabled);
        EXPECT_EQ(w.Text2->Text(), c.shownUser);
        EXPECT_EQ(w.Text3->Text(), c.shownPassword);
        EXPECT_EQ(w.Text4->Text(), c.shownPassword);
        // Shown masked only.
        EXPECT_EQ(w.Text3->lineEdit()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(w.Text4->lineEdit()->echoMode(), QLineEdit::Password);
        // Unloading and settling here makes the next pass's openWindow run Load again for the next
        // product.
        w.Unload();
        settle();
    }
}

TEST_F(GetSQLInfoTest, OkSavesTheLoginWithTheProtectedPasswordReplacingAClearOne) {
    Settings::save("KD", "Data", "Server Password", "legacy-clear");
    auto& w = openWindow("KD");
    w.Text1->setText("SRV1");
    w.Text2->setText("fleet");
    w.Text3->setText("N3w-pass");
    w.Text4->setText("N3w-pass");
    w.OKButton->click();
    settle();
    // OK unloads the window, and lastCancelled reports false so the caller knows the login was
    // accepted.
    EXPECT_EQ(Forms::existing<frmGetSQLInfo>(), nullptr);
    EXPECT_FALSE(frmGetSQLInfo::lastCancelled());
    EXPECT_EQ(stored("KD", "Server Name"), "SRV1");
    // Trusted Connection is written as "No" although it was never set, because the check box opens
    // unchecked.
    EXPECT_EQ(stored("KD", "Trusted Connection"), "No");
    EXPECT_EQ(stored("KD", "Server User ID"), "fleet");
    const std::string password = stored("KD", "Server Password");
    // The clear password already on file is replaced. What is stored must be in protected form and
    // must not contain the typed text, yet the catalog's readSecret still returns it in clear.
    EXPECT_TRUE(fu::sys::Secrets::isProtected(password)) << "stored in clear";
    EXPECT_EQ(password.find("N3w-pass"), std::string::npos);
    EXPECT_EQ(Catalog::readSecret(Catalog::ServerPassword), "N3w-pass");
}

TEST_F(GetSQLInfoTest, TrustedLoginDisablesTheBoxesAndOkRemovesAStoredLogin) {
    Settings::save("KD", "Data", "Trusted Connection", "No");
    Settings::save("KD", "Data", "Server User ID", "fleet");
    // The old password goes in through the catalog, the same route readSecret reads it back by in
    // the test above.
    Catalog::writeSecret(Catalog::ServerPassword, "old");
    auto& w = openWindow("KD");
    w.Text1->setText("SRV2");
    w.chkTrusted->setValue(Checked);
    EXPECT_FALSE(w.Text2->isEnabled());
    EXPECT_FALSE(w.Text3->isEnabled());
    EXPECT_FALSE(w.Text4->isEnabled());
    // Unchecking enables the boxes again, so the enabled state follows every change of the check
    // box, not only the first.
    w.chkTrusted->setValue(Unchecked);
    EXPECT_TRUE(w.Text2->isEnabled());
    w.chkTrusted->setValue(Checked);
    w.OKButton->click();
    settle();
    EXPECT_EQ(stored("KD", "Trusted Connection"), "Yes");
    EXPECT_EQ(stored("KD", "Server Name"), "SRV2");
    // With a trusted login, OK removes the user ID and password keys entirely rather than saving
    // them blank.
    EXPECT_EQ(stored("KD", "Server User ID"), "<missing>");
    EXPECT_EQ(stored("KD", "Server Password"), "<missing>");
}

TEST_F(GetSQLInfoTest, InvalidEntriesKeepTheWindowOpenAndSaveNothing) {
    struct Case {
        const char* user;
        const char* password;
        const char* confirmation;
        const char* message;
    };
    // The third case has both a blank name and mismatched passwords. Only the blank-name message
    // is expected, so the name is checked before the passwords.
    const Case cases[] = {
        {"", "a", "a", "You cannot have a blank user name. Please try again."},
        {"fleet", "Secret", "secret", "Passwords do not match. Please try again."},
        {"", "Secret", "other", "You cannot have a blank user name. Please try again."},
    };
    // One window serves every case: after each refused OK it stays loaded, and the next case
    // retypes all four boxes.
    auto& w = openWindow("KD");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        w.Text1->setText("SRV3");
        w.Text2->setText(c.user);
        w.Text3->setText(c.password);
        w.Text4->setText(c.confirmation);
        dialogs->expectMsgBox(c.message, MbInformation, IdOK);
        w.OKButton->click();
        settle();
        EXPECT_TRUE(w.isLoaded());
        // Server Name is missing too, so a refused OK saves none of the fields.
        EXPECT_EQ(stored("KD", "Server Name"), "<missing>");
        EXPECT_EQ(stored("KD", "Server Password"), "<missing>");
    }
}

TEST_F(GetSQLInfoTest, LeavingTheUserBoxEmptyAsksForAName) {
    auto& w = openWindow("KD");
    // Activating the window first lets SetFocus really move focus, so leaving the empty user box
    // triggers the window's check on it.
    w.activateWindow();
    w.Text2->SetFocus();
    settle();
    dialogs->expectMsgBox("You cannot have a blank user name. Please try again.", MbInformation, IdOK);
    // Moving to the password box while the user box is empty raises the blank-name box.
    // verifyAllShown then confirms that the queued box appeared.
    w.Text3->SetFocus();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
}

TEST_F(GetSQLInfoTest, TestAgainstAClosedPortFailsAndChangesNothing) {
    auto& w = openWindow("KD");
    // The server is given as host:port, so the connection goes to the closed loopback port and is
    // refused.
    const std::string server = "127.0.0.1:" + std::to_string(closedLocalPort());
    w.Text1->setText(server);
    w.Text2->setText("fleet");
    w.Text3->setText("wrong");
    w.Text4->setText("wrong");
    // Two boxes are expected in this order: first the connection error with its native number and
    // driver text, then the notice that the test failed.
    dialogs->expectMsgBox(
        "Unknown error #20009 trying to open connection.\n\n[FreeTDS] Unable to connect: Adaptive Server is "
        "unavailable or does not exist (127.0.0.1)\n\nContact your System Administrator if this continues.",
        MbCritical, IdOK);
    dialogs->expectMsgBox("Test Failed. Verify name and password and test again.", MbInformation, IdOK);
    w.TestButton->click();
    settle();
    // None of the shown messages may contain the typed password "wrong".
    for (const std::string& box : dialogs->shown()) EXPECT_EQ(box.find("wrong"), std::string::npos) << box;
    EXPECT_TRUE(w.isLoaded());
    // A failed test saves nothing: neither the server nor the user.
    EXPECT_EQ(stored("KD", "Server Name"), "<missing>");
    EXPECT_EQ(stored("KD", "Server User ID"), "<missing>");
}

TEST_F(GetSQLInfoTest, CancelKeepsTheSavedSettingsAndGoesBackToTheCaller) {
    Settings::save("KD", "Data", "Server Name", "SRV0");
    Settings::save("KD", "Data", "Trusted Connection", "Yes");
    auto& w = openWindow("KD");
    w.Text1->setText("SRV4");
    w.chkTrusted->setValue(Unchecked);
    // Cancel unloads the window and sets lastCancelled. It leaves the earlier settings untouched
    // and does not end the program, since a server name and "Yes" are already on file.
    w.CancelButton->click();
    settle();
    EXPECT_EQ(Forms::existing<frmGetSQLInfo>(), nullptr);
    EXPECT_TRUE(frmGetSQLInfo::lastCancelled());
    EXPECT_EQ(stored("KD", "Server Name"), "SRV0");
    EXPECT_EQ(stored("KD", "Trusted Connection"), "Yes");
    // ends counts the program ends the fixture records. Zero means control returns to the caller.
    EXPECT_EQ(ends, 0);
}

TEST_F(GetSQLInfoTest, CancelWithoutAnyServerSettingsEndsTheProgramInsteadOfComingBack) {
    struct Case {
        const char* server;
        const char* trusted;
    };
    // Each pair lacks something the window needs: a server name, or a trust value it accepts (""
    // or "Maybe"). In every case Cancel must end the program.
    for (const Case& c : {Case{"", ""}, Case{"SRV5", ""}, Case{"SRV5", "Maybe"}, Case{"", "Yes"}}) {
        SCOPED_TRACE(std::string(c.server) + "/" + c.trusted);
        // ends is reset on each pass so every case counts only its own end.
        ends = 0;
        Settings::save("ZW", "Data", "Server Name", c.server);
        Settings::save("ZW", "Data", "Trusted Connection", c.trusted);
        auto& w = openWindow("ZW");
        dialogs->expectMsgBox("This must be set up before you may use the application.", MbCritical, IdOK,
                              "Tollbraken Software Solutions Setup");
        w.CancelButton->click();
        settle();
        EXPECT_EQ(ends, 1);
        // No window is left loaded, and the server name saved for the case stays as it was.
        EXPECT_EQ(Forms::loadedCount(), 0);
        EXPECT_EQ(stored("ZW", "Server Name"), c.server);
    }
}

}  // namespace
