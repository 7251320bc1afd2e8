/*
 * Checks that a Session keeps the engine's type rules: text compared without regard to case,
 * declared widths and types, exact currency, dates, booleans and nulls, auto-numbers and narrowing
 * of numbers to their column types. SetUp runs before each test, builds a database from KD.MDB
 * through makeDatabase and opens a Session on it. Refusals are caught through errorOf and checked
 * by their number, so a test fails both when nothing is thrown and when the wrong error is. One
 * test also opens two raw SQLite connections and compares the engine's registered GLOB with
 * SQLite's built-in one on the same inputs.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>

#include "EngineFixture.h"
#include "platform/db/ColumnTypes.h"
#include "platform/db/Sqlite.h"
#include "platform/db/StoredDate.h"

namespace fu::db::test {
namespace {

class TypesTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        path = makeDatabase(dataPath("KD.MDB"));
        // The session is owned through a unique_ptr, so it is destroyed with the fixture after
        // each test.
        s = Session::open(path);
    }
    std::string path;
    std::unique_ptr<Session> s;
};

TEST_F(TypesTest, TextComparesAndSortsWithoutRegardToCase) {
    // Only Description is set, so every other column takes its default.
    for (const char* d : {"banana", "Apple", "cherry"}) s->insertRow("Vehicles", {{"Description", Variant(d)}});
    // Both a bound parameter and a literal in the SQL must match the stored "Apple" and "banana"
    // while differing in case.
    EXPECT_EQ(s->query("SELECT * FROM Vehicles WHERE Description = ?", {Variant("APPLE")}).size(), 1u);
    EXPECT_EQ(s->query("SELECT * FROM Vehicles WHERE Description = 'BANANA'").size(), 1u);
    auto sorted = s->query("SELECT Description FROM Vehicles ORDER BY Description");
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ((*sorted.row(0))[0].toText(), "Apple");
    EXPECT_EQ((*sorted.row(1))[0].toText(), "banana");
    EXPECT_EQ((*sorted.row(2))[0].toText(), "cherry");
}

TEST_F(TypesTest, DeclaredWidthsAndTypesAreEnforcedOnEveryPath) {
    // The row that the update cases target; four characters fit the Code column, and each case
    // below tries five.
    const auto id = s->insertRow("Vehicles", {{"Code", Variant("ABCD")}});
    struct Case {
        const char* what;
        std::function<void()> op;
        long number;
    } cases[] = {
        {"insert too wide",
         [&] {
             s->insertRow("Vehicles", {{"Code", Variant("ABCDE")}});
         },
         3163},
        {"update too wide",
         [&] {
             s->updateRow("Vehicles", id, {{"Code", Variant("ABCDE")}});
         },
         3163},
        {"UPDATE too wide", [&] { s->execute("UPDATE Vehicles SET Code = 'ABCDE'"); }, 3163},
        {"INSERT too wide", [&] { s->execute("INSERT INTO Vehicles (Code) VALUES (?)", {Variant("ABCDE")}); }, 3163},
        {"text into a date",
         [&] {
             s->updateRow("Vehicles", id, {{"Bought", Variant("soon")}});
         },
         3421},
        {"text into an amount",
         [&] {
             s->updateRow("Vehicles", id, {{"Amount", Variant("a lot")}});
         },
         3421},
        {"UPDATE text into an amount", [&] { s->execute("UPDATE Vehicles SET Amount = 'a lot'"); }, 3421},
        {"unknown column",
         [&] {
             s->updateRow("Vehicles", id, {{"Colour", Variant("red")}});
         },
         3265},
    };
    // Each operation must throw the expected number and must not be classed as a lock conflict.
    for (const auto& c : cases) {
        auto e = errorOf(c.op);
        ASSERT_TRUE(e) << c.what;
        EXPECT_EQ(e->number(), c.number) << c.what;
        EXPECT_FALSE(e->isLockConflict()) << c.what;
    }
    // Nothing changed, and the refused values never reached the row.
    EXPECT_EQ((*s->readRow("Vehicles", id))[1].toText(), "ABCD");
    // Only the row from the first insert exists, so neither refused INSERT added a row.
    EXPECT_EQ(s->query("SELECT * FROM Vehicles").size(), 1u);
    // The cast keeps the bit pattern, so 0x80040E21 compares as the negative signed 32-bit value
    // the error table stores for FieldTooSmall.
    EXPECT_EQ(errorInfo(ErrorCode::FieldTooSmall).adoNumber, static_cast<std::int32_t>(0x80040E21u));
}

// The engine's connections answer the date check's GLOB pattern in one read of the
// text and every other pattern as SQLite does: both must agree with SQLite's own GLOB on
// every value, whatever its type.
TEST_F(TypesTest, TheEnginesGlobAnswersAsSqlitesOwn) {
    // plain keeps SQLite's built-in GLOB; engine is given the engine's functions below, so the
    // same statement runs on both.
    sqlite3* plain = openConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3* engine = openConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(plain && engine);
    registerEngineFunctions(engine);
    // Copied into a std::string so the last case can take substr(5) of it.
    const std::string date = kStoredDatePattern;
    using Bind = std::function<void(sqlite3_stmt*, int)>;
    // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, and the explicit length keeps the
    // embedded NUL of the "a NUL after the date" case.
    const auto text = [](std::string t) {
        return Bind([t](sqlite3_stmt* st, int i) {
            sqlite3_bind_text(st, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        });
    };
    // Binders rather than values, so a case can bind text, a blob, an integer or a Null to either
    // side.
    const struct {
        const char* what;
        Bind pattern, value;
    } cases[] = {
        {"a stored date", text(date), text("2026-03-04 17:05:59")},
        {"every digit at its highest", text(date), text("9999-19-39 29:59:59")},
        {"a month out of its class", text(date), text("2026-23-04 17:05:59")},
        {"minutes out of their class", text(date), text("2026-03-04 17:65:59")},
        {"a day of one digit", text(date), text("2026-03-4 17:05:59")},
        {"no time", text(date), text("2026-03-04")},
        {"a character more", text(date), text("2026-03-04 17:05:590")},
        {"a T between", text(date), text("2026-03-04T17:05:59")},
        {"a letter for a digit", text(date), text("2026-03-04 17:05:5O")},
        {"a digit of another script", text(date), text("2026-03-04 17:05:5\xd9\xa3")},
        {"empty text", text(date), text("")},
        {"a NUL after the date", text(date), text(std::string("2026-03-04 17:05:59\0xyz", 23))},
        {"the text as a blob", text(date),
         [](sqlite3_stmt* st, int i) { sqlite3_bind_blob(st, i, "2026-03-04 17:05:59", 19, SQLITE_STATIC); }},
        {"a number", text(date), [](sqlite3_stmt* st, int i) { sqlite3_bind_int64(st, i, 20260304); }},
        {"a Null text", text(date), [](sqlite3_stmt* st, int i) { sqlite3_bind_null(st, i); }},
        {"a Null pattern", [](sqlite3_stmt* st, int i) { sqlite3_bind_null(st, i); }, text("x")},
        {"a star", text("Half*"), text("Half Ton Pickup")},
        {"case matters", text("half*"), text("Half Ton Pickup")},
        {"a class and a question mark", text("[A-C]?1"), text("B71")},
        {"a negated class", text("[^A-C]*"), text("B71")},
        {"a number matched as text", text("2026*"),
         [](sqlite3_stmt* st, int i) { sqlite3_bind_int64(st, i, 20260304); }},
        {"the date pattern less a class", text(date.substr(5)), text("2026-03-04 17:05:59")},
    };
    // X GLOB Y in SQL calls glob(Y, X), so ?1 is the pattern and ?2 the value being matched.
    for (const auto& c : cases) {
        // Index 0 holds the plain connection's answer and index 1 the engine's.
        std::optional<int> answers[2];
        int n = 0;
        for (sqlite3* db : {plain, engine}) {
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ?2 GLOB ?1", -1, &st, nullptr), SQLITE_OK);
            c.pattern(st, 1);
            c.value(st, 2);
            ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << c.what;
            // A NULL result leaves the optional empty, so the Null pattern and Null text cases
            // compare empty with empty.
            if (sqlite3_column_type(st, 0) != SQLITE_NULL) answers[n] = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            ++n;
        }
        // Two optionals are equal when both are empty or both hold the same value.
        EXPECT_EQ(answers[0], answers[1]) << c.what;
    }
    // A pattern longer than SQLite lets a GLOB have is refused as SQLite refuses it.
    for (sqlite3* db : {plain, engine}) {
        // Caps GLOB patterns at 10 bytes; the test counts on kStoredDatePattern being longer, so
        // both connections must refuse it when the statement steps.
        sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 10);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT 'x' GLOB ?1", -1, &st, nullptr), SQLITE_OK);
        sqlite3_bind_text(st, 1, date.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_ERROR);
        EXPECT_STREQ(sqlite3_errmsg(db), "LIKE or GLOB pattern too complex");
        sqlite3_finalize(st);
    }
    // All statements were finalized inside the loops before the connections are closed.
    sqlite3_close_v2(plain);
    sqlite3_close_v2(engine);

    // Through the session: a text that is not a stored date is refused inside a
    // transaction (the versions' check) as it is outside one (the file's).
    const std::string good = "2026-03-04 17:05:59";
    const auto id = s->insertRow("Vehicles", {{"Code", Variant("A1")}});
    // The same refusal is checked outside a transaction and inside one, so both checks are
    // exercised.
    for (const bool inTransaction : {false, true}) {
        if (inTransaction) s->beginTrans();
        auto e = errorOf([&] {
            // One character past a stored date, as in the "a character more" GLOB case, is refused
            // with 3421.
            s->execute("UPDATE Vehicles SET Bought = ? WHERE ID = ?", {Variant("2026-03-04 17:05:590"), Variant(id)});
        });
        ASSERT_TRUE(e) << inTransaction;
        EXPECT_EQ(e->number(), 3421) << inTransaction;
        // A valid date then succeeds on the same row, so the refusal did not leave the session or
        // transaction unusable.
        s->execute("UPDATE Vehicles SET Bought = ? WHERE ID = ?", {Variant(good), Variant(id)});
        if (inTransaction) s->commitTrans();
        // In the transaction round the read follows commitTrans, so it sees the committed value.
        const auto row = s->query("SELECT Bought FROM Vehicles WHERE ID = ?", {Variant(id)}).row(0);
        ASSERT_TRUE(row) << inTransaction;
        EXPECT_EQ((*row)[0].toText(), good);
    }
}

TEST_F(TypesTest, CurrencyIsExactWithFourDecimals) {
    // A scaled value of 1000 at four decimals is 0.1000, and ten of them sum to exactly 1.0000.
    for (int i = 0; i < 10; ++i) s->insertRow("Vehicles", {{"Amount", Variant::currencyFromScaled(1000)}});  // 0.10
    // 0.12345 has five decimals; the checks below expect it stored as the scaled integer 1235,
    // that is 0.1235.
    s->insertRow("Vehicles", {{"Amount", Variant(0.12345)}});
    // The filter keeps the ten 0.10 rows and leaves out the 0.1235 row.
    auto sum = s->query("SELECT Sum(Amount) AS Total FROM Vehicles WHERE Amount < 0.11");
    ASSERT_EQ(sum.size(), 1u);
    EXPECT_EQ((*sum.row(0))[0].toDouble(), 1.0);  // plain floating sums give 0.9999999999999999
    auto rounded = s->query("SELECT Amount FROM Vehicles WHERE Amount > 0.11");
    // The one row above 0.11 is the 0.12345 insert.
    const Variant v = (*rounded.row(0))[0];
    EXPECT_EQ(v.kind(), Variant::Kind::Currency);
    EXPECT_EQ(v.currencyScaled(), 1235);  // 0.12345 kept to four decimals
    EXPECT_EQ(v.toText(), "0.1235");
}

TEST_F(TypesTest, DatesBooleansAndNullsReadBackAsTheyWereStored) {
    const auto when = fu::sys::DateTime::fromParts(2026, 3, 9, 14, 5, 0);
    const auto a =
        s->insertRow("Vehicles", {{"Bought", Variant(when)}, {"Active", Variant(true)}, {"Code", Variant("")}});
    // Row b stores only the date part, with false and a zero Amount, against row a's full
    // date-time, true and an empty Code.
    const auto b = s->insertRow("Vehicles",
                                {{"Bought", Variant(when.date())}, {"Active", Variant(false)}, {"Amount", Variant(0)}});
    // Columns are read by position: 1 Code, 3 Amount, 4 Active, 5 Bought.
    auto ra = *s->readRow("Vehicles", a);
    auto rb = *s->readRow("Vehicles", b);
    EXPECT_EQ(ra[5], Variant(when));
    // A date with no time reads back as midnight in the stored text form.
    EXPECT_EQ(rb[5].toText(), "2026-03-09 00:00:00");
    EXPECT_EQ(ra[4], Variant(true));
    EXPECT_EQ(rb[4], Variant(false));
    // Null, "" and 0 stay three different things.
    EXPECT_EQ(ra[1], Variant(""));
    EXPECT_TRUE(rb[1].isNull());
    EXPECT_TRUE(ra[3].isNull());
    EXPECT_EQ(rb[3], Variant::currencyFromScaled(0));
    // Only row b has a Null Code, and only row a has the empty text.
    EXPECT_EQ(s->query("SELECT * FROM Vehicles WHERE Code IS NULL").size(), 1u);
    EXPECT_EQ(s->query("SELECT * FROM Vehicles WHERE Code = ''").size(), 1u);
    // Text order is date order, and a date equals its stored form.
    EXPECT_EQ(s->query("SELECT * FROM Vehicles WHERE Bought = ?", {Variant(when.date())}).size(), 1u);
    // Only row a, at 14:05, sorts after midnight on the same day.
    EXPECT_EQ(s->query("SELECT * FROM Vehicles WHERE Bought > '2026-03-09 00:00:00'").size(), 1u);
    EXPECT_EQ(s->query("SELECT * FROM Vehicles WHERE Active = 1").size(), 1u);
}

TEST_F(TypesTest, AutoNumbersAreNeverReusedAndKnownBeforeTheRowIsSaved) {
    // A number can be reserved before any row exists; the first one is 1.
    const auto first = s->reserveAutoNumber("Vehicles");
    EXPECT_EQ(first, 1);
    // Inserting with the reserved number keeps it as the row's ID.
    EXPECT_EQ(s->insertRow("Vehicles", {{"ID", Variant(first)}, {"Code", Variant("A")}}), first);
    const auto second = s->insertRow("Vehicles", {{"Code", Variant("B")}});
    EXPECT_EQ(second, 2);
    // The highest row goes, then every row: the numbers still move on.
    s->deleteRow("Vehicles", second);
    // After the highest row (2) is deleted, the next number is 3, not 2 again.
    EXPECT_EQ(s->insertRow("Vehicles", {{"Code", Variant("C")}}), 3);
    s->execute("DELETE FROM Vehicles");
    // Emptying the table does not reset the counter, so 4 follows 3.
    EXPECT_EQ(s->insertRow("Vehicles", {{"Code", Variant("D")}}), 4);
    // A reserved number that is never used is not given out again.
    EXPECT_EQ(s->reserveAutoNumber("Vehicles"), 5);
    // The reserved but unused 5 is skipped, so the insert gets 6.
    EXPECT_EQ(s->insertRow("Vehicles", {{"Code", Variant("E")}}), 6);
    // An explicit value is taken and moves the counter past it.
    EXPECT_EQ(s->insertRow("Vehicles", {{"ID", Variant(100)}, {"Code", Variant("F")}}), 100);
    // execute returns the affected row count; the row itself takes 101, one past the explicit 100.
    EXPECT_EQ(s->execute("INSERT INTO Vehicles (Code) VALUES ('G')"), 1);
    // value_or(-1) turns a missing key into -1, so a failed seek fails the comparison rather than
    // throwing.
    EXPECT_EQ(s->seek("Vehicles", "PrimaryKey", {Variant(101)}).value_or(-1), 101);
    // Another session never gets a number this one reserved.
    auto other = Session::open(path);
    const auto mine = s->reserveAutoNumber("Vehicles");
    // Both sessions draw from one counter, so the other session's reservation comes straight after
    // this one's.
    EXPECT_EQ(other->reserveAutoNumber("Vehicles"), mine + 1);
    const auto cols = s->columns("Vehicles");
    // Column 0 is ID, an auto-increment Long.
    EXPECT_TRUE(cols[0].autoIncrement);
    EXPECT_EQ(cols[0].type, JetType::Long);
}

TEST_F(TypesTest, NumbersAreKeptToTheirDeclaredTypes) {
    TableDef t;
    t.name = "Numbers";
    t.columns = {col("S", JetType::Single), col("I", JetType::Integer), col("B", JetType::Byte),
                 col("L", JetType::Long)};
    s->createTable(t);
    const auto k =
        s->insertRow("Numbers", {{"S", Variant(1.1)}, {"I", Variant(2.5)}, {"B", Variant("7")}, {"L", Variant(true)}});
    const auto r = *s->readRow("Numbers", k);
    EXPECT_EQ(r[0], Variant(1.1));
    // 2.5 lies halfway between 2 and 3, and the even neighbour 2 is kept.
    EXPECT_EQ(r[1], Variant(2));  // rounded half to even
    EXPECT_EQ(r[2], Variant(7));
    // A true boolean stored into a Long becomes -1.
    EXPECT_EQ(r[3], Variant(-1));
    struct Case {
        const char* column;
        Variant value;
    } refused[] = {{"I", Variant(40000)},
                   {"B", Variant(-1)},
                   {"B", Variant(256)},
                   {"L", Variant(3000000000LL)},
                   {"S", Variant("x")}};
    for (const auto& c : refused) {
        // Each refused value is applied by updateRow on the same row and must raise 3421.
        auto e = errorOf([&] { s->updateRow("Numbers", k, {{c.column, c.value}}); });
        ASSERT_TRUE(e) << c.column << " " << c.value.debugText();
        EXPECT_EQ(e->number(), 3421) << c.column << " " << c.value.debugText();
    }
}

TEST_F(TypesTest, VariantConversionsFollowTheEngine) {
    // Rounding is half to even: 2.5 becomes 2 and 3.5 becomes 4.
    EXPECT_EQ(Variant(2.5).toLong(), 2);
    EXPECT_EQ(Variant(3.5).toLong(), 4);
    EXPECT_EQ(Variant("12").toLong(), 12);
    // True converts to -1, as the Long column does above.
    EXPECT_EQ(Variant(true).toLong(), -1);
    // -1.23456 at four decimals, with -1.23456 × 10000 = -12345.6, rounds to -1.2346.
    EXPECT_EQ(Variant::currencyFromDouble(-1.23456).toText(), "-1.2346");
    // Null equals neither 0 nor the empty text.
    EXPECT_FALSE(Variant() == Variant(0));
    EXPECT_FALSE(Variant("") == Variant());
    // Converting non-numeric text to a number throws the same 3421 as storing it.
    auto e = errorOf([] { Variant("abc").toDouble(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 3421);
    EXPECT_EQ(adoType(JetType::Text), 202);
    EXPECT_EQ(adoType(JetType::Memo), 203);
    EXPECT_EQ(adoType(JetType::Date), 7);
    EXPECT_EQ(adoType(JetType::Boolean), 11);
    EXPECT_EQ(fromAdoType(6), JetType::Currency);
    // The "counter" type name gives an auto-increment column, while "INTEGER16" gives Integer.
    EXPECT_EQ(parseJetTypeName("counter")->autoIncrement, true);
    EXPECT_EQ(parseJetTypeName("INTEGER16")->type, JetType::Integer);
}

}  // namespace
}  // namespace fu::db::test
