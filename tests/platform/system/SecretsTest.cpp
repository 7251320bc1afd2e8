/*
 * Tests the store of secrets: protect seals a clear text with the key file kept in the current
 * settings folder, unprotect opens a sealed value or gives nullopt, and isProtected tells the
 * sealed form from a clear one. The "secrets" helper mode runs the same calls in another process
 * of the same user, so a key made by one process can be checked from another. Because the key
 * belongs to the settings folder, any test that moves the folder with setLocation also moves to
 * another key. Failure cases check that no key is made, replaced or loosened where it should not
 * be.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "HelperProcess.h"
#include "TestEnvironment.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/Secrets.h"
#include "platform/system/Settings.h"
#include "platform/system/SettingsCatalog.h"

namespace {

namespace fs = std::filesystem;
namespace Secrets = fu::sys::Secrets;
namespace Catalog = fu::sys::SettingsCatalog;

// Reads the file as raw bytes, so the key file is searched exactly as stored; a file that cannot
// be opened gives an empty string.
std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True when any run of 4 characters of clear occurs in text.
bool sharesAPart(const std::string& text, const std::string& clear) {
    // Every 4-character window of clear is tried: for the 16-character password below that is 13
    // windows, starting at 0 through 12. A clear text shorter than 4 characters never matches.
    // Writing the bound as i + 4 <= size keeps size() - 4 from wrapping around when clear is
    // short.
    for (size_t i = 0; i + 4 <= clear.size(); ++i)
        if (text.find(clear.substr(i, 4)) != std::string::npos) return true;
    return false;
}

using SecretsTest = fu::test::FuTest;

// Another process of the same user: "protect FOLDER TEXT" protects TEXT with the key of
// the settings folder FOLDER; "unprotect FOLDER VALUE" reads a value back.
const bool secretsRegistered = fu::test::registerHelperMode("secrets", [](fu::test::HelperIO& io) {
    // Each request is split on whitespace into verb, folder and text, so none of the three may
    // contain a blank.
    return fu::test::serveLines(io, [](const std::string& line) -> std::string {
        std::istringstream in(line);
        std::string verb, folder, text;
        in >> verb >> folder >> text;
        // The folder is set before every call, so the helper uses the test's settings folder and
        // therefore the test's key file.
        fu::sys::Settings::setLocation(folder);
        if (verb == "protect") return Secrets::protect(text);
        // Any verb other than "protect" is taken as unprotect.
        const auto clear = Secrets::unprotect(text);
        // The "clear " prefix keeps an empty clear text apart from a value that cannot be read.
        return clear ? "clear " + *clear : std::string("unreadable");
    });
});

TEST_F(SecretsTest, RoundTrip) {
    // Covers the empty text, single characters, quote, '=' and ';' as they appear in settings
    // text, and multibyte UTF-8.
    const char* clears[] = {
        "", "x", "S3rver!Pw", "pa;ss=wd'", "Ünïcødé pässwörd", "a much longer password of some forty chars"};
    for (const char* clear : clears) {
        const std::string sealed = Secrets::protect(clear);
        EXPECT_TRUE(Secrets::isProtected(sealed)) << clear;
        EXPECT_EQ(Secrets::unprotect(sealed), std::optional<std::string>(clear));
    }
    // Two seals of the same text must differ, so sealing cannot be a fixed function of the text.
    EXPECT_NE(Secrets::protect("same"), Secrets::protect("same")) << "a new nonce each time";
}

TEST_F(SecretsTest, TheUsersOtherProcessesShareTheKey) {
    // Fails early if the static registration of the helper mode did not run.
    ASSERT_TRUE(secretsRegistered);
    const std::string folder = fu::sys::Settings::location();
    fu::test::HelperProcess a("secrets"), b("secrets");
    // Both start without a key file; whichever makes it, both end up with the same key.
    const std::string fromA = a.call("protect " + folder + " from-a");
    const std::string fromB = b.call("protect " + folder + " from-b");
    EXPECT_EQ(Secrets::unprotect(fromA), std::optional<std::string>("from-a"));
    EXPECT_EQ(Secrets::unprotect(fromB), std::optional<std::string>("from-b"));
    // Checks the other direction: a value sealed in this process is opened by helper b.
    EXPECT_EQ(b.call("unprotect " + folder + " " + Secrets::protect("from-test")), "clear from-test");
}

TEST_F(SecretsTest, KeyFileIsPrivateWhateverTheUmask) {
    // With umask 0 a newly made file could be readable by everyone, so this shows the key file's
    // 0600 is set explicitly. The old umask is put back at once.
    const mode_t old = umask(0);
    Secrets::protect("anything");
    umask(old);
    const fs::path key = Secrets::keyFilePath();
    EXPECT_EQ(key.parent_path(), fs::path(fu::sys::Settings::location())) << "beside the settings store";
    struct stat st {};
    ASSERT_EQ(stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The key file holds exactly 32 bytes.
    EXPECT_EQ(st.st_size, 32);
}

TEST_F(SecretsTest, AKeyFileOpenToOthersIsTightened) {
    const std::string sealed = Secrets::protect("pw");
    // The file is opened to others after sealing. Reading must still work, and it sets the mode
    // back to 0600.
    ASSERT_EQ(chmod(Secrets::keyFilePath().c_str(), 0644), 0);
    EXPECT_EQ(Secrets::unprotect(sealed), std::optional<std::string>("pw"));
    struct stat st {};
    ASSERT_EQ(stat(Secrets::keyFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SecretsTest, TheClearTextNeverReachesTheStore) {
    // A text whose 4-character runs are unlikely to turn up by chance in an encoded value or in
    // the settings file.
    const std::string clear = "Zq7!mK2#vT9xWj4$";
    Catalog::writeSecret(Catalog::ServerPassword, clear);
    // A plain get skips the catalogue and shows the form that is actually stored.
    const std::string stored = fu::sys::Settings::get("KD", "Data", "Server Password");
    EXPECT_TRUE(Secrets::isProtected(stored));
    EXPECT_FALSE(sharesAPart(stored, clear));
    EXPECT_FALSE(sharesAPart(fileText(fu::sys::Settings::filePath()), clear));
    EXPECT_FALSE(sharesAPart(fileText(Secrets::keyFilePath()), clear));
    EXPECT_EQ(Catalog::readSecret(Catalog::ServerPassword), clear);
}

TEST_F(SecretsTest, ALegacyClearValueIsUsedAsItIs) {
    // A plain save writes the text unprotected, the way a value stored without sealing looks.
    fu::sys::Settings::save("KD", "Data", "Server Password", "oldclear");
    EXPECT_FALSE(Secrets::isProtected("oldclear"));
    EXPECT_EQ(Catalog::readSecret(Catalog::ServerPassword), "oldclear");
    // Reading a clear value needs no key, so no key file may appear as a side effect.
    EXPECT_FALSE(fs::exists(Secrets::keyFilePath())) << "reading a clear value makes no key";
    // The next save replaces it with the protected form.
    Catalog::writeSecret(Catalog::ServerPassword, "oldclear");
    // The rewrite through writeSecret stores the sealed form, yet it reads back the same text.
    EXPECT_TRUE(Secrets::isProtected(fu::sys::Settings::get("KD", "Data", "Server Password")));
    EXPECT_EQ(Catalog::readSecret(Catalog::ServerPassword), "oldclear");
}

TEST_F(SecretsTest, AValueThatCannotBeReadGivesNothing) {
    const std::string sealed = Secrets::protect("pw");
    std::string damaged = sealed;
    // Changes one character near the end, choosing 'A' or 'B' so that it always differs from the
    // old one. The damaged value must give nullopt, not some other text.
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(Secrets::unprotect(damaged), std::nullopt);
    EXPECT_EQ(Secrets::unprotect(std::string(Secrets::Marker) + "not base64!"), std::nullopt);
    // The marker with nothing after it is also unreadable.
    EXPECT_EQ(Secrets::unprotect(Secrets::Marker), std::nullopt);
    // Another user's key (another settings folder) does not open it.
    const auto mine = fu::sys::Settings::location();
    // A second settings folder stands for another user, and so for another key.
    const auto other = dataPath("other-user");
    fs::create_directories(other);
    fu::sys::Settings::setLocation(other);
    Secrets::protect("their own");  // makes a key of their own
    EXPECT_EQ(Secrets::unprotect(sealed), std::nullopt);
    fu::sys::Settings::save("KD", "Data", "Server Password", sealed);
    // readSecret turns a value that cannot be opened into an empty string.
    EXPECT_EQ(Catalog::readSecret(Catalog::ServerPassword), "");
    fu::sys::Settings::setLocation(mine);
    // Back in the first folder the first key opens the value again, which shows that keys belong
    // to folders.
    EXPECT_EQ(Secrets::unprotect(sealed), std::optional<std::string>("pw"));
}

TEST_F(SecretsTest, WithoutAKeyFileAProtectedValueCannotBeReadAndNoKeyIsMade) {
    const std::string sealed = Secrets::protect("pw");
    // The key is deleted after sealing. Unprotect must then fail without creating a fresh key
    // file.
    fs::remove(Secrets::keyFilePath());
    EXPECT_EQ(Secrets::unprotect(sealed), std::nullopt);
    EXPECT_FALSE(fs::exists(Secrets::keyFilePath()));
}

TEST_F(SecretsTest, AKeyFileThatIsNoKeyIsRefusedNotReplaced) {
    // A 5-byte file with private permissions, so only its content makes it unfit as a key. Protect
    // throws, and the file keeps its text.
    std::ofstream(Secrets::keyFilePath()) << "short";
    chmod(Secrets::keyFilePath().c_str(), 0600);
    EXPECT_THROW(Secrets::protect("pw"), fu::sys::RuntimeError);
    EXPECT_EQ(fileText(Secrets::keyFilePath()), "short");
}

}  // namespace
