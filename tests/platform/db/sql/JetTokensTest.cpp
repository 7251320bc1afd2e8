// The tokenizer, the date-literal reader and the pattern matcher on their own, and
// the translator's cost on long statements.
#include <gtest/gtest.h>

#include "SqlTestDb.h"
#include "platform/db/sql/JetFunctionsImpl.h"
#include "platform/db/sql/JetSql.h"
#include "platform/db/sql/JetTokens.h"
#include "platform/system/RuntimeError.h"

namespace {

using fu::db::sql::TokenType;

// Seventeen tokens: DELETE, *, FROM, the bracketed name, WHERE, x, =, the string, AND, d, =, the
// date, AND, p, <>, ? and ;.
TEST(JetTokens, LiteralsAndNamesAreSingleTokens) {
    const auto t =
        fu::db::sql::tokenize("DELETE * FROM [A.B/C] WHERE x='it''s [y] #1/2/2026#' AND d=#1/2/2026# AND p<>?;");
    ASSERT_EQ(t.size(), 17u);
    EXPECT_EQ(t[0].type, TokenType::Word);
    EXPECT_EQ(t[1].text, "*");
    EXPECT_EQ(t[3].type, TokenType::Name);
    EXPECT_EQ(t[3].text, "A.B/C");
    EXPECT_EQ(t[7].type, TokenType::String);
    // Inside a string a doubled quote stands for one quote, and brackets and # signs stay plain
    // text rather than starting a name or a date.
    EXPECT_EQ(t[7].text, "it's [y] #1/2/2026#");
    EXPECT_EQ(t[11].type, TokenType::Date);
    // A date token's text is the literal rewritten as yyyy-mm-dd hh:mm:ss, month first, so
    // 1/2/2026 is the second of January.
    EXPECT_EQ(t[11].text, "2026-01-02 00:00:00");
    EXPECT_EQ(t[14].text, "<>");
    EXPECT_EQ(t[15].type, TokenType::Param);
    EXPECT_EQ(t[16].text, ";");
    // begin is the offset in the statement: "DELETE * FROM [A.B/C] " fills 0 to 21, so WHERE
    // starts at 22; = follows x with no space.
    EXPECT_EQ(t[4].begin, 22u);
    EXPECT_TRUE(t[4].spaceBefore);
    EXPECT_FALSE(t[6].spaceBefore);
}

TEST(JetTokens, DateLiteralForms) {
    using fu::db::sql::parseJetDateLiteral;
    EXPECT_EQ(parseJetDateLiteral("1/2/2026"), "2026-01-02 00:00:00");
    EXPECT_EQ(parseJetDateLiteral("01-02-2026"), "2026-01-02 00:00:00");
    EXPECT_EQ(parseJetDateLiteral("2026/1/2"), "2026-01-02 00:00:00");
    // A two-digit year of 99 lands in 1999.
    EXPECT_EQ(parseJetDateLiteral("1/2/99"), "1999-01-02 00:00:00");
    EXPECT_EQ(parseJetDateLiteral("12/31/2025 11:59:59 PM"), "2025-12-31 23:59:59");
    EXPECT_EQ(parseJetDateLiteral("12/31/2025 12:30 pm"), "2025-12-31 12:30:00");
    // A time alone takes the date 1899-12-30, and 3 PM becomes 15:00.
    EXPECT_EQ(parseJetDateLiteral("3 PM"), "1899-12-30 15:00:00");
    // Refused: a date without a year, an hour past 12 with PM, trailing text and a five-digit
    // year.
    EXPECT_EQ(parseJetDateLiteral("1/2"), std::nullopt);
    EXPECT_EQ(parseJetDateLiteral("13:00 PM"), std::nullopt);
    EXPECT_EQ(parseJetDateLiteral("2026-01-02x"), std::nullopt);
    EXPECT_EQ(parseJetDateLiteral("1/2/20266"), std::nullopt);
}

TEST(JetTokens, LikePatterns) {
    using fu::db::sql::impl::jetLike;
    // Matching ignores case; * is any run, ? one character, # one digit, and brackets hold a set,
    // a range or, after !, its complement.
    EXPECT_TRUE(jetLike("abc", "ABC"));
    EXPECT_TRUE(jetLike("abc", "a*"));
    EXPECT_TRUE(jetLike("abc", "*"));
    EXPECT_TRUE(jetLike("", "*"));
    EXPECT_FALSE(jetLike("", "?"));
    EXPECT_TRUE(jetLike("a*c", "a[*]c"));
    EXPECT_FALSE(jetLike("abc", "a[*]c"));
    EXPECT_TRUE(jetLike("a?c", "a[?]c"));
    EXPECT_TRUE(jetLike("a#c", "a[#]c"));
    EXPECT_TRUE(jetLike("a5c", "a#c"));
    EXPECT_FALSE(jetLike("abc", "a#c"));
    EXPECT_TRUE(jetLike("b", "[a-c]"));
    EXPECT_TRUE(jetLike("B", "[a-c]"));
    EXPECT_FALSE(jetLike("d", "[a-c]"));
    EXPECT_TRUE(jetLike("d", "[!a-c]"));
    EXPECT_TRUE(jetLike("a-", "a[-]"));
    EXPECT_TRUE(jetLike("mississippi", "*sip*"));
    EXPECT_TRUE(jetLike("mississippi", "m*ss*pi"));
    EXPECT_FALSE(jetLike("mississippi", "m*ss*px"));
    // % is an ordinary character here.
    EXPECT_TRUE(jetLike("100%", "100%"));
    EXPECT_FALSE(jetLike("100x", "100%"));
    // Case folding reaches beyond ASCII, so Ä matches ä.
    EXPECT_TRUE(jetLike("Ärger", "ä*"));
    // A bracket left open matches nothing.
    EXPECT_FALSE(jetLike("abc", "[abc"));
}

// Format's cases run through the SQL function and the window kit together
// (tests/platform/forms/FormatAgreementTest.cpp); here the text Jet makes of a number.
TEST(JetTokens, NumberText) {
    // The shortest text that reads back as the same double, so 0.1 + 0.2 shows seventeen digits
    // and whole numbers show no point.
    EXPECT_EQ(fu::db::sql::impl::numberText(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(fu::db::sql::impl::numberText(2.5), "2.5");
    EXPECT_EQ(fu::db::sql::impl::numberText(-3), "-3");
}

// Deep nesting is refused with the engine's own error instead of exhausting the
// stack; ordinary nesting still runs.
TEST(JetTokens, DeepNestingIsRefused) {
    std::string deep = "SELECT * FROM [Vehicles] WHERE ";
    for (int i = 0; i < 300; ++i) deep += "(";
    deep += "[ID] = 1";
    for (int i = 0; i < 300; ++i) deep += ")";
    try {
        // 300 nested parentheses must throw during translation, before any SQL runs.
        fu::db::sql::translate(deep, fu::test::sql::fakeColumns());
        ADD_FAILURE() << "no error";
    } catch (const fu::sys::RuntimeError& e) {
        EXPECT_EQ(e.number(), 3360);
    }
    std::string nested = "SELECT * FROM [Vehicles] WHERE ";
    for (int i = 0; i < 40; ++i) nested += "(";
    nested += "[ID] = 1";
    for (int i = 0; i < 40; ++i) nested += ")";
    fu::test::sql::SqlTestDb db;
    // 40 levels translate and run; the table is empty, so no rows come back.
    EXPECT_TRUE(db.run(nested).empty());
}

}  // namespace
