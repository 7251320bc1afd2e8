// The settings-row lookups of the product: internal fuel, the reserved deleted-asset
// row and the transaction close-out date, read from the delivered main database.

#include <filesystem>

#include "SharedTestSupport.h"
#include "platform/db/Cursor.h"
#include "platform/db/Session.h"
#include "shared/KDGlobals.h"

namespace shared_test {
namespace {

// Runs against the delivered main database and reads the Parameters row straight from the file, so
// each lookup can be compared with what is stored.
class LookupsTest : public DeliveredMainTest {
protected:
    // Returns the column of the row with ID 1 through a fresh session of its own, or a null
    // Variant when that row is missing; the column name is bracketed as given.
    fu::db::Variant stored(const std::string& column) {
        auto session = fu::db::Session::open(TollbrakenGlobals::MainDBPath);
        auto cursor = session->query("SELECT [" + column + "] FROM [Parameters] WHERE [ID] = 1");
        return cursor.size() ? (*cursor.row(0))[0] : fu::db::Variant();
    }
};

// The date the close-out lookup gives when the column is null or the row is gone.
const fu::sys::DateTime kNoLimit = fu::sys::DateTime::fromParts(1800, 1, 1);

TEST_F(LookupsTest, TheDeliveredRowIsReadAsStored) {
    ASSERT_FALSE(stored("Deleted Inventory ID").isNull());
    ASSERT_FALSE(stored("Transaction Close Out Date").isNull());
    EXPECT_TRUE(KDGlobals::IsInternalFuelAvailable());
    EXPECT_EQ(KDGlobals::GetDeletedInventoryID(), stored("Deleted Inventory ID").toLong());
    EXPECT_NE(KDGlobals::GetDeletedInventoryID(), 0);
    EXPECT_EQ(KDGlobals::GetTransactionCloseOutDate(), stored("Transaction Close Out Date").toDate());
}

// Each case changes the row and then calls the lookups again, so a value kept from an earlier call
// would show up as a mismatch. The cases build on one another: "fuel on again" leaves the other
// two columns null from the case before it.
TEST_F(LookupsTest, EachLookupReadsTheRowAsItIsNow) {
    struct Case {
        const char* what;
        const char* sql;
        std::vector<fu::db::Variant> params;
        bool fuel;
        long deletedId;
        fu::sys::DateTime closeOut;
    };
    const auto june = fu::sys::DateTime::fromParts(2025, 6, 30);
    const std::vector<Case> cases{
        {"values set",
         "UPDATE [Parameters] SET [Internal_Fuel_Available] = ?, [Deleted Inventory ID] = ?, "
         "[Transaction Close Out Date] = ? WHERE [ID] = 1",
         {false, 42, june},
         false,
         42,
         june},
        {"columns empty",
         "UPDATE [Parameters] SET [Internal_Fuel_Available] = NULL, [Deleted Inventory ID] = NULL, "
         "[Transaction Close Out Date] = NULL WHERE [ID] = 1",
         {},
         false,
         0,
         kNoLimit},
        {"fuel on again",
         "UPDATE [Parameters] SET [Internal_Fuel_Available] = ? WHERE [ID] = 1",
         {true},
         true,
         0,
         kNoLimit},
        {"no row", "DELETE FROM [Parameters]", {}, false, 0, kNoLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The params bind to the ? marks in order. The cases with an empty list write literal
        // NULLs or have no marks at all.
        exec(c.sql, c.params);
        EXPECT_EQ(KDGlobals::IsInternalFuelAvailable(), c.fuel);
        EXPECT_EQ(KDGlobals::GetDeletedInventoryID(), c.deletedId);
        EXPECT_EQ(KDGlobals::GetTransactionCloseOutDate(), c.closeOut);
    }
}

}  // namespace
}  // namespace shared_test
