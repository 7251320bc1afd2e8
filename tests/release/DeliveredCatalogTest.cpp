// The two report sources of the main database are views: the program's DAO and ADOX
// catalogues list every real table and neither view, so nothing that walks the tables
// (the format conversion's copy among them) takes a view for a table.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DeliveredBuild.h"
#include "builder/DeliveredSchema.h"
#include "platform/db/ado/Ado.h"
#include "platform/db/dao/Dao.h"

namespace {

using fu::test::deliveredFolder;

const std::set<std::string> kViews{"Asset Classes", "Asset Maintenance Schedule"};

std::set<std::string> deliveredTables() {
    std::set<std::string> names;
    for (const auto& table : fu::release::deliveredDatabase("KD.MDB")->tables) names.insert(table.name);
    return names;
}

TEST(DeliveredCatalog, DaoTableDefsListTheTablesAndNotTheViews) {
    auto db = fu::dao::DBEngine().Workspaces(0)->OpenDatabase((deliveredFolder() / "KD.MDB").string(), false, true);
    std::set<std::string> names;
    for (int i = 0; i < db->TableDefs().Count(); ++i) names.insert(db->TableDefs()[i]->Name());
    EXPECT_EQ(names, deliveredTables());
    for (const auto& view : kViews) EXPECT_EQ(names.count(view), 0u) << view;
    // A report still reads a view by name.
    auto rs = db->OpenRecordset("SELECT * FROM [Asset Classes]", fu::dao::dbOpenSnapshot);
    EXPECT_FALSE(rs->Eof());
    db->Close();
}

TEST(DeliveredCatalog, AdoxTablesListTheTablesAndNotTheViews) {
    auto conn = std::make_shared<fu::ado::Connection>();
    conn->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (deliveredFolder() / "KD.MDB").string() +
               ";Mode=Share Deny None");
    auto catalog = std::make_shared<fu::ado::Catalog>();
    catalog->setActiveConnection(conn);
    std::set<std::string> names;
    for (const auto& table : catalog->Tables()) names.insert(table->Name());
    EXPECT_EQ(names, deliveredTables());
    for (const auto& view : kViews) EXPECT_EQ(names.count(view), 0u) << view;
    conn->Close();
}

}  // namespace
