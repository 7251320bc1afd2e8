// The dialect's double-quoted strings reach SQLite as single-quoted literals, since the
// engine's connections read a double-quoted word only as a name.
#include <gtest/gtest.h>

#include "SqlTestDb.h"
#include "platform/db/sql/JetSql.h"

namespace {

using fu::db::sql::translate;
using fu::test::sql::fakeColumns;
using fu::test::sql::SqlTestDb;

TEST(JetDoubleQuotedStrings, BecomeSingleQuotedLiteralsAndNamesStayNames) {
    const struct {
        const char* jet;
        const char* literal;  // what the value becomes in the SQL
    } cases[] = {
        {"SELECT * FROM [Vehicles] WHERE [Asset ID] = \"VAN-2\"", "'VAN-2'"},
        {"SELECT * FROM [Vehicles] WHERE [Asset ID] = \"it's\"", "'it''s'"},
        {"SELECT * FROM [Vehicles] WHERE [Asset ID] = \"say \"\"hi\"\"\"", "'say \"hi\"'"},
        {"SELECT * FROM [Vehicles] WHERE [Asset ID] LIKE \"V*\"", "'V*'"},
        {"UPDATE [Vehicles] SET [Description] = \"\" WHERE [ID] = 1", "''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        const std::string sql = translate(c.jet, fakeColumns()).sql;
        EXPECT_NE(sql.find(c.literal), std::string::npos) << sql;
        // The bracketed names are the only double-quoted words left.
        EXPECT_EQ(sql.find("\"VAN-2\""), std::string::npos) << sql;
        EXPECT_EQ(sql.find("\"V*\""), std::string::npos) << sql;
    }
}

TEST(JetDoubleQuotedStrings, AMisspeltBracketedNameFailsInsteadOfMatchingItsOwnName) {
    SqlTestDb db;
    db.exec("INSERT INTO \"Vehicles\" (\"ID\", \"Asset ID\") VALUES (1, 'Cdoe')");
    const std::string sql = translate("SELECT [ID] FROM [Vehicles] WHERE [Cdoe] = 'Cdoe'", fakeColumns()).sql;
    sqlite3_stmt* st = nullptr;
    EXPECT_NE(sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    sqlite3_finalize(st);
}

}  // namespace
