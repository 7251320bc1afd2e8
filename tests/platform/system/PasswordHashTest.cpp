/*
 * Tests the password entries and the upper-casing rule they compare by. makeEntry produces an
 * Argon2id string of '$'-separated fields with a new random salt each time. verify accepts a
 * stored value that may be a hash entry, clear text, empty or null, and ignores letter case in all
 * of them, including non-ASCII letters. isHashEntry decides which stored texts count as hash
 * entries. upperCase is checked on its own, including a letter that becomes two.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/system/PasswordHash.h"
#include "platform/system/TextCase.h"

namespace {

namespace PasswordHash = fu::sys::PasswordHash;

// Splits at every '$' and keeps empty pieces. An entry starting with '$' therefore gives an empty
// first field: marker, version, limits, salt and hash follow as fields 1 to 5.
std::vector<std::string> fields(const std::string& entry) {
    std::vector<std::string> out;
    std::string::size_type start = 0, at;
    while ((at = entry.find('$', start)) != std::string::npos) {
        out.push_back(entry.substr(start, at - start));
        start = at + 1;
    }
    out.push_back(entry.substr(start));
    return out;
}

TEST(PasswordHash, VerifyTable) {
    const std::string fleet = PasswordHash::makeEntry("fleet1");
    const std::string empty = PasswordHash::makeEntry("");
    const std::string accented = PasswordHash::makeEntry("élan");
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        const char* typed;
        bool passes;
    } cases[] = {
        {"hash entry, as typed", fleet, "fleet1", true},
        {"hash entry, another case", fleet, "FLEET1", true},
        {"hash entry, mixed case", fleet, "FlEeT1", true},
        {"hash entry, wrong password", fleet, "fleet2", false},
        {"hash entry, a prefix", fleet, "fleet", false},
        {"hash entry, empty", fleet, "", false},
        {"hash entry of an empty password, empty", empty, "", true},
        {"hash entry of an empty password, text", empty, "x", false},
        {"hash entry, non-ASCII in another case", accented, "ÉLAN", true},
        {"legacy clear, another case", std::string("Secret"), "SECRET", true},
        {"legacy clear, lower case", std::string("Secret"), "secret", true},
        {"legacy clear, wrong", std::string("Secret"), "Secrets", false},
        {"legacy clear, shorter", std::string("Secret"), "Secre", false},
        {"legacy clear of 8 characters", std::string("abcdefgh"), "ABCDEFGH", true},
        {"legacy clear that looks like the marker", std::string("$argon2i"), "$ARGON2I", true},
        {"Null, empty", std::nullopt, "", true},
        {"Null, any text", std::nullopt, "a", false},
        {"empty text stored, empty", std::string(""), "", true},
        {"empty text stored, text", std::string(""), "a", false},
        {"damaged hash entry", std::string("$argon2id$v=19$broken"), "broken", false},
    };
    // A damaged entry fails even when the typed text equals its last part, because it is never
    // compared as clear text. A null stored value matches only empty input.
    for (const auto& c : cases) EXPECT_EQ(PasswordHash::verify(c.stored, c.typed), c.passes) << c.what;
}

TEST(PasswordHash, EntryShape) {
    const std::string a = PasswordHash::makeEntry("Pass99");
    const std::string b = PasswordHash::makeEntry("Pass99");
    EXPECT_TRUE(PasswordHash::isHashEntry(a));
    EXPECT_GT(a.size(), 8u);
    EXPECT_LE(a.size(), PasswordHash::MaxEntryLength);
    EXPECT_EQ(a.rfind("$argon2id$v=19$m=65536,t=2,p=1$", 0), 0u) << "Argon2id with the interactive limits";
    // Neither spelling of the password appears anywhere in the entry.
    EXPECT_EQ(a.find("Pass99"), std::string::npos);
    EXPECT_EQ(a.find("PASS99"), std::string::npos);
    // Marker, version, limits, salt, hash: the salt is the user's own.
    const auto fa = fields(a), fb = fields(b);
    // Six fields: the empty one before the leading '$', then the five named above. Field 4 is the
    // salt and field 5 the hash.
    ASSERT_EQ(fa.size(), 6u);
    ASSERT_EQ(fb.size(), 6u);
    EXPECT_NE(fa[4], fb[4]) << "each entry has a new random salt";
    EXPECT_NE(fa[5], fb[5]);
    EXPECT_TRUE(PasswordHash::verify(a, "pass99"));
    // Both entries accept the lower-case spelling despite their different salts.
    EXPECT_TRUE(PasswordHash::verify(b, "pass99"));
}

TEST(PasswordHash, WhatCountsAsAHashEntry) {
    struct Case {
        const char* stored;
        bool entry;
    } cases[] = {
        {"$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA", true},
        {"$argon2id$", true},  // the marker and longer than 8: a (damaged) entry, never a clear password
        {"$argon2i", false},
        {"password", false},
        {"x$argon2id$v=19", false},
        {"", false},
    };
    // A hash entry needs the marker at the very start and a length over 8. "$argon2i" is 8
    // characters and not the full marker, so it stays clear text.
    for (const auto& c : cases) EXPECT_EQ(PasswordHash::isHashEntry(c.stored), c.entry) << c.stored;
}

TEST(TextCase, UpperCaseIsTheOneRuleForComparisons) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"abc", "ABC"}, {"MixEd 9", "MIXED 9"}, {"", ""}, {"élan", "ÉLAN"}, {"straße", "STRASSE"},
    };
    // "straße" becomes "STRASSE", so upper-casing can make a string longer.
    for (const auto& c : cases) EXPECT_EQ(fu::sys::upperCase(c.in), c.out) << c.in;
    EXPECT_TRUE(fu::sys::equalsIgnoringCase("Ws-Bay 3", "WS-BAY 3"));
    EXPECT_FALSE(fu::sys::equalsIgnoringCase("WS-BAY 3", "WS-BAY 4"));
}

}  // namespace
