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

// Whether an Asset ID begins or ends with a blank. A blank does not show, so such an ID
// would stand beside the same ID without it as if it were another asset's.
bool HasBlankAtAnEnd(const std::string& assetId);

// Whether the asset cost roll-ups still hold rows under this Asset ID: an asset removed
// from the register leaves its totals there. Renamed to it, an asset would take those
// totals for its own, where the roll-ups' keys do not refuse them outright.
bool CostRollUpsHold(fu::ado::Connection& conn, const std::string& assetId);

// Rewrites oldId to newId in every renamed table, in their order, in one transaction on
// conn. The first statement that fails rolls back every table already rewritten and its
// error reaches the caller; nothing of the rename remains.
void RewriteAssetId(fu::ado::Connection& conn, const std::string& oldId, const std::string& newId);

}  // namespace Assets
