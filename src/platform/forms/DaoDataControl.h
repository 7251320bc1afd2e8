#pragma once

#include <memory>
#include <string>

#include "platform/db/dao/DaoConstants.h"
#include "platform/forms/DataControl.h"

namespace fu::dao {
class Database;
class Recordset;
}  // namespace fu::dao

namespace fu::forms {

// The DAO data control: a database file and a record source, opened by Refresh in the
// default workspace (so the workspace's transactions cover it). It keeps its database
// open for its whole life and opens it again only when DatabaseName changes or the
// database was closed. A bare table name opens a dynaset of the table, as any SQL
// text does; RecordsetType dbOpenTable asks for a table-type recordset instead.
class DaoDataControl : public DataControl {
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

    // The recordset of the last Refresh; nullptr before the first one and after a
    // failed one.
    std::shared_ptr<fu::dao::Recordset> Recordset() const { return recordset_; }
    std::shared_ptr<fu::dao::Database> Database() const { return database_; }

    long RecordCount() override;
    fu::db::Session* session() override;
    bool hasCurrentRow() override;
    std::optional<fu::db::Variant> currentValue(const std::string& field) override;
    std::optional<fu::db::JetType> fieldType(const std::string& field) override;
    bool editPending() override;

protected:
    void openRecordset() override;
    void closeRecordset() override;
    void setValue(const std::string& field, const fu::db::Variant& value) override;

private:
    int fieldIndex(const std::string& field) const;

    std::string databaseName_;
    int recordsetType_ = fu::dao::dbOpenDynaset;
    bool readOnly_ = false;
    bool exclusive_ = false;
    std::string openedWith_;
    std::shared_ptr<fu::dao::Database> database_;
    std::shared_ptr<fu::dao::Recordset> recordset_;
};

}  // namespace fu::forms
