// The database files the builder writes, read back through the engine's own
// catalogue: every table, column, declared type and named index the program uses is
// there; the views are views; a second build never overwrites, and a new build gives
// the same schema; the release medium and the default data folder hold what they should.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DeliveredBuild.h"
#include "ExpectedSchema.h"
#include "TestEnvironment.h"
#include "builder/DeliveredFiles.h"
#include "builder/DeliveredSchema.h"
#include "platform/db/Errors.h"

namespace {

namespace fs = std::filesystem;
using namespace fu::release;
using namespace fu::release::expected;
using namespace fu::release::testing;

// The five file names one build writes. The second-build test expects exactly this many files; the
// other loops give each name a case of its own.
const char* const kFiles[] = {"KD.MDB", "KD_USERS.MDB", "KD_LISTS.MDB", "KD_SANDS.MDB", "TBSYS.MDB"};

// Each entry of kExpected is checked on its own, so a file may hold more than the program uses. A
// missing table or column stops the whole test at the first gap, because ASSERT returns from the
// test body.
TEST(DeliveredFiles, EachFileHoldsEveryTableColumnTypeAndIndexTheProgramUses) {
    for (const ExpectedTable& e : kExpected) {
        // The loop covers many tables across five files, so each failure is labelled with its file
        // and table.
        SCOPED_TRACE(std::string(e.file) + " " + e.table);
        auto session = openReadOnly(deliveredFolder() / e.file);
        const std::vector<std::string> tables = session->tables();
        ASSERT_NE(std::find(tables.begin(), tables.end(), e.table), tables.end()) << "missing table";

        const std::vector<fu::db::ColumnDef> columns = session->columns(e.table);
        for (const std::string& entry : split(e.columns, '|')) {
            auto [name, type] = columnAndType(entry);
            // The structured binding reaches the lambda through an init-capture, because before
            // C++20 a lambda may not capture a structured binding directly. Names are compared
            // with plain equality, so case matters here, unlike in Record.
            auto column = std::find_if(columns.begin(), columns.end(),
                                       [&wanted = name](const fu::db::ColumnDef& c) { return c.name == wanted; });
            ASSERT_NE(column, columns.end()) << "missing column " << name;
            // The declared type is checked through declaredTypeMatches, not with plain equality.
            EXPECT_TRUE(declaredTypeMatches(declaredType(*column), type))
                << name << " is " << declaredType(*column) << ", expected " << type;
        }
        const std::vector<fu::db::IndexDef> indexes = session->indexes(e.table);
        for (const ExpectedIndex& expectedIndex : indexesOf(e)) {
            auto index = std::find_if(indexes.begin(), indexes.end(),
                                      [&](const fu::db::IndexDef& ix) { return ix.name == expectedIndex.name; });
            ASSERT_NE(index, indexes.end()) << "missing index " << expectedIndex.name;
            // The fields go into an ordered vector, so the index must list its fields in the
            // expected order. Descending flags are not checked here; the exact-catalogue test
            // checks them.
            std::vector<std::string> fields;
            for (const fu::db::IndexField& f : index->fields) fields.push_back(f.name);
            EXPECT_EQ(fields, expectedIndex.fields) << expectedIndex.name;
            // Uniqueness is checked in one direction only. An expected unique index must be
            // unique, but a unique index where none is expected still passes.
            if (expectedIndex.unique) {
                EXPECT_TRUE(index->unique) << expectedIndex.name;
            }
        }
    }
}

// The writer loses nothing on the way: the file's catalogue is the delivered schema,
// table for table, column for column, index for index, with nothing more.
TEST(DeliveredFiles, CatalogueEqualsTheDeliveredSchemaExactly) {
    // Tables are compared as sets, so their order is free. Columns and indexes are compared by
    // position, so order matters for them.
    for (const DatabaseDef& def : deliveredDatabases()) {
        SCOPED_TRACE(def.fileName);
        auto session = openReadOnly(deliveredFolder() / def.fileName);
        std::set<std::string> expectedTables, tables;
        for (const fu::db::TableDef& t : def.tables) expectedTables.insert(t.name);
        for (const std::string& t : session->tables()) tables.insert(t);
        EXPECT_EQ(tables, expectedTables);

        for (const fu::db::TableDef& t : def.tables) {
            SCOPED_TRACE(t.name);
            const std::vector<fu::db::ColumnDef> columns = session->columns(t.name);
            // The sizes must match before the loop indexes t.columns by the file's positions;
            // otherwise i could run past the end of t.columns.
            ASSERT_EQ(columns.size(), t.columns.size());
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const fu::db::ColumnDef& want = t.columns[i];
                EXPECT_EQ(columns[i].name, want.name);
                EXPECT_EQ(declaredType(columns[i]), declaredType(want)) << want.name;
                // Required is not compared on auto-increment columns. Zero-length permission is
                // compared only on Text and Memo columns.
                if (!want.autoIncrement) {
                    EXPECT_EQ(columns[i].required, want.required) << want.name;
                }
                if (want.type == fu::db::JetType::Text || want.type == fu::db::JetType::Memo) {
                    EXPECT_EQ(columns[i].allowZeroLength, want.allowZeroLength) << want.name;
                }
                EXPECT_EQ(columns[i].defaultValue, want.defaultValue) << want.name;
            }
            const std::vector<fu::db::IndexDef> indexes = session->indexes(t.name);
            // As with the columns, equal counts keep want = t.indexes[i] in range.
            ASSERT_EQ(indexes.size(), t.indexes.size());
            for (std::size_t i = 0; i < indexes.size(); ++i) {
                const fu::db::IndexDef& want = t.indexes[i];
                EXPECT_EQ(indexes[i].name, want.name);
                // An unequal field count would push f out of range in the loop below, so it stops
                // this table's check.
                ASSERT_EQ(indexes[i].fields.size(), want.fields.size()) << want.name;
                for (std::size_t f = 0; f < want.fields.size(); ++f) {
                    EXPECT_EQ(indexes[i].fields[f].name, want.fields[f].name) << want.name;
                    EXPECT_EQ(indexes[i].fields[f].descending, want.fields[f].descending) << want.name;
                }
                EXPECT_EQ(indexes[i].primary, want.primary) << want.name;
                EXPECT_EQ(indexes[i].unique, want.unique) << want.name;
                EXPECT_EQ(indexes[i].required, want.required) << want.name;
                EXPECT_EQ(indexes[i].ignoreNulls, want.ignoreNulls) << want.name;
            }
        }
        // No delivered file may carry relations.
        EXPECT_TRUE(session->relations().empty());
    }
}

