#pragma once

#include <QPointer>

#include <string>
#include <vector>

#include "platform/db/Cursor.h"
#include "platform/db/Errors.h"
#include "platform/forms/RowSource.h"

namespace fu::forms {

class DataSource;

// The rows of a data control's record source for grids and lists: the keys are read
// when the source runs, the rows by key a page at a time when a grid first shows
// them, each read a short statement of its own on the control's session (nothing
// stays open between two reads, so other sessions commit freely). The keys too are
// read as the grid needs them: the first block when the source runs, more as the
// user scrolls. Only the columns the grids and lists name are read, and large
// binary values (a photograph) never: no grid or list shows them.
class RecordSourceRows : public RowSource {
public:
    explicit RecordSourceRows(DataSource* control);

    std::vector<std::string> columnNames() const override;
    std::vector<std::string> qualifiedNames() const override;
    bool columnIsDate(int column) const override;
    int rowCount() const override;
    bool moreRows() const override;
    void needColumns(const std::vector<int>& columns) override;
    void readRowsTo(int rows) override;
    // Runs the text on the control's present session (the control's Refresh).
    void run(const std::string& sql);
    // Runs the text of the control's last Refresh again (a grid's Refresh).
    void refresh() override;
    // Forgets the rows (the control failed or closed).
    void clear();

protected:
    std::vector<RowValues> fetchRows(int first, int count) override;
    std::vector<ValueRow> fetchValueRows(int first, int count) override;

private:
    void reportOnce(const fu::db::EngineError& e);
    QPointer<DataSource> control_;
    std::string sql_;
    fu::db::Cursor cursor_;
    bool open_ = false;
    bool failed_ = false;      // a page read failed: reported once until the next refresh
    std::vector<int> needed_;  // the columns viewers read (none named: every column)
    void narrow();
};

}  // namespace fu::forms
