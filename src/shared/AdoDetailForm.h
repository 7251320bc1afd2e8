#pragma once

#include <memory>
#include <string>

#include "shared/DetailFormBase.h"

namespace fu::ado {
class Connection;
class Recordset;
}  // namespace fu::ado

// A detail window whose row is held through the ADO-style interface: a server-side
// keyset recordset with pessimistic locking on the one row. At its first activation it
// selects the row (in add mode it first writes and commits a placeholder row, whose ID
// the window then carries), probes the row's lock by writing one field back, and holds a
// transaction on the row's connection until OK commits it or Cancel rolls it back. A row
// held elsewhere leaves the window for reading only: no OK, edit controls disabled. A
// save that fails keeps the window open, the transaction uncommitted, with the user's
// edits.
class AdoDetailForm : public DetailFormBase {
public:
    explicit AdoDetailForm(const std::string& name) : DetailFormBase(name) {}
    ~AdoDetailForm() override;

    void OKButton_Click() override;
    void CancelButton_Click() override;

    fu::ado::Recordset* record() const { return rs_.get(); }
    // The transaction of the edit is open on this connection.
    bool HoldsTransaction() const { return held_ != nullptr; }

protected:
    // The query of the one row ("SELECT * FROM [Divisions] WHERE [ID] = " + id).
    virtual std::string RecordSql(long id) const = 0;
    // The connection-string variable of the window's database (MainConnect by default).
    virtual std::string& ConnectString() const;
    // The field written back to probe the row's lock.
    virtual std::string LockField() const = 0;
    // Runs sql as the window's record source and returns its recordset (nullptr when the
    // database cannot be reached). The default opens a connection of the window's own
    // on ConnectString() and a server-side keyset recordset with pessimistic locking; a
    // window with an ADO data control points the control at sql, refreshes it and hands
    // back the control's recordset (configured with cursor location 2 and cache size 1).
    virtual std::shared_ptr<fu::ado::Recordset> OpenRecordSource(const std::string& sql);
    virtual void SetNeutralValues(fu::ado::Recordset& /*rs*/) {}
    // Shows the row in the window's controls (the Bound lines of the field table are the
    // data control's); by default the field table's other lines.
    virtual void ShowRecord(fu::ado::Recordset& rs) { Fields().Show(rs); }
    // Puts the controls' values into the row; by default the field table's lines.
    virtual void StoreFields(fu::ado::Recordset& rs) { Fields().Store(rs); }

    void FirstActivation() override;
    void CloseRecord() override;

private:
    bool selectRow(bool& found);
    bool writePlaceholder();
    void endHeld(bool commit);

    std::shared_ptr<fu::ado::Connection> conn_;
    std::shared_ptr<fu::ado::Recordset> rs_;
    std::shared_ptr<fu::ado::Connection> held_;
};