// The main database must hold exactly the two views. The other four files must hold none.
TEST(DeliveredFiles, ViewsAreViewsNotTablesAndYieldTheirColumns) {
    auto session = openReadOnly(deliveredFolder() / kMainDatabase);
    const std::vector<std::string> tables = session->tables();
    std::set<std::string> views;
    for (const fu::db::ViewDef& v : session->views()) views.insert(v.name);
    EXPECT_EQ(views, (std::set<std::string>{"Asset Classes", "Asset Maintenance Schedule"}));
    for (const ExpectedView& e : kExpectedViews) {
        SCOPED_TRACE(e.view);
        EXPECT_EQ(std::find(tables.begin(), tables.end(), e.view), tables.end()) << "a view listed as a table";
        // tableExists must still accept a view's name even though tables() leaves it out; reports
        // depend on that.
        EXPECT_TRUE(session->tableExists(e.view)) << "a report must still be able to read it";
        // The columns a query returns need only include the expected ones; extra columns pass.
        fu::db::Cursor cursor = session->query(std::string("SELECT * FROM [") + e.view + "]");
        std::vector<std::string> names;
        for (const fu::db::ResultColumn& c : cursor.columns()) names.push_back(c.name);
        for (const std::string& column : split(e.columns, '|')) {
            EXPECT_NE(std::find(names.begin(), names.end(), column), names.end()) << "missing column " << column;
        }
    }
    // Each view shows the rows of its table.
    EXPECT_EQ(session->query("SELECT * FROM [Asset Classes]").size(),
              session->query("SELECT * FROM [Inventory Classes]").size());
    EXPECT_EQ(session->query("SELECT * FROM [Asset Maintenance Schedule]").size(),
              session->query("SELECT * FROM [Maintenance Schedule]").size());
    // A count above zero keeps the equality above from passing only because both sides are empty.
    EXPECT_GT(session->query("SELECT * FROM [Asset Classes]").size(), 0u);

    for (const char* other : {"KD_USERS.MDB", "KD_LISTS.MDB", "KD_SANDS.MDB", "TBSYS.MDB"}) {
        EXPECT_TRUE(openReadOnly(deliveredFolder() / other)->views().empty()) << other;
    }
}

// Each lookup must find exactly one row, so a case-blind match may not bring in a duplicate
// either.
TEST(DeliveredFiles, TextColumnsCompareWithoutCase) {
    auto session = openReadOnly(deliveredFolder() / kMainDatabase);
    EXPECT_EQ(session->query("SELECT * FROM [Vehicles] WHERE [Asset ID] = ?", {fu::db::Variant("pw-101")}).size(), 1u);
    EXPECT_EQ(session->query("SELECT * FROM [Divisions] WHERE [Division ID] = ?", {fu::db::Variant("Park")}).size(),
              1u);
}

