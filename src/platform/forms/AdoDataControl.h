#pragma once

#include <memory>
#include <string>

#include "platform/db/ado/AdoConstants.h"
#include "platform/forms/RecordsetDataControl.h"

namespace fu::ado {
class Connection;
class Recordset;
}  // namespace fu::ado

namespace fu::forms {

extern template class RecordsetDataControl<fu::ado::Recordset>;

// Connection modes and the command type the data control takes besides those of the
// ADO-style interface.
inline constexpr int adModeUnknown = 0;
inline constexpr int adModeRead = 1;
inline constexpr int adModeShareExclusive = 12;
inline constexpr int adModeShareDenyNone = 16;
inline constexpr long adCmdUnknown = 8;

// The ADO data control: a connection string and a record source, opened by Refresh.
// It keeps one connection for its whole life: a detail window takes it from
// Recordset()->ActiveConnection() and holds its edit transaction on it. When that
// connection has been closed (a window closes the reference it took), or the
// connection string has changed, the next Refresh opens a new one.
//
// The rows are read by key a page at a time whatever CursorLocation says: a client
// cursor would copy every row at each Refresh, and a list over a large table would
// pay for rows nobody looks at. The recordset sees each row's latest committed
// values; RecordCount stays exact.
class AdoDataControl : public RecordsetDataControl<fu::ado::Recordset> {
    Q_OBJECT
public:
    AdoDataControl(QWidget* parent, const std::string& name);
    ~AdoDataControl() override;

    long CacheSize() const { return cacheSize_; }
    void setCacheSize(long rows) { cacheSize_ = rows > 0 ? rows : 1; }
    int CursorLocation() const { return cursorLocation_; }
    void setCursorLocation(int location) { cursorLocation_ = location; }
    int CursorType() const { return cursorType_; }
    void setCursorType(int type) { cursorType_ = type; }
    int LockType() const { return lockType_; }
    void setLockType(int type) { lockType_ = type; }
    int CommandTimeout() const { return commandTimeout_; }
    void setCommandTimeout(int seconds) { commandTimeout_ = seconds; }
    long CommandType() const { return commandType_; }
    void setCommandType(long type) { commandType_ = type; }
    int ConnectionTimeout() const { return connectionTimeout_; }
    void setConnectionTimeout(int seconds) { connectionTimeout_ = seconds; }
    const std::string& ConnectionString() const { return connectionString_; }
    void setConnectionString(const std::string& s) { connectionString_ = s; }
    int Mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }

    fu::db::Session* session() override;
    std::optional<fu::db::Cursor> cursorOf(const std::string& sql) override;

protected:
    void openRecordset() override;
    void setValue(const std::string& field, const fu::db::Variant& value) override;
    long errorNumber(const fu::sys::RuntimeError& e) const override;
    bool isOpen(const fu::ado::Recordset& rs) const override;
    bool editing(const fu::ado::Recordset& rs) const override;

private:
    // The connection text of the connection string and mode.
    std::string makeConnectText() const;

    long cacheSize_ = 50;
    int cursorLocation_ = fu::ado::adUseClient;
    int cursorType_ = fu::ado::adOpenStatic;
    int lockType_ = fu::ado::adLockOptimistic;
    int commandTimeout_ = 30;
    long commandType_ = adCmdUnknown;
    int connectionTimeout_ = 15;
    int mode_ = adModeUnknown;
    std::string connectionString_;
    // The connection string and mode the open connection was made from.
    std::string openedFrom_;
    int openedMode_ = adModeUnknown;
    std::shared_ptr<fu::ado::Connection> connection_;
};

}  // namespace fu::forms
