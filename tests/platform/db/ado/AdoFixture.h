/*
 * Shared helpers for the ADO tests: adoErrorOf runs a callable and returns the AdoError it throws,
 * or nullopt when it returns normally; hr turns an unsigned code into the signed 32-bit number
 * errors report; AdoTest builds a three-row database for each test and opens connections and
 * recordsets on it with fixed timeouts and defaults.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "EngineFixture.h"
#include "TestEnvironment.h"
#include "platform/db/ado/Connection.h"
#include "platform/db/ado/Recordset.h"
#include "platform/db/dao/DBEngine.h"
#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/db/dao/Workspace.h"
#include "platform/system/ComputerName.h"

namespace fu::ado::test {

template <class F>
std::optional<AdoError> adoErrorOf(F&& f) {
    // Only AdoError is caught; any other exception passes on to the test.
    try {
        f();
    } catch (const AdoError& e) {
        return e;
    }
    return std::nullopt;
}

// For example, 0x80004005u becomes a negative int32 with the same bits.
inline std::int32_t hr(std::uint32_t v) { return static_cast<std::int32_t>(v); }

class AdoTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        path = fu::db::test::makeDatabase(dataPath("KD.MDB"), 3);
    }
    std::string connect(const std::string& file) const {
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";User ID=Admin;Password=;";
    }
    // The default mode lets several connections from one test share the file.
    std::shared_ptr<Connection> open(const std::string& mode = "Share Deny None") {
        auto c = std::make_shared<Connection>();
        c->setCommandTimeout(15);
        c->setConnectionTimeout(2);
        c->Open(connect(path) + "Mode=" + mode + ";");
        return c;
    }
    // Defaults are a server-side keyset cursor with pessimistic locking; callers pass other shapes
    // explicitly.
    std::shared_ptr<Recordset> query(const std::shared_ptr<Connection>& c, const std::string& sql,
                                     int cursorType = adOpenKeyset, int lockType = adLockPessimistic,
                                     int location = adUseServer) {
        auto rs = std::make_shared<Recordset>();
        rs->setCursorLocation(location);
        rs->Open(sql, c, cursorType, lockType);
        return rs;
    }
    std::string path;
};

}  // namespace fu::ado::test