// The fixture supplies dataDir(), the folder each build below writes into.
class DeliveredBuildTest : public fu::test::FuTest {};

// Each regular file is mapped, by its path relative to folder, to its full bytes. The walk is
// recursive, so two equal snapshots mean no file was added, removed or changed anywhere below.
// Folders themselves are not recorded.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) out[fs::relative(e.path(), folder).string()] = fileBytes(e.path());
    }
    return out;
}

// The second build uses a date thirty days on, so its rows could differ. The size check also shows
// no stray file, such as a lock file, was left. A wrong code fails the EXPECT; any other exception
// type fails the test.
TEST_F(DeliveredBuildTest, ASecondBuildIntoTheSameFolderRefusesAndLeavesTheFilesUntouched) {
    writeDeliveredDatabases(dataDir().string(), deliveredReferenceDate());
    const auto before = snapshot(dataDir());
    // The count must be five: std::size(kFiles).
    ASSERT_EQ(before.size(), std::size(kFiles)) << "the five files and nothing else";
    try {
        writeDeliveredDatabases(dataDir().string(), deliveredReferenceDate().addDays(30));
        FAIL() << "a second build overwrote the delivered files";
    } catch (const fu::db::EngineError& e) {
        EXPECT_EQ(e.code(), fu::db::ErrorCode::DatabaseExists);
    }
    EXPECT_EQ(snapshot(dataDir()), before);
}

// A data folder holding any one of the files, its name in any case, is never written to.
TEST_F(DeliveredBuildTest, AFolderHoldingAnyOneOfTheFilesIsLeftAlone) {
    // Each name gets its own subfolder holding one file under the lower-case name; for example
    // "KD_USERS.MDB" becomes "kd_users.mdb". The builder's check for an existing file must
    // therefore ignore case, and it must throw before writing anything.
    for (const char* file : kFiles) {
        SCOPED_TRACE(file);
        const fs::path folder = dataDir() / file;  // a folder of its own per case
        fs::create_directories(folder);
        std::string lower = file;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::ofstream(folder / lower) << "records of a fleet in use";
        const auto before = snapshot(folder);
        EXPECT_THROW(writeDeliveredDatabases(folder.string(), deliveredReferenceDate()), fu::db::EngineError);
        EXPECT_EQ(snapshot(folder), before);
    }
}

// A build that fails half way takes back every file it made: no half-made database
// is left under a delivered name.
TEST_F(DeliveredBuildTest, ABuildThatFailsHalfWayLeavesNoFileBehind) {
    // The lists database cannot be opened for writing: its lock file's name is taken
    // by a folder.
    fs::create_directory(dataDir() / "KD_LISTS.ldb");
    // The directory_iterator is not recursive, but it lists files and folders alike. So the
    // one-entry set proves that every database made before the failure was removed.
    EXPECT_THROW(writeDeliveredDatabases(dataDir().string(), deliveredReferenceDate()), fu::sys::RuntimeError);
    std::set<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(dataDir())) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"KD_LISTS.ldb"}));
}

// One build uses the reference date and one a fixed other date. Each file's catalogue text must
// equal the delivered folder's. The rows must match only for the same date, and the main
// database's rows must differ for the other date.
TEST_F(DeliveredBuildTest, ANewBuildGivesTheSameSchemaAndTheSameDateGivesTheSameRows) {
    const fs::path sameDate = dataDir() / "same-date";
    const fs::path otherDate = dataDir() / "other-date";
    writeDeliveredDatabases(sameDate.string(), deliveredReferenceDate());
    writeDeliveredDatabases(otherDate.string(), fu::sys::DateTime::fromParts(2027, 3, 1));
    for (const char* file : kFiles) {
        SCOPED_TRACE(file);
        const std::string catalogue = catalogueOf(deliveredFolder() / file);
        EXPECT_EQ(catalogueOf(sameDate / file), catalogue);
        EXPECT_EQ(catalogueOf(otherDate / file), catalogue);
        EXPECT_EQ(contentsOf(sameDate / file), contentsOf(deliveredFolder() / file));
    }
    EXPECT_NE(contentsOf(otherDate / kMainDatabase), contentsOf(sameDate / kMainDatabase))
        << "the demonstration dates follow the reference date";
}

