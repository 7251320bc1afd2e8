#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/ListFormBase.h"

namespace fu::forms {
class AdoDataControl;
}

// A list window of a reference table: the grid sits on an ADO data control of its own,
// which Load points at a query that selects no row and every activation at the window's
// ordered query. A data-control error the program does not keep quiet about puts the
// empty query back, so the grid stays empty until the next activation. The windows of
// divisions, classes, maintenance and fuel types, and the two price logs are written on it
// and give their table, queries, columns and delete rules.
class ReferenceListForm : public ListFormBase {
public:
    ReferenceListForm(const std::string& name, const std::string& caption, const std::string& gridName,
                      const std::string& controlName, const std::string& closeName = "CloseButton");

    fu::forms::AdoDataControl* dataControl() const { return data_; }

protected:
    // The query that selects no row, set at Load and after a data-control error.
    virtual std::string EmptyQuery() const = 0;
    // Fixed columns (each captioned with its field name); none: one column per field.
    void SetColumns(const std::vector<std::string>& fields);
    // A key of the grid the window answers itself before the list's own keys (Space,
    // Insert, Delete) are looked at; true: handled.
    virtual bool GridKeyHandled(int /*keyCode*/) { return false; }
    // Whether a resize in the normal state keeps the window at least at its design size.
    virtual bool KeepsDesignSize() const { return true; }

    void RequeryList(const std::string& sql) override;
    long RecordsUpTo(long limit) const override;
    std::string& ListConnectString() const override;
    // The connection string variable of the table's database (the main database).
    virtual std::string& ConnectString() const;

    void Form_Load() override;
    void Form_Resize() override;

    // A guard query, read forward-only and read-only on a connection of the list's
    // database: whether any row answers it; nothing when the connection cannot be opened
    // (the delete must stop then, as when a row answers).
    std::optional<bool> AnyRow(const std::string& sql) const;

private:
    void setUpDataControl();
    fu::forms::AdoDataControl* data_;
};
