/*
 * Carries out the log-on's steps against the settings catalog, the program-wide globals and the
 * users database, without any window. Begin puts the engine's default account into DBUserID and
 * DBPassword, which JetMainConnectString writes into the main connection string, so it has to run
 * before LocateData builds the connections. LocateData also fills UsersConnect, which Check opens.
 * Check only reads: it looks up the user and then the workstation by upper-cased name and returns
 * a Result. Only Accept copies an accepted Result into the globals and sets LoggedIn.
 */
#include "shared/LogOn.h"

#include <memory>

#include "platform/db/ado/Ado.h"
#include "platform/system/PasswordHash.h"
#include "platform/system/SettingsCatalog.h"
#include "platform/system/TextCase.h"
#include "platform/system/TextLength.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/KDGlobalsLogin.h"
#include "shared/TollbrakenGlobals.h"

namespace LogOn {
namespace {

namespace Catalog = fu::sys::SettingsCatalog;
namespace G = TollbrakenGlobals;

// The engine's default account; its password is empty.
constexpr const char* kDefaultAccount = "Admin";

// Yes/No columns: a Null counts as No, so a Null right never lets anybody in.
bool yes(const fu::db::Variant& v) { return !v.isNull() && v.toBool(); }

// The first row whose name column, upper-cased, equals the name upper-cased. The name
// reaches the statement only as a parameter.
std::shared_ptr<fu::ado::Recordset> openByName(const std::shared_ptr<fu::ado::Connection>& conn,
                                               const std::string& table, const std::string& column,
                                               const std::string& name) {
    auto rs = std::make_shared<fu::ado::Recordset>();
    // Upper-casing both sides makes the match case-insensitive, so "admin" finds a row stored as
    // "Admin". Table and column are spliced in between brackets, so they have to be fixed names
    // and never typed input.
    rs->Open("SELECT * FROM [" + table + "] WHERE UCase([" + column + "]) = ?", conn, fu::ado::adOpenKeyset,
             fu::ado::adLockReadOnly, fu::ado::adOptionUnspecified, {fu::db::Variant(fu::sys::upperCase(name))});
    return rs;
}

// The user's and the workstation's checks on an open connection.
Result checkOn(const std::shared_ptr<fu::ado::Connection>& conn, std::shared_ptr<fu::ado::Recordset>& rs,
               const std::string& userName, const std::string& password, const std::string& workstationName) {
    Result result;
    try {
        // Only the first matching row is read, so two users whose names differ only in case
        // resolve to whichever row the recordset gives first.
        rs = openByName(conn, "Application User List", "User Name", userName);
        if (rs->Eof()) {
            result.verdict = Verdict::UnknownUser;
            return result;
        }
        // A Null password goes to verify as no hash at all, not as empty text, and verify alone
        // decides what that means.
        const fu::db::Variant stored = (*rs)["Password"].Value();
        const std::optional<std::string> hash =
            stored.isNull() ? std::nullopt : std::optional<std::string>(stored.toText());
        if (!fu::sys::PasswordHash::verify(hash, password)) {
            result.verdict = Verdict::WrongPassword;
            return result;
        }
        if (!yes((*rs)["Allow Access"].Value())) {
            result.verdict = Verdict::UserRefused;
            return result;
        }
        // The user is recorded before the workstation is checked, so a WorkstationRefused result
        // still carries it; Accept ignores it then.
        result.user = User{(*rs)["User Name"].Value().toText(), static_cast<long>((*rs)["ID"].Value().toLong()),
                           yes((*rs)["Administrator"].Value())};
        GenericTools::CloseObject(rs);

        rs = openByName(conn, "Application Workstation List", "Workstation Name", workstationName);
        // A missing row refuses the workstation, and so does an Active or Allow Access of No or
        // Null.
        if (rs->Eof() || !yes((*rs)["Active"].Value()) || !yes((*rs)["Allow Access"].Value())) {
            result.verdict = Verdict::WorkstationRefused;
            return result;
        }
        result.workstationId = static_cast<long>((*rs)["ID"].Value().toLong());
        result.verdict = Verdict::LoggedOn;
    } catch (const fu::sys::RuntimeError& e) {
        result.verdict = Verdict::Failed;
        result.error = fu::sys::RuntimeError(e.number(), e.description());
    }
    return result;
}

}  // namespace

void Begin() {
    G::DBUserID = kDefaultAccount;
    G::DBPassword.clear();
    G::SkipDataInitCheck = true;
    G::LoggedIn = false;
}

std::optional<TwoSystemFolders> MoveLegacySystemFolder(const std::string& productCode) {
    if (productCode == Catalog::SystemCode) return std::nullopt;
    std::optional<TwoSystemFolders> both;
    const std::string old = Catalog::read(Catalog::LegacySystemDataPath);
    // Example: legacy "A" with current empty erases the legacy entry, writes "A" as current and
    // returns nothing. With current "B", the legacy entry is erased, "B" is kept and {B, A} is
    // returned. With current equal to "A", the entry is erased and nothing is returned.
    if (!old.empty()) {
        const std::string current = Catalog::read(Catalog::SystemDataPath);
        Catalog::erase(Catalog::LegacySystemDataPath);
        if (current.empty())
            Catalog::write(Catalog::SystemDataPath, old);
        else if (current != old)
            both = TwoSystemFolders{current, old};
    }
    if (!Catalog::read(Catalog::LegacySystemDataPathQj).empty()) Catalog::erase(Catalog::LegacySystemDataPathQj);
    return both;
}

bool LocateData(const std::string& productCode) {
    // Only the exact text "Yes" selects laptop mode; an empty or any other value takes the normal
    // path.
    return Catalog::read(Catalog::Laptop) == "Yes" ? G::SetupLaptopConnections(productCode)
                                                   : G::BuildConnections(productCode);
}

std::string RememberedUserName() { return G::CurrentUserName == "UnknownUser" ? std::string() : G::CurrentUserName; }

std::string StoredWorkstationName() { return Catalog::read(Catalog::WorkstationName); }

bool WorkstationNameFits(const std::string& name) { return fu::sys::characterCount(name) <= kMaxWorkstationName; }

void StoreWorkstationName(const std::string& name) { Catalog::write(Catalog::WorkstationName, name); }

void Prepared(const std::string& workstationName) {
    G::WorkstationName = workstationName;
    // Only an Initialized setting of exactly "No" marks the product; an empty setting is left
    // alone.
    if (Catalog::read(Catalog::Initialized) == "No") KDGlobals::MarkProductInitialized();
    G::SkipDataInitCheck = false;
}

std::string WithoutPassword(const std::string& connect) {
    std::string out;
    std::size_t start = 0;
    // Splits at every ';' and rebuilds with the same separators, so a trailing ';' survives: "Data
    // Source=x;Pwd=abc;" gives "Data Source=x;Pwd=;". A key matches only when the text before '='
    // is exactly PASSWORD or PWD, in any case.
    while (start <= connect.size()) {
        std::size_t end = connect.find(';', start);
        if (end == std::string::npos) end = connect.size();
        std::string part = connect.substr(start, end - start);
        const auto eq = part.find('=');
        if (eq != std::string::npos) {
            const std::string key = fu::sys::upperCase(part.substr(0, eq));
            if (key == "PASSWORD" || key == "PWD") part.erase(eq + 1);
        }
        out += part;
        if (end == connect.size()) break;
        out += ';';
        start = end + 1;
    }
    return out;
}

Result Check(const std::string& userName, const std::string& password, const std::string& workstationName) {
    GenericTools::AdoObjects objects;
    if (!GenericADO::OpenConnection(objects.conn, G::UsersConnect, false)) {
        Result result;
        result.verdict = Verdict::NoConnection;
        return result;
    }
    return checkOn(objects.conn, objects.rs, userName, password, workstationName);
}

void TakeUser(const User& user) {
    G::CurrentUserName = user.name;
    G::CurrentUserID = user.id;
    G::IsAdministrator = user.administrator;
}

void Accept(const Result& result) {
    // Any other verdict leaves every global as it was, so a failed attempt does not clear an
    // earlier user.
    if (result.verdict != Verdict::LoggedOn || !result.user) return;
    TakeUser(*result.user);
    G::CurrentWorkstationID = result.workstationId;
    G::LoggedIn = true;
}

}  // namespace LogOn
