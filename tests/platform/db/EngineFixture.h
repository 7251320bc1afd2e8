#pragma once

#include <memory>
#include <string>

#include "TestEnvironment.h"
#include "platform/db/Engine.h"
#include "platform/db/Errors.h"
#include "platform/db/Session.h"

namespace fu::db::test {

inline ColumnDef col(const std::string& name, JetType type, int size = 0, bool autoIncrement = false) {
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.size = size;
    c.autoIncrement = autoIncrement;
    return c;
}

// A database with one table as the program's tables are made: an AutoNumber key
// with a "PrimaryKey" index, text of a declared width, an amount, a flag and a date.
inline void createVehicles(Session& s, const std::string& table = "Vehicles") {
    TableDef t;
    t.name = table;
    t.columns = {
        col("ID", JetType::Long, 0, true), col("Code", JetType::Text, 4),   col("Description", JetType::Text, 30),
        col("Amount", JetType::Currency),  col("Active", JetType::Boolean), col("Bought", JetType::Date),
    };
    IndexDef pk;
    pk.name = "PrimaryKey";
    pk.primary = true;
    pk.fields = {IndexField{"ID"}};
    t.indexes = {pk};
    s.createTable(t);
}

inline std::string makeDatabase(const std::string& path, int rows = 0) {
    createDatabase(path);
    auto s = Session::open(path);
    createVehicles(*s);
    for (int i = 1; i <= rows; ++i) {
        s->insertRow("Vehicles", {{"Code", Variant("C" + std::to_string(i))},
                                  {"Description", Variant("Vehicle " + std::to_string(i))}});
    }
    return path;
}

// The error an operation raises, or nothing.
template <class F>
std::optional<EngineError> errorOf(F&& f) {
    try {
        f();
    } catch (const EngineError& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace fu::db::test
