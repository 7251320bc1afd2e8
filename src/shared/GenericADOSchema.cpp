/*
 * Answers schema questions through an ADOX catalogue bound to the caller's connection. When no
 * stored table matches a name, it falls back to the session's views. A view's columns come from a
 * query that returns no rows. AdoxGetFieldType opens a connection of its own through
 * OpenConnection and reads a column's type from either source. AdoxAddColumn appends a new column
 * to a table of a catalogue.
 */
#include <utility>
#include <vector>

#include "platform/db/ado/Ado.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"

namespace GenericADO {

namespace {

// The report catalogue reads two views as tables ("Asset Classes", "Asset Maintenance
// Schedule"), and saved queries name them as tables, so the probes see views too. The
// catalogue lists stored tables only; a view is found by its exact name.
bool IsView(const std::shared_ptr<fu::ado::Connection>& Conn, const std::string& Name) {
    for (const auto& v : Conn->session().views())
        if (v.name == Name) return true;
    return false;
}

// The columns of a view as a query over it returns them: name and ADO type number.
std::vector<std::pair<std::string, int>> ViewColumns(const std::shared_ptr<fu::ado::Connection>& Conn,
                                                     const std::string& Name) {
    std::vector<std::pair<std::string, int>> out;
    auto rs = std::make_shared<fu::ado::Recordset>();
    // "WHERE 1 = 0" returns no rows, so only the field list is read; the brackets let names with
    // spaces, such as the two report views, through.
    rs->Open("SELECT * FROM [" + Name + "] WHERE 1 = 0", Conn, fu::ado::adOpenKeyset, fu::ado::adLockReadOnly);
    for (int i = 0; i < rs->FieldCount(); ++i) out.emplace_back(rs->Fields(i).Name(), rs->Fields(i).Type());
    rs->Close();
    return out;
}

}  // namespace

bool AdoTableExists(const std::shared_ptr<fu::ado::Connection>& Conn, const std::string& TableName) {
    auto cat = std::make_shared<fu::ado::Catalog>();
    cat->setActiveConnection(Conn);
    for (const auto& t : cat->Tables())
        if (t->Name() == TableName) return true;
    // No stored table has that exact name, so the views decide; a name that differs only in case
    // is not found.
    return IsView(Conn, TableName);
}

bool AdoFieldExists(const std::shared_ptr<fu::ado::Connection>& Conn, const std::string& TableName,
                    const std::string& FieldName) {
    auto cat = std::make_shared<fu::ado::Catalog>();
    cat->setActiveConnection(Conn);
    if (!AdoTableExists(Conn, TableName)) {
        // A missing table is reported to the user here as well as answered false.
        fu::forms::MsgBox("Table '" + TableName + "' not found in database.", fu::forms::MbInformation);
        return false;
    }
    for (const auto& t : cat->Tables()) {
        if (t->Name() != TableName) continue;
        for (const auto& c : t->Columns())
            if (c->Name() == FieldName) return true;
        // A stored table that lacks the field answers false at once; the views are searched only
        // when no stored table has the name.
        return false;
    }
    for (const auto& [name, type] : ViewColumns(Conn, TableName))
        if (name == FieldName) return true;
    return false;
}

std::vector<std::string> AdoFieldNames(const std::shared_ptr<fu::ado::Connection>& Conn, const std::string& TableName) {
    std::vector<std::string> names;
    auto cat = std::make_shared<fu::ado::Catalog>();
    cat->setActiveConnection(Conn);
    for (const auto& t : cat->Tables()) {
        if (t->Name() != TableName) continue;
        auto& cols = t->Columns();
        // Columns are read by index, so the names keep the catalogue's order.
        for (long i = 0; i < cols.Count(); ++i) names.push_back(cols.Item(i)->Name());
        return names;
    }
    if (IsView(Conn, TableName))
        for (const auto& [name, type] : ViewColumns(Conn, TableName)) names.push_back(name);
    return names;
}

void AdoxGetFieldType(std::string& ConnectString, const std::string& TableName, const std::string& FieldName,
                      int& FieldType, int& Failed) {
    FieldType = 0;
    // Empty names set Failed and return with FieldType 0; otherwise Failed is left as the caller
    // set it, and FieldType stays 0 when the open fails, the table is missing or no column
    // matches.
    if (TableName.empty() || FieldName.empty()) {
        Failed = 1;
        return;
    }
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    conn = std::make_shared<fu::ado::Connection>();
    if (!OpenConnection(conn, ConnectString, false)) return;
    // Made after the holder: the catalogue goes before the connection closes.
    auto cat = std::make_shared<fu::ado::Catalog>();
    cat->setActiveConnection(conn);
    if (AdoTableExists(conn, TableName)) {
        if (IsView(conn, TableName)) {
            for (const auto& [name, type] : ViewColumns(conn, TableName))
                if (name == FieldName) FieldType = type;
        } else {
            auto table = cat->Tables()[TableName];
            auto& cols = table->Columns();
            for (long i = 0; i < cols.Count(); ++i)
                if (cols.Item(i)->Name() == FieldName) FieldType = cols.Item(i)->Type();
        }
    }
}

void AdoxAddColumn(fu::ado::Table& Tbl, const std::string& ColumnName, long ColumnType) {
    auto col = std::make_shared<fu::ado::Column>();
    col->setParentCatalog(Tbl.ParentCatalog());
    col->setName(ColumnName);
    col->setType(static_cast<int>(ColumnType));
    // A Boolean column gets a default of true; every other type is made nullable instead.
    if (ColumnType == fu::ado::adBoolean) {
        fu::forms::DoEvents();
        col->Properties("Default").setValue(fu::db::Variant(true));
    } else {
        col->setAttributes(fu::ado::adColNullable);
    }
    Tbl.Columns().Append(col, fu::ado::adVarWChar, 0);
}

}  // namespace GenericADO
