#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "EngineFixture.h"

namespace fu::db::test {
namespace {

constexpr int kVehicles = 1000;
constexpr int kOwners = 40;  // codes C1 .. C40 have an owner, the others none

// Vehicles joined to their owners, each owner with a picture: more rows than a cursor
// reads keys for at open.
class JoinedCursorTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        path = makeDatabase(dataPath("KD.MDB"));
        {
            auto setup = Session::open(path);
            TableDef t;
            t.name = "Owners";
            t.columns = {col("ID", JetType::Long, 0, true), col("Code", JetType::Text, 4),
                         col("Name", JetType::Text, 30), col("Picture", JetType::LongBinary)};
            setup->createTable(t);
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 1; i <= kVehicles; ++i) {
            // Codes are four characters at most: the last vehicle's is C0.
            const std::string sql = "INSERT INTO \"Vehicles\" (\"Code\", \"Description\") VALUES ('C" +
                                    std::to_string(i % 1000) + "', 'Vehicle " + std::to_string(i) + "')";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        for (int i = 1; i <= kOwners; ++i) {
            const std::string sql = "INSERT INTO \"Owners\" (\"Code\", \"Name\", \"Picture\") VALUES ('C" +
                                    std::to_string(i) + "', 'Owner " + std::to_string(i) + "', zeroblob(" +
                                    std::to_string(1000 + i) + "))";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        s = Session::open(path);
        other = Session::open(path);
    }
    Cursor joined() {
        return s->query(
            "SELECT Vehicles.*, Owners.Name, Owners.Picture FROM Vehicles LEFT JOIN Owners ON Vehicles.Code = "
            "Owners.Code ORDER BY Vehicles.ID");
    }
    static std::string cell(Cursor& c, std::size_t i, const char* column,
                            Cursor::Binary binary = Cursor::Binary::Read) {
        const int at = c.columnIndex(column);
        if (at < 0) return "no such column";
        const auto row = c.row(i, binary);
        if (!row) return "deleted";
        const Variant& v = (*row)[static_cast<std::size_t>(at)];
        if (v.isNull()) return "Null";
        if (v.kind() == Variant::Kind::Binary) return std::to_string(v.bytes().size()) + " bytes";
        return v.toText();
    }
    std::string path;
    std::unique_ptr<Session> s, other;
};

TEST_F(JoinedCursorTest, AJoinReadsItsFirstKeysAtOpenAndTheRestWhenAskedFor) {
    auto c = joined();
    EXPECT_EQ(c.kind(), CursorKind::Joined);
    EXPECT_FALSE(c.complete());
    EXPECT_GT(c.knownSize(), 0u);
    EXPECT_LT(c.knownSize(), static_cast<std::size_t>(kVehicles));
    EXPECT_EQ(cell(c, 0, "Description"), "Vehicle 1");
    EXPECT_EQ(cell(c, 0, "Name"), "Owner 1");
    EXPECT_TRUE(c.has(300));
    EXPECT_LT(c.knownSize(), static_cast<std::size_t>(kVehicles)) << "keys are read only as far as asked";
    EXPECT_EQ(cell(c, 300, "Description"), "Vehicle 301");
    EXPECT_FALSE(c.has(kVehicles));
    EXPECT_TRUE(c.complete());
    EXPECT_EQ(c.size(), static_cast<std::size_t>(kVehicles));
    EXPECT_EQ(cell(c, kVehicles - 1, "Code"), "C0");
    EXPECT_FALSE(c.row(kVehicles).has_value());
}

TEST_F(JoinedCursorTest, EachTablesRowIsReadByKeyWithItsLatestValues) {
    auto c = joined();
    struct Case {
        std::size_t row;
        const char* column;
        Cursor::Binary binary;
        const char* expected;
    };
    const Case cases[] = {
        {4, "Name", Cursor::Binary::Read, "Owner 5"},
        {4, "Picture", Cursor::Binary::Read, "1005 bytes"},
        {4, "Picture", Cursor::Binary::Skip, "Null"},  // a page never carries it
        {4, "Code", Cursor::Binary::Read, "C5"},
        {50, "Name", Cursor::Binary::Read, "Null"},  // no owner: the outer join's Nulls
        {50, "Picture", Cursor::Binary::Read, "Null"},
        {50, "Description", Cursor::Binary::Skip, "Vehicle 51"},
    };
    for (const Case& k : cases) EXPECT_EQ(cell(c, k.row, k.column, k.binary), k.expected) << k.row << k.column;

    // The outer join's side named first: a row without its row there is no hole.
    auto ownerFirst = s->query(
        "SELECT Owners.Name, Vehicles.Description FROM Vehicles LEFT JOIN Owners ON Vehicles.Code = Owners.Code "
        "ORDER BY Vehicles.ID");
    EXPECT_EQ(ownerFirst.kind(), CursorKind::Joined);
    EXPECT_TRUE(ownerFirst.live(50)) << "asked before its page is read";
    EXPECT_EQ(cell(ownerFirst, 50, "Name"), "Null");
    EXPECT_EQ(cell(ownerFirst, 50, "Description"), "Vehicle 51");
    EXPECT_EQ(cell(ownerFirst, 4, "Name"), "Owner 5");
    EXPECT_TRUE(ownerFirst.live(50));

    other->updateRow("Owners", 2, {{"Name", Variant("Renamed")}});
    other->deleteRow("Owners", 3);
    other->deleteRow("Vehicles", 4);
    c.invalidate(0);
    EXPECT_EQ(cell(c, 1, "Name"), "Renamed");
    EXPECT_EQ(cell(c, 2, "Name"), "Null") << "a joined row gone reads as Nulls";
    EXPECT_EQ(cell(c, 2, "Description"), "Vehicle 3");
    EXPECT_EQ(cell(c, 3, "Description"), "deleted") << "the first table's row gone is a hole";
    EXPECT_FALSE(c.live(3));
    EXPECT_TRUE(c.live(2));

    // Narrowed, a page holds only the columns asked for.
    std::vector<bool> wanted(c.columns().size(), false);
    wanted[static_cast<std::size_t>(c.columnIndex("Name"))] = true;
    c.narrowTo(wanted);
    EXPECT_EQ(cell(c, 0, "Name"), "Owner 1");
    EXPECT_EQ(cell(c, 0, "Description"), "Null");
    c.narrowTo({});
    EXPECT_EQ(cell(c, 0, "Description"), "Vehicle 1");
}

// A page read after another session changed a table's columns reads them as they are
// now: the statement a cursor keeps for its pages is made again, never used for the
// columns it was made for.
TEST_F(JoinedCursorTest, APageReadAfterATablesColumnsChangedReadsThemAsTheyAreNow) {
    auto c = joined();
    EXPECT_EQ(cell(c, 0, "Description"), "Vehicle 1");
    other->execute("ALTER TABLE Vehicles DROP COLUMN Description");
    other->execute("ALTER TABLE Vehicles ADD COLUMN Description DATETIME");
    other->execute("UPDATE Vehicles SET Description = #3/4/2026#");
    c.invalidate(0);
    const auto row = c.row(0);
    ASSERT_TRUE(row.has_value());
    const Variant& v = (*row)[static_cast<std::size_t>(c.columnIndex("Description"))];
    EXPECT_EQ(v.kind(), Variant::Kind::Date) << "read as the column is declared now";
    EXPECT_EQ(v.toText(), "2026-03-04 00:00:00");
    EXPECT_EQ(cell(c, 0, "Name"), "Owner 1");
}

// Another session changes the result between two reads of keys: no row is handed out
// twice and none after the known ones is lost; the deleted one is a hole.
TEST_F(JoinedCursorTest, KeysReadLaterNeitherRepeatNorSkipRowsWhenTheResultMoved) {
    for (const bool joinedQuery : {true, false}) {
        auto c = joinedQuery ? joined() : s->query("SELECT * FROM Vehicles ORDER BY ID");
        ASSERT_FALSE(c.complete());
        const std::size_t known = c.knownSize();
        const std::int64_t gone = joinedQuery ? 5 : 6;
        other->deleteRow("Vehicles", gone);
        std::multiset<std::string> seen;
        int holes = 0;
        for (std::size_t i = 0; c.has(i); ++i) {
            const std::string d = cell(c, i, "Description");
            if (d == "deleted")
                ++holes;
            else
                seen.insert(d);
        }
        // The second round opens after the first round's row was deleted.
        const std::set<int> missing = joinedQuery ? std::set<int>{5} : std::set<int>{5, 6};
        EXPECT_EQ(holes, 1);
        EXPECT_EQ(seen.size(), kVehicles - missing.size()) << known;
        for (int v = 1; v <= kVehicles; ++v)
            EXPECT_EQ(seen.count("Vehicle " + std::to_string(v)), missing.count(v) ? 0u : 1u) << v;
    }
}

}  // namespace
}  // namespace fu::db::test
