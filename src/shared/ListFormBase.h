#pragma once

#include <functional>
#include <string>

#include "shared/PatternForm.h"

namespace fu::ado {
class Connection;
}
namespace fu::forms {
class CommandButton;
class DataGrid;
}  // namespace fu::forms

// A list window: a grid of a table's rows that re-runs its query every time the window
// becomes active, Space (or a double-click) to edit the current row in its detail
// window, Insert to add one, Delete to delete one after the window's guards and the
// user's Yes, and CloseButton to leave. A window derives from it, creates its grid and
// Close button, hands them to SetListControls, and gives what is its own below.
class ListFormBase : public PatternForm {
public:
    explicit ListFormBase(const std::string& name) : PatternForm(name) {}

    // Add and Edit run the window's own precondition first (DetailPreconditionsMet), then
    // the list's; Delete has none of the window's.
    void Add();
    void Edit();
    void Delete();

    // Where a list window's controls start, in twips: Close at the top right and the grid
    // below it, so that the grid, which grows with the window to its right and bottom
    // edges, never runs under Close.
    static constexpr int kCloseTop = 60;
    static constexpr int kGridLeft = 120;
    static constexpr int kGridTop = 540;

    // The grid row that was current when a detail window was last opened; the next
    // activation brings it back.
    long RowOfGrid = 0;

protected:
    void SetListControls(fu::forms::DataGrid* grid, fu::forms::CommandButton* closeButton);

    // The window's ordered query ("SELECT * FROM Divisions ORDER BY Description").
    virtual std::string ListQuery() const = 0;
    // Points the grid's record source at sql and refreshes it.
    virtual void RequeryList(const std::string& sql) = 0;
    // Rows of the grid's record source, counted no further than limit: a list over a
    // million rows tells whether it has rows, or enough to place one, reading no more
    // keys than that.
    virtual long RecordsUpTo(long limit) const = 0;
    bool HasRecords() const { return RecordsUpTo(1) > 0; }
    // What a window's detail needs on file before it can be opened (the readings' and the
    // transactions' assets): false, after the window's own message, opens nothing. Asked
    // before the list's own check, so on an empty list the window's message is the one
    // given.
    virtual bool DetailPreconditionsMet(bool /*adding*/) { return true; }
    // Opens the detail window in add mode (id -1) or for the row id (default: the
    // window of DetailWindow through ShowDetailForm).
    virtual void OpenDetail(bool addMode, long id, bool hasRecords);
    virtual fu::forms::Form& DetailWindow() = 0;
    // The key of the current grid row, read as text from the key column.
    virtual long CurrentKey() const;
    virtual int KeyColumn() const { return 0; }
    // The window's delete guards: false (after their message) stops the delete.
    virtual bool DeleteGuardsAllow(long /*id*/) { return true; }
    // Deletes the row id of DeleteTable() on a connection of ListConnectString(), waiting
    // out locks; "That ID is no longer on file." when it is gone. True: the list must be
    // queried again.
    virtual bool DeleteRecord(long id);
    virtual std::string DeleteTable() const { return ""; }

    // Rows of other tables that belong to a list's row and go with it.
    struct DependentRows {
        // Deletes them on conn: 0, or the number of the failure.
        std::function<long(fu::ado::Connection& conn, long id)> remove;
        // Reported with that number when they could not be deleted.
        std::string failure;
        // What a row gone before the delete means: true, the list is read again to show
        // the rows left; false, it stays as it is.
        bool vanishedRowRequeries = false;
        // Whether the row's delete refreshes the Jet cache before the commit as well as
        // after it.
        bool refreshInDelete = false;
    };
    // DeleteRecord for a row with dependent rows: the dependent rows first, then the row
    // (its locks waited out), in one transaction, so a row that could not be deleted keeps
    // its dependent rows. True: the list must be queried again.
    bool DeleteWithDependentRows(long id, const DependentRows& dependents);
    // Whether Delete queries the list again however it ended (an answer of No, a vanished
    // row, a failure), not only after a deletion.
    virtual bool RequeriesAfterEveryDelete() const { return false; }
    // The connection-string variable of the list's database (MainConnect by default).
    virtual std::string& ListConnectString() const;

    void Form_Activate() override;
    void Form_Resize() override;

    fu::forms::DataGrid* grid() const { return grid_; }
    fu::forms::CommandButton* closeButton() const { return close_; }

private:
    void refreshList();
    // The one delete of a list's row, with or without dependent rows.
    bool deleteRow(long id, const DependentRows* dependents);
    fu::forms::DataGrid* grid_ = nullptr;
    fu::forms::CommandButton* close_ = nullptr;
    bool returnToRow_ = false;
};
