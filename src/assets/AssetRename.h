#pragma once

#include <string>
#include <vector>

namespace fu::ado {
class Connection;
}

// Giving an asset a new Asset ID. Every fleet table refers to an asset by that text, so
// a rename rewrites it wherever it is kept, in one database transaction.
namespace Assets {

// The tables whose `Asset ID` a rename rewrites, in the order it rewrites them. The fuel
// roll-ups (keyed by fuel type) and the task lines (keyed by their transaction) are not
// among them.
const std::vector<std::string>& RenamedTables();

// The most characters a new Asset ID may have: the narrowest `Asset ID` column of the
// renamed tables, as the database declares it.
int AssetIdWidth(fu::ado::Connection& conn);

// Rewrites oldId to newId in every renamed table, in their order, in one transaction on
// conn. The first statement that fails rolls back every table already rewritten and its
// error reaches the caller; nothing of the rename remains.
void RewriteAssetId(fu::ado::Connection& conn, const std::string& oldId, const std::string& newId);

}  // namespace Assets
