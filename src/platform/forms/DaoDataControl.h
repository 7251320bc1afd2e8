#pragma once

#include <memory>
#include <string>

#include "platform/db/dao/DaoConstants.h"
#include "platform/forms/RecordsetDataControl.h"

namespace fu::dao {
class Database;
class Recordset;
}  // namespace fu::dao

namespace fu::forms {

extern template class RecordsetDataControl<fu::dao::Recordset>;

// The DAO data control: a database file and a record source, opened by Refresh in the
// default workspace (so the workspace's transactions cover it). It keeps its database
// open for its whole life and opens it again only when DatabaseName changes or the
// database was closed. A bare table name opens a dynaset of the table, as any SQL
// text does; RecordsetType dbOpenTable asks for a table-type recordset instead.
class DaoDataControl : public RecordsetDataControl<fu::dao::Recordset> {
    Q_OBJECT
public:
    DaoDataControl(QWidget* parent, const std::string& name);
    ~DaoDataControl() override;

    const std::string& DatabaseName() const { return databaseName_; }
    void setDatabaseName(const std::string& path) { databaseName_ = path; }
    int RecordsetType() const { return recordsetType_; }
    void setRecordsetType(int type) { recordsetType_ = type; }
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    bool Exclusive() const { return exclusive_; }
    void setExclusive(bool on) { exclusive_ = on; }

    std::shared_ptr<fu::dao::Database> Database() const { return database_; }

    fu::db::Session* session() override;

protected:
    void openRecordset() override;
    void setValue(const std::string& field, const fu::db::Variant& value) override;
    bool isOpen(const fu::dao::Recordset& rs) const override;
    bool editing(const fu::dao::Recordset& rs) const override;

private:
    std::string databaseName_;
    int recordsetType_ = fu::dao::dbOpenDynaset;
    bool readOnly_ = false;
    bool exclusive_ = false;
    std::string openedWith_;
    std::shared_ptr<fu::dao::Database> database_;
};

}  // namespace fu::forms
