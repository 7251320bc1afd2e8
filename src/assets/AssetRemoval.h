#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fu::ado {
class Connection;
}

// Removing an asset from the register with the rows that belong to it: its odometer
// readings, schedule lines and performed scheduled maintenance go with it, in one database
// transaction that holds the asset's row from the start; its transactions stay.
namespace Assets {

// Whether the asset has a row in the table, read on conn (the list's questions before a
// removal).
bool AssetHasRows(const std::shared_ptr<fu::ado::Connection>& conn, const std::string& table,
                  const std::string& assetId);

// The tables whose rows of the asset a removal deletes, in the order it deletes them.
const std::vector<std::string>& RemovedChildTables();

// What the caller says at each turn of a removal. Each is called while the removal's
// transaction is open (the rows it deleted and the asset's row still held), so a window's
// message shows before anything is committed or given back.
struct RemovalNotices {
    // The asset's row is no longer on file (nothing was begun).
    std::function<void()> vanished;
    // The rows of that table could not be deleted: everything is rolled back afterwards.
    std::function<void(const std::string& table)> childRowsKept;
    // The asset's own row goes next.
    std::function<void()> beforeAssetRow;
};

enum class RemovalOutcome {
    NotOpened,   // the main database could not be opened (said by the open)
    Vanished,    // the row had gone
    RolledBack,  // a row could not be had or deleted (said): nothing was removed
    Removed,
};

// Removes the asset of the key id on a connection of its own to the program's main
// database. The asset's row is locked first (another workstation's lock waited out, this
// program's own reported at once) and its Asset ID read from the locked row, so the rows
// removed are this asset's even if it was renamed meanwhile; then the child tables in
// order, the notice, the asset's row, and the commit. Any failure rolls all of it back.
RemovalOutcome RemoveAsset(long id, const RemovalNotices& notices);

}  // namespace Assets
