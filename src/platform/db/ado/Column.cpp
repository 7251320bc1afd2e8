/*
 * Converts ADOX columns to the engine's column definitions and back, and serves four named
 * properties through ColumnProperty. A column bound to a stored table rebuilds itself when its
 * Default is set, while the other properties change only this object's fields. Defaults are kept
 * as expressions in the dialect, built from a Variant by defaultExpression.
 */
#include "platform/db/ado/Column.h"

#include "platform/db/Errors.h"
#include "platform/db/JetType.h"
#include "platform/db/Session.h"
#include "platform/db/ado/AdoError.h"
#include "platform/db/ado/Connection.h"
#include "platform/system/TextCase.h"

namespace fu::ado {

namespace {

// A value as a default expression of the dialect.
std::string defaultExpression(const fu::db::Variant& v) {
    using K = fu::db::Variant::Kind;
    // Null gives "", which means "no default": property() turns an empty expression back into
    // Null. A Binary value has no expression and is rejected as an invalid argument.
    switch (v.kind()) {
        case K::Null:
            return "";
        case K::Boolean:
            return v.toBool() ? "True" : "False";
        case K::Long:
        case K::Double:
        case K::Currency:
            return v.toText();
        case K::Date:
            // Dates are quoted in the text form toText produces, "yyyy-mm-dd hh:mm:ss".
            return "'" + v.toText() + "'";
        case K::Text: {
            std::string out = "'";
            // Single quotes are doubled, so O'Brien becomes 'O''Brien'.
            for (char c : v.toText()) out += c == '\'' ? std::string("''") : std::string(1, c);
            return out + "'";
        }
        case K::Binary:
            break;
    }
    throw AdoError(
        adErrInvalidArgument, adErrInvalidArgument,
        "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.");
}

[[noreturn]] void noSuchProperty() {
    throw AdoError(adErrItemNotFound, adErrItemNotFound,
                   "Item cannot be found in the collection corresponding to the requested name or ordinal.");
}
}  // namespace

// ColumnProperty holds a plain pointer, so it must not outlive the Column it came from.
fu::db::Variant ColumnProperty::Value() const { return column_->property(name_); }
void ColumnProperty::setValue(const fu::db::Variant& v) { column_->setProperty(name_, v); }

fu::db::ColumnDef Column::toColumn() const {
    const auto t = fu::db::fromAdoType(type_);
    if (!t) {
        throw AdoError(adErrInvalidArgument, adErrInvalidArgument, "Type is invalid: " + std::to_string(type_) + ".");
    }
    fu::db::ColumnDef c;
    c.name = name_;
    c.type = *t;
    // For Text, a DefinedSize of 0 or less becomes 255, so 50 stays 50 and 0 becomes 255; every
    // other type is given size 0.
    c.size = *t == fu::db::JetType::Text ? static_cast<int>(definedSize_ > 0 ? definedSize_ : 255) : 0;
    // A column is required only when the Nullable bit is clear, and never when it is Boolean or
    // autoincrement.
    c.required = (attributes_ & adColNullable) == 0 && *t != fu::db::JetType::Boolean && !autoIncrement_;
    c.allowZeroLength = allowZeroLength_;
    c.autoIncrement = autoIncrement_;
    c.defaultValue = defaultValue_;
    return c;
}

std::shared_ptr<Column> Column::fromColumn(const fu::db::ColumnDef& c) {
    auto col = std::make_shared<Column>();
    col->name_ = c.name;
    col->type_ = fu::db::adoType(c.type);
    const bool variable =
        c.type == fu::db::JetType::Text || c.type == fu::db::JetType::Memo || c.type == fu::db::JetType::LongBinary;
    // For example, a required Long gets adColFixed (1), and an optional Text gets adColNullable
    // (2).
    col->attributes_ = (c.required ? 0 : adColNullable) | (variable ? 0 : adColFixed);
    // Types other than Text take their size from the engine's defaultSize.
    col->definedSize_ = c.type == fu::db::JetType::Text ? (c.size > 0 ? c.size : 255) : fu::db::defaultSize(c.type);
    col->autoIncrement_ = c.autoIncrement;
    col->allowZeroLength_ = c.allowZeroLength;
    col->defaultValue_ = c.defaultValue;
    return col;
}

// The connection is held weakly, so a column does not keep it alive; a non-empty table_ marks the
// column as stored.
void Column::bindStored(const std::shared_ptr<Connection>& conn, const std::string& table) {
    conn_ = conn;
    table_ = table;
}

fu::db::Variant Column::property(const std::string& name) const {
    // Property names are lowered in ASCII first, so "DEFAULT" and "Default" both match.
    const std::string n = fu::sys::lowerAscii(name);
    if (n == "default") return defaultValue_.empty() ? fu::db::Variant() : fu::db::Variant(defaultValue_);
    if (n == "nullable") return fu::db::Variant((attributes_ & adColNullable) != 0);
    if (n == "autoincrement") return fu::db::Variant(autoIncrement_);
    if (n == "jet oledb:allow zero length") return fu::db::Variant(allowZeroLength_);
    noSuchProperty();
}

void Column::setProperty(const std::string& name, const fu::db::Variant& v) {
    const std::string n = fu::sys::lowerAscii(name);
    if (n == "default") {
        defaultValue_ = defaultExpression(v);
        // A column that is still a plan only keeps the expression, which toColumn then carries
        // into the table it is appended to.
        if (!table_.empty()) storeDefault();
    } else if (n == "nullable") {
        // Only the Nullable bit changes; the Fixed bit and any other bits are kept.
        attributes_ = v.toBool() ? (attributes_ | adColNullable) : (attributes_ & ~adColNullable);
    } else if (n == "autoincrement") {
        autoIncrement_ = v.toBool();
    } else if (n == "jet oledb:allow zero length") {
        allowZeroLength_ = v.toBool();
    } else {
        noSuchProperty();
    }
}

// The engine has no operation that changes a stored column's default, so the column
// is made again with it: a twin column with the default takes the values, the old one
// goes and the twin takes its name. A column just appended is the last one, so the
// order of the columns stays as it was.
void Column::storeDefault() {
    // The connection may already be gone; in that case the call fails as object-closed.
    auto conn = conn_.lock();
    if (!conn)
        throw AdoError(adErrObjectClosed, adErrObjectClosed, "Operation is not allowed when the object is closed.");
    auto& s = conn->session();
    conn->guard([&] {
        fu::db::ColumnDef stored;
        bool found = false;
        // The loop does not stop at a match, so if two names match ignoring case, the last one is
        // used.
        for (const auto& c : s.columns(table_)) {
            if (fu::sys::equalsIgnoringAsciiCase(c.name, name_)) {
                stored = c;
                found = true;
            }
        }
        // raise throws inside guard, so a missing column reaches the caller as an AdoError
        // recorded in the connection's Errors.
        if (!found) fu::db::raise(fu::db::ErrorCode::NoSuchField);
        fu::db::ColumnDef twin = stored;
        twin.name = stored.name + "__fu_default";
        twin.defaultValue = defaultValue_;
        s.addColumn(table_, twin);
        // The copy must run before the drop; otherwise the stored values would be lost along with
        // the old column.
        s.execute("UPDATE [" + table_ + "] SET [" + twin.name + "] = [" + stored.name + "]");
        s.dropColumn(table_, stored.name);
        s.renameColumn(table_, twin.name, stored.name);
    });
}

}  // namespace fu::ado
