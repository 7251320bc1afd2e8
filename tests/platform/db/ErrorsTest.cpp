/*
 * Checks the error table that maps each ErrorCode to its DAO number, ADO numbers and description.
 * Each code must appear once, errorInfo must return the same entry, and every description must be
 * non-empty. Refusals of a row's values must carry none of the numbers a wait loop treats as a
 * lock, and their ADO natives must differ. describe must fill its arguments into their places in
 * the text.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/db/Errors.h"

namespace fu::db {
namespace {

TEST(ErrorsTest, EveryErrorHasOneEntryAndConstraintRefusalsNeverCarryALockCode) {
    std::set<ErrorCode> seen;
    for (const auto& e : errorTable()) {
        // insert().second is false for a code seen before, and the streamed daoNumber names the
        // repeated entry.
        EXPECT_TRUE(seen.insert(e.code).second) << e.daoNumber;
        EXPECT_EQ(errorInfo(e.code).daoNumber, e.daoNumber);
        EXPECT_NE(std::string(e.description), "");
    }
    // Each refusal of a value the row breaks: none may look like a lock to a wait loop.
    const std::set<long> waitedOn = {3186, 3188, 3218, 3260};
    // These literals exceed the int32 range, so the cast wraps them to the negative values the
    // int32 fields hold.
    const std::set<std::int32_t> adoWaitedOn = {static_cast<std::int32_t>(0x80004005u),
                                                static_cast<std::int32_t>(0x80040E20u),
                                                static_cast<std::int32_t>(0x80040E21u)};
    for (ErrorCode c :
         {ErrorCode::DuplicateKey, ErrorCode::NullInIndex, ErrorCode::RequiredValue, ErrorCode::ZeroLengthString,
          ErrorCode::RelatedRecordsExist, ErrorCode::RelatedRecordRequired}) {
        const auto& info = errorInfo(c);
        EXPECT_EQ(waitedOn.count(info.daoNumber), 0u) << info.daoNumber;
        EXPECT_EQ(adoWaitedOn.count(info.adoNumber), 0u) << info.daoNumber;
        EXPECT_EQ(adoWaitedOn.count(info.adoNative), 0u) << info.daoNumber;
    }
    // Natives tell the refusals apart.
    std::set<std::int32_t> natives;
    for (ErrorCode c : {ErrorCode::DuplicateKey, ErrorCode::RequiredValue, ErrorCode::RelatedRecordsExist,
                        ErrorCode::RelatedRecordRequired}) {
        // NullInIndex and ZeroLengthString are left out, so only these four must have distinct
        // natives.
        EXPECT_TRUE(natives.insert(errorInfo(c).adoNative).second);
    }
}

TEST(ErrorsTest, DescriptionsTakeTheirArgumentsInPlace) {
    // The arguments go in machine first, but the text names the user first, so each argument lands
    // at its own place rather than in the order given.
    EXPECT_EQ(describe(ErrorCode::RowLocked, {"WS2", "Admin"}),
              "Could not update; currently locked by user 'Admin' on machine 'WS2'.");
    EXPECT_EQ(describe(ErrorCode::FileNotFound, {"/data/KD.MDB"}), "Could not find file '/data/KD.MDB'.");
    // The number, lock flag, holder and ADO number are all read back from this one object.
    const EngineError e(ErrorCode::RowLocked, "x", LockHolder{"WS2", "Admin", true});
    EXPECT_EQ(e.number(), 3260);
    EXPECT_TRUE(e.isLockConflict());
    EXPECT_TRUE(e.holder().sameProgram);
    EXPECT_EQ(e.adoNumber(), static_cast<std::int32_t>(0x80004005u));
    EXPECT_EQ(errorInfo(ErrorCode::Timeout).adoNumber, static_cast<std::int32_t>(0x80040E31u));
}

}  // namespace
}  // namespace fu::db
