#pragma once

#include <memory>
#include <string>

#include "shared/DetailFormBase.h"

namespace fu::dao {
class Database;
class Recordset;
class Workspace;
}  // namespace fu::dao

// A detail window whose row is held through the DAO-style interface. At its first
// activation it selects the row (in add mode it first writes a placeholder row, whose
// ID the window then carries) and puts it into edit mode, which takes the row's lock; a
// row held elsewhere leaves the window for reading only (no OK). OK validates, stamps
// the audit fields and saves with the lock wait; a save that fails keeps the window open
// with the user's edits. Cancel deletes the placeholder of add mode or gives the edit up.
//
// A window derives from it, creates its controls and OK and Cancel buttons (handing the
// buttons to SetDetailButtons), and gives what is its own below.
class DaoDetailForm : public DetailFormBase {
public:
    explicit DaoDetailForm(const std::string& name) : DetailFormBase(name) {}
    ~DaoDetailForm() override;

    void OKButton_Click() override;
    void CancelButton_Click() override;

    // The record source (the selected row), while the window holds it.
    fu::dao::Recordset* record() const { return rs_.get(); }
    // The database the window opened for its row (nullptr when the record source is
    // another's, or before the row is read): checks run on its session see the row as
    // the window holds it.
    fu::dao::Database* database() const { return db_.get(); }

protected:
    // The query of the one row ("SELECT * FROM [Divisions] WHERE [ID] = " + id).
    virtual std::string RecordSql(long id) const = 0;
    // The database's path variable (the data-location window may rebuild it).
    virtual std::string& DatabasePath() const;
    // Runs sql as the window's record source and returns its recordset (nullptr when the
    // database cannot be opened). The default opens DatabasePath() in a workspace of the
    // window's own and a dynaset on sql; a window with a DAO data control points the
    // control at sql, refreshes it and hands back the control's recordset.
    virtual std::shared_ptr<fu::dao::Recordset> OpenRecordSource(const std::string& sql);
    // The window's neutral values for the table's required fields, in add mode.
    virtual void SetNeutralValues(fu::dao::Recordset& /*rs*/) {}
    // Shows the row in the window's controls; by default the field table's lines.
    virtual void ShowRecord(fu::dao::Recordset& rs) { Fields().Show(rs); }
    // Puts the controls' values into the row; by default the field table's lines.
    virtual void StoreFields(fu::dao::Recordset& rs) { Fields().Store(rs); }
    // A window opened only to look at its row takes no lock and shows no OK.
    virtual bool ForReadingOnly() const { return false; }

    // What OK does short of closing the window: validates, stores the controls' values,
    // stamps the audit fields and saves with the lock wait, then gives the row up. False
    // (the row still held, the user's edits kept) when a check or the save failed.
    bool SaveRecord();

    void FirstActivation() override;
    void CloseRecord() override;

private:
    bool selectRow(bool& found);

    std::shared_ptr<fu::dao::Workspace> ws_;
    std::shared_ptr<fu::dao::Database> db_;
    std::shared_ptr<fu::dao::Recordset> rs_;
};
