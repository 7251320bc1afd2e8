#include "platform/db/ado/Ado.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"

namespace GenericADO {

bool AdoTableExists(const std::shared_ptr<fu::ado::Connection>& Conn, const std::string& TableName) {
    auto cat = std::make_shared<fu::ado::Catalog>();
    cat->setActiveConnection(Conn);
    for (const auto& t : cat->Tables())
        if (t->Name() == TableName) return true;
    return false;
}

bool AdoFieldExists(const std::shared_ptr<fu::ado::Connection>& Conn, const std::string& TableName,
                    const std::string& FieldName) {
    auto cat = std::make_shared<fu::ado::Catalog>();
    cat->setActiveConnection(Conn);
    if (!AdoTableExists(Conn, TableName)) {
        fu::forms::MsgBox("Table '" + TableName + "' not found in database.", fu::forms::MbInformation);
        return false;
    }
    for (const auto& t : cat->Tables()) {
        if (t->Name() != TableName) continue;
        for (const auto& c : t->Columns())
            if (c->Name() == FieldName) return true;
    }
    return false;
}

void AdoxGetFieldType(std::string& ConnectString, const std::string& TableName, const std::string& FieldName,
                      int& FieldType, int& Failed) {
    FieldType = 0;
    if (TableName.empty() || FieldName.empty()) {
        Failed = 1;
        return;
    }
    std::shared_ptr<fu::ado::Connection> conn = std::make_shared<fu::ado::Connection>();
    if (!OpenConnection(conn, ConnectString, false)) return;
    auto cat = std::make_shared<fu::ado::Catalog>();
    cat->setActiveConnection(conn);
    if (AdoTableExists(conn, TableName)) {
        auto table = cat->Tables()[TableName];
        auto& cols = table->Columns();
        for (long i = 0; i < cols.Count(); ++i)
            if (cols.Item(i)->Name() == FieldName) FieldType = cols.Item(i)->Type();
    }
    cat.reset();
    GenericTools::CloseObject(conn);
}

void AdoxAddColumn(fu::ado::Table& Tbl, const std::string& ColumnName, long ColumnType) {
    auto col = std::make_shared<fu::ado::Column>();
    col->setParentCatalog(Tbl.ParentCatalog());
    col->setName(ColumnName);
    col->setType(static_cast<int>(ColumnType));
    if (ColumnType == fu::ado::adBoolean) {
        fu::forms::DoEvents();
        col->Properties("Default").setValue(fu::db::Variant(true));
    } else {
        col->setAttributes(fu::ado::adColNullable);
    }
    Tbl.Columns().Append(col, fu::ado::adVarWChar, 0);
}

}  // namespace GenericADO
