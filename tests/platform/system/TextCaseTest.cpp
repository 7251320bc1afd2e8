#include <gtest/gtest.h>

#include <QString>

#include <set>
#include <string>

#include "platform/system/TextCase.h"
#include "platform/system/TextTrim.h"

namespace {

TEST(TextCase, AsciiFoldLeavesEveryOtherByteAlone) {
    EXPECT_EQ(fu::sys::lowerAscii("Vehicles [Asset ID] ÄÖ"), "vehicles [asset id] ÄÖ");
    EXPECT_EQ(fu::sys::upperAscii("select * from äbc_9"), "SELECT * FROM äBC_9");
    EXPECT_EQ(fu::sys::lowerAscii('Q'), 'q');
    EXPECT_EQ(fu::sys::upperAscii('@'), '@');
    const struct {
        const char* a;
        const char* b;
        int order;  // of a against b, without regard to case
    } cases[] = {
        {"PrimaryKey", "primarykey", 0},
        {"Asset ID", "ASSET ID", 0},
        {"", "", 0},
        {"a", "B", -1},
        {"b", "A", 1},
        {"abc", "ABCD", -1},
        {"Ä", "ä", -1},
        {"Z", "[", 1},
    };
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(fu::sys::compareIgnoringAsciiCase(c.a, c.b)), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(fu::sys::equalsIgnoringAsciiCase(c.a, c.b), c.order == 0) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(fu::sys::startsWithIgnoringAsciiCase("SELECT * FROM T", "select "));
    EXPECT_FALSE(fu::sys::startsWithIgnoringAsciiCase("SEL", "select"));
    EXPECT_TRUE(fu::sys::endsWithIgnoringAsciiCase("scan.JPEG", ".jpeg"));
    EXPECT_FALSE(fu::sys::endsWithIgnoringAsciiCase("scan.jpg", ".jpeg"));
}

TEST(TextCase, FoldedVariantsNameEveryTextEqualWithoutRegardToCase) {
    using fu::sys::foldedVariants;
    const auto set = [](const std::optional<std::vector<std::string>>& v) {
        return v ? std::set<std::string>(v->begin(), v->end()) : std::set<std::string>{"(none)"};
    };
    // ASCII letters but k and s: the text alone (NOCASE finds their other case).
    EXPECT_EQ(set(foldedVariants("PW-201", 64)), (std::set<std::string>{"PW-201"}));
    EXPECT_EQ(set(foldedVariants("", 64)), (std::set<std::string>{""}));
    // K and S have a sign each that folds to them; other letters their other case.
    EXPECT_EQ(set(foldedVariants("PK-1", 64)), (std::set<std::string>{"PK-1", "P\u212A-1"}));
    EXPECT_EQ(set(foldedVariants("bus", 64)), (std::set<std::string>{"bus", "bu\u017F"}));
    EXPECT_EQ(set(foldedVariants("\u00C9cole", 64)), (std::set<std::string>{"\u00C9cole", "\u00E9cole"}));
    EXPECT_EQ(set(foldedVariants("\u03C3", 64)), (std::set<std::string>{"\u03C3", "\u03A3", "\u03C2"}));
    // More than the limit, or a text that is not UTF-8: none.
    EXPECT_EQ(set(foldedVariants("kkkkkkk", 64)), (std::set<std::string>{"(none)"}));
    EXPECT_EQ(set(foldedVariants("a\xFF", 64)), (std::set<std::string>{"(none)"}));
    // Every variant compares equal to the text as QString does, and every character
    // that so compares with a character of the text is named, up to ASCII case.
    for (const char* text : {"PK-1", "\u00C9cole", "\u03C3s", "Stra\u00DFe"}) {
        const QString q = QString::fromUtf8(text);
        const auto variants = foldedVariants(text, 64);
        ASSERT_TRUE(variants) << text;
        for (const auto& v : *variants)
            EXPECT_EQ(QString::fromStdString(v).compare(q, Qt::CaseInsensitive), 0) << text << " / " << v;
        for (qsizetype i = 0; i < q.size(); ++i)
            for (char16_t c = 1; c < 0xD800; ++c) {
                const QString one(QChar{c});
                if (one.compare(q.mid(i, 1), Qt::CaseInsensitive) != 0) continue;
                // Named as it is, or (an ASCII letter) in its other case, which NOCASE finds.
                bool named = false;
                for (const auto& v : *variants) {
                    const QChar at = QString::fromStdString(v).at(i);
                    named = named || at == one.at(0) ||
                            (c < 128 && at.unicode() < 128 &&
                             fu::sys::lowerAscii(static_cast<char>(c)) ==
                                 fu::sys::lowerAscii(static_cast<char>(at.unicode())));
                }
                EXPECT_TRUE(named) << text << ": U+" << std::hex << static_cast<unsigned>(c);
            }
    }
}

TEST(TextTrim, BlanksTabsAndLineEndsAtEitherEnd) {
    const struct {
        const char* text;
        const char* both;
        const char* left;
        const char* right;
    } cases[] = {
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\t\r\nx\r\n", "x", "x\r\n", "\t\r\nx"},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"x", "x", "x", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fu::sys::trim(c.text), c.both) << '"' << c.text << '"';
        EXPECT_EQ(fu::sys::trimLeft(c.text), c.left) << '"' << c.text << '"';
        EXPECT_EQ(fu::sys::trimRight(c.text), c.right) << '"' << c.text << '"';
        EXPECT_EQ(fu::sys::trimmedView(c.text), c.both) << '"' << c.text << '"';
    }
    // A caller may name its own characters: SQL text loses its trailing semicolons.
    EXPECT_EQ(fu::sys::trimRight("SELECT 1 ; ;", " ;"), "SELECT 1");
    EXPECT_EQ(fu::sys::trim("\t x \t", " "), "\t x \t");
}

}  // namespace
