/*
 * Opens the program's ADO connections and reads the provider's native error code from a
 * connection. OpenConnection loops: each pass builds the open string from ConnectString and opens
 * it. On failure it takes the native code, or the runtime error's number when the provider gave
 * none. It stays silent for the codes its callers handle and reports the rest. Only the first code
 * of the silent list leads to the data-location window and another pass.
 */
#include "platform/db/ado/Ado.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "shared/GenericADO.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"

namespace GenericADO {
namespace {

using namespace fu::forms;

constexpr std::int32_t code(std::uint32_t hex) { return static_cast<std::int32_t>(hex); }

// Failures the callers deal with themselves: no message.
bool silentOpenFailure(long c) {
    return c == code(0xE022F8EDu) || c == code(0xDFFEFC00u) || c == code(0xFC02FC02u) || c == code(0x80040E21u) ||
           c == code(0xDF91F11Eu);
}

}  // namespace

long GetAdoNativeError(fu::ado::Connection& Conn) {
    auto& errors = Conn.Errors();
    long native = 0;
    // Each error overwrites native, so with several errors the last one's code is returned;
    // clearing the collection keeps the next call from reading this failure again.
    for (const auto& e : errors) native = e.NativeError;
    errors.Clear();
    return native;
}

bool DataSourceFileName(const std::string& connectString, std::string& fileName) {
    const std::string key = ";Data Source=";
    const auto at = connectString.find(key);
    if (at == std::string::npos) return false;
    std::string rest = connectString.substr(at + key.size());
    if (const auto semi = rest.find(';'); semi != std::string::npos) rest.erase(semi);
    // Example: "Provider=P;Data Source=C:\data\app.mdb;Mode=X" is cut to "C:\data\app.mdb", then
    // each pass drops everything up to the first remaining separator, leaving "app.mdb"; a string
    // that begins with "Data Source=" has no leading ";" and gives false.
    for (;;) {
        const auto sep = rest.find_first_of("\\/");
        if (sep == std::string::npos) break;
        rest.erase(0, sep + 1);
    }
    fileName = rest;
    return true;
}

bool OpenConnection(std::shared_ptr<fu::ado::Connection>& Conn, std::string& ConnectString, bool Exclusive) {
    if (!Conn) Conn = std::make_shared<fu::ado::Connection>();
    setScreenPointer(PointerHourglass);
    bool ok = true;
    long native = 0;
    for (;;) {
        // Reset on each pass so a success after the data-location window is not returned with the
        // earlier failure's flag or code.
        ok = true;
        native = 0;
        try {
            std::string s = ConnectString;
            if (s.empty() || s.back() != ';') s += ";";
            if (TollbrakenGlobals::IsAccessDB) s += Exclusive ? "Mode=Share Exclusive;" : "Mode=Share Deny None;";
            Conn->setCommandTimeout(15);
            Conn->setConnectionTimeout(2);
            Conn->Open(s, "", "");
        } catch (const fu::sys::RuntimeError& e) {
            ok = false;
            native = GetAdoNativeError(*Conn);
            if (native == 0) native = e.number();
            if (!silentOpenFailure(native)) {
                MsgBox("Unknown error #" + std::to_string(native) + " trying to open connection.\n\n" +
                           e.description() + "\n\nContact your System Administrator if this continues.",
                       MbCritical);
            }
        }
        if (ok || native != code(0xE022F8EDu)) break;
        std::string fileName;
        if (!DataSourceFileName(ConnectString, fileName)) break;
        setScreenPointer(PointerHourglass);
        const bool located = SharedHooks::LocateDataFile(fileName);
        setScreenPointer(PointerDefault);
        // Cancelled: the data must be set up first; the open gives up.
        if (!located) break;
    }
    setScreenPointer(PointerDefault);
    return ok;
}

}  // namespace GenericADO