// The four KD files sit under one folder of the medium and TBSYS.MDB under another. Writing the
// medium again must throw EngineError and leave every byte as it was.
TEST_F(DeliveredBuildTest, ReleaseMediumHoldsTheFiveFilesWhereTheDataLocationWindowLooks) {
    const fs::path media = dataDir() / "media";
    writeReleaseMedium(media.string(), deliveredReferenceDate());
    std::set<std::string> files;
    for (const auto& [path, bytes] : snapshot(media)) files.insert(path);
    EXPECT_EQ(files, (std::set<std::string>{
                         "Fleet Upkeep Release/KD Initialized Data Files/KD.MDB",
                         "Fleet Upkeep Release/KD Initialized Data Files/KD_USERS.MDB",
                         "Fleet Upkeep Release/KD Initialized Data Files/KD_SANDS.MDB",
                         "Fleet Upkeep Release/KD Initialized Data Files/KD_LISTS.MDB",
                         "Fleet Upkeep Release/QJ Initialized Data Files/TBSYS.MDB",
                     }));
    EXPECT_EQ(catalogueOf(media / "Fleet Upkeep Release/KD Initialized Data Files/KD.MDB"),
              catalogueOf(deliveredFolder() / kMainDatabase));
    const auto before = snapshot(media);
    EXPECT_THROW(writeReleaseMedium(media.string(), deliveredReferenceDate()), fu::db::EngineError);
    EXPECT_EQ(snapshot(media), before);
}

// The script the run command calls to fill the default data folder, the program's own.
class InstallDataTest : public fu::test::FuTest {
protected:
    // The script's path is built from FU_SOURCE_DIR joined with release/install-data.sh.
    static fs::path script() { return fs::path(FU_SOURCE_DIR) / "release" / "install-data.sh"; }

    // The script path and the program folder are each wrapped in single quotes, so spaces in a
    // path survive the shell. All output is discarded. The test compares only std::system's return
    // value with zero.
    int install(const fs::path& programFolder) {
        const std::string command = "'" + script().string() + "' '" + programFolder.string() + "' >/dev/null 2>&1";
        return std::system(command.c_str());
    }

    // The medium is written under bin/media. This is where the script is expected to look, as the
    // copy test's path program / "media" / kReleaseFolder / kProductDataFolder shows.
    fs::path programWithMedium() {
        const fs::path program = dataDir() / "bin";
        writeReleaseMedium((program / "media").string(), deliveredReferenceDate());
        return program;
    }

    // Only regular files directly in the folder are counted, so the media subfolder never appears
    // in the result.
    std::set<std::string> topLevelFiles(const fs::path& folder) {
        std::set<std::string> out;
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) out.insert(e.path().filename().string());
        return out;
    }
};

// Only the four KD databases are copied, not TBSYS.MDB, and each copy must be byte for byte the
// medium's file.
TEST_F(InstallDataTest, CopiesTheFourProductDatabasesIntoAnEmptyProgramFolder) {
    ASSERT_TRUE(fs::exists(script())) << script();
    const fs::path program = programWithMedium();
    ASSERT_EQ(install(program), 0);
    EXPECT_EQ(topLevelFiles(program),
              (std::set<std::string>{"KD.MDB", "KD_USERS.MDB", "KD_SANDS.MDB", "KD_LISTS.MDB"}));
    const fs::path medium = program / "media" / kReleaseFolder / kProductDataFolder;
    for (const char* file : {"KD.MDB", "KD_USERS.MDB", "KD_SANDS.MDB", "KD_LISTS.MDB"}) {
        EXPECT_EQ(fileBytes(program / file), fileBytes(medium / file)) << file;
    }
}

// The script must exit with zero when it declines to copy. One database present, in any case,
// leaves the folder exactly as it was.
TEST_F(InstallDataTest, NeverTouchesAProgramFolderThatHoldsAnyDatabase) {
    const fs::path program = programWithMedium();
    ASSERT_EQ(install(program), 0);
    std::ofstream(program / "KD.MDB", std::ios::trunc) << "a fleet's own records";
    const auto before = snapshot(program);
    EXPECT_EQ(install(program), 0);
    EXPECT_EQ(snapshot(program), before);

    // One database alone, its name in another case, is enough to leave the folder alone.
    for (const char* file : {"KD.MDB", "KD_USERS.MDB", "KD_SANDS.MDB", "KD_LISTS.MDB"}) {
        fs::remove(program / file);
    }
    std::ofstream(program / "kd_sands.mdb") << "saved queries";
    EXPECT_EQ(install(program), 0);
    EXPECT_EQ(topLevelFiles(program), (std::set<std::string>{"kd_sands.mdb"}));
}

// Without a medium the script must report failure and copy nothing into the folder.
TEST_F(InstallDataTest, FailsWithoutCopyingWhenTheMediumIsMissing) {
    const fs::path program = dataDir() / "bin";
    fs::create_directories(program);
    EXPECT_NE(install(program), 0);
    EXPECT_TRUE(topLevelFiles(program).empty());
}

}  // namespace
