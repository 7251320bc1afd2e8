// Hostile statements and values against one session: each is refused with the error
// the program can report, nothing crashes, and the session goes on working.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "EngineFixture.h"

namespace fu::db::test {
namespace {

// What a refused operation raised: a runtime error of the translator or the engine.
struct Refusal {
    long number;
    std::string description;
    bool lockConflict;
};
template <class F>
std::optional<Refusal> refusalOf(F&& f) {
    try {
        f();
    } catch (const fu::sys::RuntimeError& e) {
        const auto* engine = dynamic_cast<const EngineError*>(&e);
        return Refusal{e.number(), e.description(), engine && engine->isLockConflict()};
    }
    return std::nullopt;
}

class HostileInputTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        fu::test::FuTest::SetUp();
        s = Session::open(makeDatabase(dataPath("KD.MDB"), 1));
    }
    // The one value a statement over the one row gives, read as the program reads it.
    Variant valueOf(const std::string& expression) {
        auto c = s->query("SELECT " + expression + " AS X FROM Vehicles WHERE ID = 1");
        const auto r = c.row(0);
        return r ? (*r)[0] : Variant();
    }
    std::unique_ptr<Session> s;
};

TEST_F(HostileInputTest, EachHostileStatementGetsItsErrorAndTheSessionGoesOn) {
    struct Case {
        const char* expression;
        long number;
        const char* description;
    } cases[] = {
        // Arguments missing or extra: refused when the statement is read.
        {"Format(*)", 3075, "Wrong number of arguments used with function in query expression 'Format(*)'."},
        {"Round(*)", 3075, "Wrong number of arguments used with function in query expression 'Round(*)'."},
        {"Weekday(*)", 3075, "Wrong number of arguments used with function in query expression 'Weekday(*)'."},
        {"Format()", 3075, "Wrong number of arguments used with function in query expression 'Format()'."},
        {"Format([Code], 'x', 1)", 3075,
         "Wrong number of arguments used with function in query expression 'Format([Code], 'x', 1)'."},
        {"Left([Code])", 3075, "Wrong number of arguments used with function in query expression 'Left([Code])'."},
        // Literals of the wrong kind: refused when the statement is read.
        {"CLng('abc')", 3464, "Data type mismatch in criteria expression."},
        {"Year('no date')", 3464, "Data type mismatch in criteria expression."},
        {"Space('0x1A')", 3464, "Data type mismatch in criteria expression."},
        // Conversions beyond their type's range.
        {"CLng(1E300)", 6, "Overflow"},
        {"CLng(-2147483649)", 6, "Overflow"},
        {"CInt(40000)", 6, "Overflow"},
        {"CCur(1E15)", 6, "Overflow"},
        {"Left('abc', 1E300)", 6, "Overflow"},
        {"Round(1.5, 1E300)", 6, "Overflow"},
        {"DateSerial(1E10, 1, 1)", 6, "Overflow"},
        {"Val('&HFFFFFFFFFFFFFFFFFFFF')", 6, "Overflow"},
        {"Val('&O7777777777777777777777777')", 6, "Overflow"},
        // Arguments the runtime calls invalid.
        {"Replace('abc', 'b', 'x', 0)", 5, "Invalid procedure call or argument."},
        {"Replace('abc', 'b', 'x', 1, -2)", 5, "Invalid procedure call or argument."},
        {"Space(-1)", 5, "Invalid procedure call or argument."},
        {"DateAdd('d', 1E300, #1/1/2026#)", 5, "Invalid procedure call or argument."},
        {"Weekday(#1/1/2026#, 9)", 5, "Invalid procedure call or argument."},
        // Texts longer than the engine keeps.
        {"Space(2000000000)", 14, "Out of string space"},
        {"String(2000000000, 'x')", 14, "Out of string space"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const auto e = refusalOf([&] { valueOf(c.expression); });
        ASSERT_TRUE(e) << "no error";
        EXPECT_EQ(e->number, c.number);
        EXPECT_EQ(e->description, c.description);
        EXPECT_FALSE(e->lockConflict);
        // The session goes on.
        EXPECT_EQ(valueOf("[Code]").toText(), "C1");
    }
}

TEST_F(HostileInputTest, ValuesAtTheEdgesOfTheirRangesStillConvert) {
    struct Case {
        const char* expression;
        const char* text;
    } cases[] = {
        {"CLng(2147483647)", "2147483647"},
        {"CLng(1000000001)", "1000000001"},  // a large whole number is no half to round
        {"CLng(2.5) & CLng(3.5) & Round(2.345, 2)", "242.34"},
        {"CLng(-2147483648.4)", "-2147483648"},
        {"CInt(-32768)", "-32768"},
        {"CCur(922337203685477)", "922337203685477"},
        {"Replace('a-b-c', '-', '+', 1, -1)", "a+b+c"},
        {"Replace('a-b-c', '-', '+', 1, 1)", "a+b-c"},
        {"Replace('a-b-c', '-', '+', 3)", "b+c"},
        {"Space(0) & '|'", "|"},
        {"Val('&H7FFFFFFF') & '|' & Val('&o17') & '|' & Val('&HFFFFFFFFFFFFFFFF')",
         "2147483647|15|1.8446744073709552e+19"},
        {"Len(String(1000, 'x'))", "1000"},
        {"Weekday(#1/4/2026#, 0)", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(valueOf(c.expression).toText(), c.text);
    }
}

TEST_F(HostileInputTest, AnIntegerBeyondTheCurrencyRangeIsAnOverflowNotAWrappedAmount) {
    for (const Variant& v : {Variant(static_cast<long long>(1000000000000000LL)), Variant(-1e15), Variant("1E15")}) {
        SCOPED_TRACE(v.debugText());
        const auto e = errorOf([&] { s->updateRow("Vehicles", 1, {{"Amount", v}}); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number(), 6);
        EXPECT_EQ(e->description(), "Overflow");
    }
    // The largest amount the type holds is kept exactly; the row kept its amount meanwhile.
    s->updateRow("Vehicles", 1, {{"Amount", Variant(static_cast<long long>(922337203685477LL))}});
    EXPECT_EQ((*s->readRow("Vehicles", 1))[3].currencyScaled(), 9223372036854770000LL);
}

TEST_F(HostileInputTest, TheTimeOutEndsALongRunningFunctionToo) {
    s->setCommandTimeout(1);
    // One row, one call: a Like over three million characters whose pattern fails at
    // its very end, some six billion comparisons. Between two steps of the statement
    // the time-out never gets a say.
    const std::string slow =
        "SELECT ID FROM Vehicles WHERE String(3000000, 'a') LIKE '*' & String(2000, 'a') & 'b' AND ID = 1";
    const auto started = std::chrono::steady_clock::now();
    const auto e = errorOf([&] { s->query(slow); });
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), ErrorCode::Timeout);
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(valueOf("[Code]").toText(), "C1");
}

// Values the file cannot keep as given are refused, never changed on the way: a text
// holding NUL (SQLite's width check would count it only up to the NUL, and let a
// text past the column's width in) and a number that is NaN (SQLite keeps it as Null)
// or an infinity.
TEST_F(HostileInputTest, ATextHoldingNulAndNaNOrInfinityAreRefusedNotChanged) {
    TableDef t;
    t.name = "Readings";
    t.columns = {col("ID", JetType::Long, 0, true), col("Mileage", JetType::Double), col("Fuel", JetType::Single)};
    s->createTable(t);
    const long long reading = s->insertRow("Readings", {{"Mileage", Variant(12.5)}, {"Fuel", Variant(1.5)}});
    const std::string nul("C\0LONGER THAN FOUR", 18);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"text update",
         [&] {
             s->updateRow("Vehicles", 1, {{"Code", Variant(nul)}});
         }},
        {"text insert",
         [&] {
             s->insertRow("Vehicles", {{"Description", Variant(nul)}});
         }},
        {"text parameter", [&] { s->execute("UPDATE Vehicles SET Code = ? WHERE ID = 1", {Variant(nul)}); }},
        {"NaN update",
         [&] {
             s->updateRow("Readings", reading, {{"Mileage", Variant(nan)}});
         }},
        {"infinity insert",
         [&] {
             s->insertRow("Readings", {{"Mileage", Variant(inf)}});
         }},
        {"minus infinity into a Single",
         [&] {
             s->updateRow("Readings", reading, {{"Fuel", Variant(-inf)}});
         }},
        {"NaN parameter", [&] { s->execute("UPDATE Readings SET Mileage = ?", {Variant(nan)}); }},
        {"infinity parameter", [&] { s->query("SELECT * FROM Readings WHERE Mileage < ?", {Variant(inf)}); }},
    };
    for (const bool inTransaction : {false, true}) {
        if (inTransaction) s->beginTrans();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (inTransaction ? " in a transaction" : ""));
            const auto e = refusalOf(c.write);
            ASSERT_TRUE(e) << "taken";
            EXPECT_EQ(e->number, 3421);
            EXPECT_EQ(e->description, "Data type conversion error.");
            EXPECT_FALSE(e->lockConflict);
        }
        if (inTransaction) s->commitTrans();
        EXPECT_EQ(valueOf("[Code]").toText(), "C1");
        EXPECT_EQ(s->query("SELECT * FROM Vehicles").size(), 1u);
        EXPECT_EQ((*s->readRow("Readings", reading))[1].toDouble(), 12.5);
        EXPECT_EQ((*s->readRow("Readings", reading))[2].toDouble(), 1.5);
    }
    // A text without NUL, and the largest finite numbers, still go in whole.
    s->updateRow("Readings", reading, {{"Mileage", Variant(std::numeric_limits<double>::max())}});
    EXPECT_EQ((*s->readRow("Readings", reading))[1].toDouble(), std::numeric_limits<double>::max());
    s->updateRow("Vehicles", 1, {{"Description", Variant("tab\tand line\nend")}});
    EXPECT_EQ(valueOf("[Description]").toText(), "tab\tand line\nend");
}

}  // namespace
}  // namespace fu::db::test
