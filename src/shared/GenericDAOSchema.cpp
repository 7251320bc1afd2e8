/*
 * Checks for tables and fields by a linear scan that compares names with ==, and appends new
 * fields to a table definition. Each added field is made optional. Text and memo fields also
 * accept zero-length values.
 */
#include "platform/db/dao/Database.h"
#include "platform/db/dao/TableDef.h"
#include "shared/GenericDAO.h"

namespace GenericDAO {

bool TableExists(fu::dao::Database& Db, const std::string& TableName) {
    auto& defs = Db.TableDefs();
    const int n = defs.Count();
    for (int i = 0; i < n; ++i)
        if (defs.Item(i)->Name() == TableName) return true;
    return false;
}

bool FieldExists(fu::dao::TableDef& Td, const std::string& FieldName) {
    auto& fields = Td.Fields();
    const int n = fields.Count();
    for (int i = 0; i < n; ++i)
        if (fields.Item(i)->Name() == FieldName) return true;
    return false;
}

void AddField(fu::dao::TableDef& Td, const std::string& FieldName, int FieldType) {
    auto f = Td.CreateField(FieldName, FieldType);
    f->setRequired(false);
    // Only memo fields accept an empty value here; other types keep the engine's setting.
    if (FieldType == fu::dao::dbMemo) f->setAllowZeroLength(true);
    Td.Fields().Append(f);
}

void AddTextField(fu::dao::TableDef& Td, const std::string& FieldName, int Size) {
    auto f = Td.CreateField(FieldName, fu::dao::dbText, Size);
    f->setRequired(false);
    f->setAllowZeroLength(true);
    Td.Fields().Append(f);
}

void AddAutoNumberField(fu::dao::TableDef& Td, const std::string& FieldName) {
    auto f = Td.CreateField(FieldName, fu::dao::dbLong);
    f->setRequired(false);
    // The auto-increment attribute is placed on a Long field, so the engine numbers the rows.
    f->setAttributes(fu::dao::dbAutoIncrField);
    Td.Fields().Append(f);
}

}  // namespace GenericDAO
