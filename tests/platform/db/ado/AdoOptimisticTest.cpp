// Optimistic updates: a row changed by someone else since this recordset read it is not
// overwritten unseen; the refusal is a conflict of its own, not a lock.
#include <gtest/gtest.h>

#include "AdoFixture.h"

namespace fu::ado::test {
namespace {

using fu::db::Variant;

constexpr const char* kChanged =
    "Row cannot be located for updating. Some values may have been changed since it was last read.";

std::string description(fu::db::Session& s, long long id) { return s.readRow("Vehicles", id).value()[2].toText(); }

struct Shape {
    const char* what;
    int location;
    int cursor;
};
const Shape kShapes[] = {
    {"server keyset", adUseServer, adOpenKeyset},
    {"client static", adUseClient, adOpenStatic},
};

TEST(ErrorTable, TheConflictHasItsOwnNumbersAndIsNoLock) {
    const auto& info = fu::db::errorInfo(fu::db::ErrorCode::RowChanged);
    EXPECT_EQ(info.adoNumber, hr(0x80040E38u));
    EXPECT_EQ(info.daoNumber, 3197);
    EXPECT_STREQ(info.description, kChanged);
    for (const auto& other : fu::db::errorTable()) {
        if (other.code == fu::db::ErrorCode::RowChanged) continue;
        EXPECT_NE(other.adoNumber, info.adoNumber) << other.description;
        EXPECT_NE(other.daoNumber, info.daoNumber) << other.description;
    }
}

TEST_F(AdoTest, AnOptimisticUpdateOfARowChangedSinceItWasReadIsRefusedAsAConflict) {
    for (const auto& shape : kShapes) {
        SCOPED_TRACE(shape.what);
        auto mine = open();
        auto theirs = open();
        auto rs = query(mine, "SELECT * FROM Vehicles WHERE ID = 2", shape.cursor, adLockOptimistic, shape.location);
        const std::string read = rs->Fields("Description").Value().toText();
        // Someone else saves the row after this recordset read it ...
        theirs->session().updateRow("Vehicles", 2, {{"Description", Variant("Theirs " + read)}});
        // ... and this save, made from what was read, would overwrite theirs unseen.
        rs->Fields("Description") = Variant(read + " and mine");
        auto e = adoErrorOf([&] { rs->Update(); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number(), hr(0x80040E38u));
        EXPECT_EQ(e->description(), kChanged);
        EXPECT_FALSE(e->isLockConflict()) << "no lock wait may wait on a conflict";
        ASSERT_EQ(mine->Errors().Count(), 1);
        EXPECT_EQ(mine->Errors()[0].Number, hr(0x80040E38u));
        EXPECT_EQ(description(theirs->session(), 2), "Theirs " + read);
        EXPECT_EQ(rs->EditMode(), adEditInProgress) << "the edit is kept for the user to decide";
        // Nor is the row left held by the refused save.
        EXPECT_NO_THROW(theirs->session().lockRow("Vehicles", 2));
        theirs->session().unlockRow("Vehicles", 2);

        // Read again, the same change goes through.
        rs->CancelUpdate();
        rs->Requery();
        rs->Fields("Description") = Variant("Mine");
        EXPECT_NO_THROW(rs->Update());
        EXPECT_EQ(description(theirs->session(), 2), "Mine");
        rs->Close();
        mine->Close();
        theirs->Close();
    }
}

TEST_F(AdoTest, AnOptimisticUpdateOfAnUnchangedRowOrOfColumnsNobodyChangedGoesThrough) {
    for (const auto& shape : kShapes) {
        SCOPED_TRACE(shape.what);
        auto mine = open();
        auto theirs = open();
        auto rs = query(mine, "SELECT * FROM Vehicles WHERE ID = 3", shape.cursor, adLockOptimistic, shape.location);
        rs->Fields("Code") = Variant(std::string(shape.what).substr(0, 4));
        EXPECT_NO_THROW(rs->Update());
        // Another column changed elsewhere: this save changes only its own.
        theirs->session().updateRow("Vehicles", 3, {{"Description", Variant("Theirs")}});
        rs->Fields("Code") = Variant("Z");
        EXPECT_NO_THROW(rs->Update());
        auto row = theirs->session().readRow("Vehicles", 3).value();
        EXPECT_EQ(row[1].toText(), "Z");
        EXPECT_EQ(row[2].toText(), "Theirs");
        rs->Close();
        mine->Close();
        theirs->Close();
    }
}

TEST_F(AdoTest, IncrementsOfTwoConnectionsTakingTurnsAreNeverLost) {
    // Each reads the counter, the other saves meanwhile, then each saves its reading + 1:
    // without the check every second increment vanished.
    auto a = open();
    auto b = open();
    a->session().updateRow("Vehicles", 1, {{"Amount", Variant(0)}});
    auto ra = query(a, "SELECT ID, Amount FROM Vehicles WHERE ID = 1", adOpenKeyset, adLockOptimistic);
    auto rb = query(b, "SELECT ID, Amount FROM Vehicles WHERE ID = 1", adOpenKeyset, adLockOptimistic);
    int saved = 0;
    for (int round = 0; round < 20; ++round) {
        for (auto* rs : {ra.get(), rb.get()}) {
            rs->Requery();
            const long long n = rs->Fields("Amount").Value().toLong();
            auto* other = rs == ra.get() ? rb.get() : ra.get();
            if (round % 2 == 0) {  // the other saves between this one's read and save
                other->Requery();
                other->Fields("Amount") = Variant(other->Fields("Amount").Value().toLong() + 1);
                other->Update();
                ++saved;
            }
            rs->Fields("Amount") = Variant(n + 1);
            try {
                rs->Update();
                ++saved;
            } catch (const AdoError& e) {
                EXPECT_EQ(e.number(), hr(0x80040E38u));
                rs->CancelUpdate();
            }
        }
    }
    EXPECT_EQ(a->session().readRow("Vehicles", 1).value()[3].currencyScaled(), saved * 10000LL);
}

}  // namespace
}  // namespace fu::ado::test
