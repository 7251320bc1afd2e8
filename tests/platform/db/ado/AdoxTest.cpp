/*
 * Tests the catalog layer: a Catalog bound to a connection lists its stored tables, but not views,
 * through Tables, and each table's Columns give type numbers, sizes, attributes and named
 * properties. The first test checks what a table created by SQL reports; the second appends
 * columns to the live Vehicles table and checks the stored result and how existing and new rows
 * are filled.
 */
#include <gtest/gtest.h>

#include "AdoFixture.h"
#include "platform/db/ado/Ado.h"

namespace fu::ado::test {
namespace {

using fu::db::Variant;

TEST_F(AdoTest, TheCatalogListsTablesButNotViewsWithColumnTypesAndAttributes) {
    auto c = open();
    c->Execute(
        "CREATE TABLE Notes (ID COUNTER, Body MEMO, Written DATETIME, Done BIT, Title TEXT(40), Amount CURRENCY)");
    c->session().createView("Recent Notes", "SELECT * FROM Notes");
    auto cat = std::make_shared<Catalog>();
    cat->setActiveConnection(c);
    auto& tables = cat->Tables();
    std::vector<std::string> names;
    for (const auto& t : tables) names.push_back(t->Name());
    EXPECT_EQ(names.size(), 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), "Notes"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Vehicles"), names.end());
    // The view created above is not counted among the tables.
    EXPECT_EQ(std::find(names.begin(), names.end(), "Recent Notes"), names.end());

    auto& cols = tables["Notes"]->Columns();
    struct Case {
        const char* name;
        int type;
    };
    for (const Case& k : {Case{"ID", 3}, Case{"Body", 203}, Case{"Written", 7}, Case{"Done", 11}, Case{"Title", 202},
                          Case{"Amount", 6}}) {
        EXPECT_EQ(cols[k.name]->Type(), k.type) << k.name;
        // Each column reports the catalog it was read through as its parent.
        EXPECT_EQ(cols[k.name]->ParentCatalog(), cat);
    }
    EXPECT_EQ(cols["Title"]->DefinedSize(), 40);
    EXPECT_EQ(cols["Title"]->Attributes() & adColNullable, adColNullable);
    EXPECT_TRUE(cols["ID"]->Properties("Autoincrement").Value().toBool());
    // An unknown property name throws rather than returning an empty value.
    EXPECT_THROW(cols["Title"]->Properties("No Such Property").Value(), AdoError);
    // Looking a view up by name among the tables throws.
    EXPECT_THROW(tables["Recent Notes"], AdoError);
}

TEST_F(AdoTest, AColumnAppendedToALiveTableKeepsItsOwnTypeAndItsDefaultCanBeSetAfterwards) {
    auto c = open();
    auto cat = std::make_shared<Catalog>();
    cat->setActiveConnection(c);
    auto vehicles = cat->Tables()["Vehicles"];

    // The upgrade's way: a single-precision column appended with the text arguments.
    auto units = std::make_shared<Column>();
    units->setParentCatalog(cat);
    units->setName("New Outside Oil Units");
    units->setType(adSingle);
    units->setAttributes(adColNullable);
    // The column keeps its own adSingle type; the adVarWChar passed here does not replace it.
    vehicles->Columns().Append(units, adVarWChar, 0);

    // A Yes/No column whose default is set after it joined the stored table.
    vehicles->Columns().Append("No_Longer_In_Service", adBoolean, 0);
    // The default is set on the column after it is stored, read back through a fresh table lookup.
    cat->Tables()["Vehicles"]->Columns()["No_Longer_In_Service"]->Properties("Default") = Variant(true);

    auto cols = cat->Tables()["Vehicles"];
    EXPECT_EQ(cols->Columns()["New Outside Oil Units"]->Type(), adSingle);
    EXPECT_EQ(cols->Columns()["No_Longer_In_Service"]->Type(), adBoolean);
    // The appended column is the last one in the table.
    EXPECT_EQ(cols->Columns()[cols->Columns().Count() - 1]->Name(), "No_Longer_In_Service");
    EXPECT_EQ(cols->Columns()["No_Longer_In_Service"]->Properties("Default").Value().toText(), "True");

    c->Execute("INSERT INTO Vehicles (Code) VALUES ('NEW')");
    auto rs = query(c, "SELECT Code, No_Longer_In_Service, [New Outside Oil Units] FROM Vehicles ORDER BY ID",
                    adOpenStatic, adLockReadOnly, adUseClient);
    std::vector<bool> flags;
    while (!rs->Eof()) {
        flags.push_back(rs->Fields("No_Longer_In_Service").Value().toBool());
        EXPECT_TRUE(rs->Fields("New Outside Oil Units").Value().isNull());
        rs->MoveNext();
    }
    // The three rows that existed before the append read false; only the row inserted after the
    // default was set gets true.
    EXPECT_EQ(flags, (std::vector<bool>{false, false, false, true}));

    // A name the table has already is refused by the engine.
    auto e = adoErrorOf([&] { vehicles->Columns().Append("Code", adVarWChar, 10); });
    ASSERT_TRUE(e);
    // The refusal is recorded as exactly one error on the connection.
    EXPECT_EQ(c->Errors().Count(), 1);
}

}  // namespace
}  // namespace fu::ado::test
