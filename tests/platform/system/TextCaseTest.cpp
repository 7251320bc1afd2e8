#include <gtest/gtest.h>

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
