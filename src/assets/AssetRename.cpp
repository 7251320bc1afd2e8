/*
 * Supports giving an asset a new Asset ID. It lists the tables that hold that key, works out how
 * wide a new ID may be, checks a candidate for blanks at its ends and for leftover cost roll-up
 * rows, and rewrites the key in one write step. RenamedTables feeds both the width check and the
 * rewrite, so a table added to it is both measured and rewritten. The checks run separately;
 * RewriteAssetId itself checks nothing about the new ID.
 */
#include "assets/AssetRename.h"

#include <algorithm>

#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/ado/Connection.h"
#include "shared/GenericTools.h"

namespace Assets {

const std::vector<std::string>& RenamedTables() {
    static const std::vector<std::string> tables{"Assets Annual Costs",
                                                 "Assets Lifetime Costs",
                                                 "Assets Period Costs",
                                                 "Maintenance Schedule",
                                                 "Maintenance Transactions",
                                                 "Odometer Entries",
                                                 "Odometer Entry Work Table",
                                                 "Performed Maintenance Work Table",
                                                 "Performed Scheduled Maintenance",
                                                 "Vehicles"};
    return tables;
}

int AssetIdWidth(fu::ado::Connection& conn) {
    // A text column declared without a width holds 255 characters.
    constexpr int kUndeclared = 255;
    int width = kUndeclared;
    // Takes the smallest declared width of Asset ID across all renamed tables. Tables without that
    // column leave the width unchanged, and if no table has it the result is 255. Widths of 20 in
    // one table and 15 in another give 15.
    for (const std::string& table : RenamedTables()) {
        for (const fu::db::ColumnDef& c : conn.session().columns(table)) {
            if (c.name != "Asset ID") continue;
            // A size of zero or less is read as undeclared and counts as 255.
            width = std::min(width, c.size > 0 ? c.size : kUndeclared);
        }
    }
    return width;
}

bool HasBlankAtAnEnd(const std::string& assetId) {
    // Only the space character counts, and an empty ID has no ends, so it gives false.
    return !assetId.empty() && (assetId.front() == ' ' || assetId.back() == ' ');
}

bool CostRollUpsHold(fu::ado::Connection& conn, const std::string& assetId) {
    // Asks each roll-up table in turn for a row with exactly this ID, passed as a parameter, and
    // stops at the first table that has one.
    for (const char* table : {"Assets Annual Costs", "Assets Lifetime Costs", "Assets Period Costs"}) {
        auto rows = conn.session().query(std::string("SELECT [Asset ID] FROM [") + table + "] WHERE [Asset ID] = ?",
                                         {fu::db::Variant(assetId)}, fu::db::CursorKind::Snapshot);
        if (rows.size() > 0) return true;
    }
    return false;
}

void RewriteAssetId(fu::ado::Connection& conn, const std::string& oldId, const std::string& newId) {
    // Both IDs are quoted into the SQL text through SqlQuote, and the same SET and WHERE clauses
    // serve every table.
    const std::string set = " SET [Asset ID] = '" + GenericTools::SqlQuote(newId) + "'";
    const std::string where = " WHERE [Asset ID] = '" + GenericTools::SqlQuote(oldId) + "'";
    // Every table or none, begun and committed inside this call: straight into the file.
    conn.session().writeStep([&] {
        // An Execute that fails throws out of the step, undoing the tables already rewritten.
        // Returning true lets the step commit after the last table.
        for (const std::string& table : RenamedTables()) conn.Execute("UPDATE [" + table + "] " + set + where);
        return true;
    });
}

}  // namespace Assets
