#pragma once

#include <string>

#include "platform/db/Schema.h"

namespace fu::dao {

// A field definition: a table's column, an index's field (Attributes dbDescending) or
// a relation's field pair (ForeignName). A field made by CreateField is not stored
// until it is appended to a stored table's Fields.
class Field {
public:
    Field() = default;
    explicit Field(std::string name, int type = 10, long size = 0);

    const std::string& Name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    int Type() const { return type_; }
    void setType(int t) { type_ = t; }
    // Text: the declared width; other types their byte width.
    long Size() const;
    void setSize(long s) { size_ = s; }
    bool AllowZeroLength() const { return allowZeroLength_; }
    void setAllowZeroLength(bool b) { allowZeroLength_ = b; }
    // dbAutoIncrField (16) marks an AutoNumber; on an index field dbDescending (1).
    long Attributes() const { return attributes_; }
    void setAttributes(long a) { attributes_ = a; }
    bool Required() const { return required_; }
    void setRequired(bool b) { required_ = b; }
    const std::string& DefaultValue() const { return defaultValue_; }
    void setDefaultValue(const std::string& v) { defaultValue_ = v; }
    const std::string& ForeignName() const { return foreignName_; }
    void setForeignName(const std::string& n) { foreignName_ = n; }
    int OrdinalPosition() const { return ordinal_; }

    // Between the definition and the engine's column description.
    fu::db::ColumnDef toColumn() const;
    static Field fromColumn(const fu::db::ColumnDef& c);

private:
    std::string name_;
    int type_ = 10;
    long size_ = 0;
    bool allowZeroLength_ = false;
    long attributes_ = 0;
    bool required_ = false;
    std::string defaultValue_;
    std::string foreignName_;
    int ordinal_ = 0;
};

}  // namespace fu::dao
