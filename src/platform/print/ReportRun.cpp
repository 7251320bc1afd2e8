/*
 * Orders and groups a report's values, and answers the run's lookups of formulas and section
 * formats. Each value becomes a key ranked Null before value, then compared by number, then by
 * case-folded text. Two group values are the same when that sort comparison gives zero. Formula
 * evaluation passes itself down so that a formula can read the other formula fields on the same
 * row.
 */
#include "platform/print/ReportRun.h"

#include <QString>

#include "platform/system/TextCase.h"

namespace fu::print {

using fu::db::Variant;

namespace {

// Sort key of one value: Nulls first, then by value; text without regard to case.
struct SortKey {
    // Which field decides depends on the type: Text and the default case leave number at 0 so text
    // decides, while Date, Currency, Number and Boolean leave text empty so number decides.
    int rank = 0;  // 0 Null, 1 value
    double number = 0;
    std::string text;
};

SortKey sortKey(const Variant& v, ValueType type) {
    SortKey k;
    if (v.isNull()) return k;
    k.rank = 1;
    try {
        switch (type) {
            case ValueType::Text:
                k.text = QString::fromStdString(v.toText()).toCaseFolded().toStdString();
                break;
            case ValueType::Date:
                if (v.kind() == Variant::Kind::Date)
                    k.number = static_cast<double>(v.toDate().secondsSinceEpoch());
                else if (auto d = fu::sys::DateTime::fromIso(v.toText()))
                    k.number = static_cast<double>(d->secondsSinceEpoch());
                break;
            case ValueType::Currency:
            case ValueType::Number:
                k.number = v.toDouble();
                break;
            case ValueType::Boolean:
                // True maps to -1 and false to 0, so true sorts before false.
                k.number = v.toBool() ? -1 : 0;
                break;
            default:
                k.text = v.toText();
                break;
        }
    } catch (...) {
        // A value that cannot be converted to its type ranks as Null, so it sorts and groups with
        // the Nulls.
        k.rank = 0;
    }
    return k;
}

int compareKeys(const SortKey& a, const SortKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
    if (a.number != b.number) return a.number < b.number ? -1 : 1;
    const int c = a.text.compare(b.text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int compareForSort(const Variant& a, const Variant& b, ValueType type) {
    return compareKeys(sortKey(a, type), sortKey(b, type));
}

bool sameGroupValue(const Variant& a, const Variant& b, ValueType type) { return compareForSort(a, b, type) == 0; }

ReportRun::ReportRun() = default;
ReportRun::~ReportRun() {
    // The rows select through this run's formulas: they go before anything else of it.
    rows.reset();
}

int ReportRun::formulaIndex(const std::string& name) const {
    for (std::size_t i = 0; i < definition->formulas.size(); ++i)
        if (fu::sys::equalsIgnoringAsciiCase(definition->formulas[i].name, name)) return static_cast<int>(i);
    // -1 when no formula's name matches (ASCII case ignored); the first match wins.
    return -1;
}

Variant ReportRun::evaluate(const Formula& f, const std::vector<Variant>* row) const {
    FormulaRow r;
    r.values = row;
    // A formula that reads formula field i evaluates it again on the same row; an index outside
    // the list reads Null.
    r.formula = [this, row](int i) -> Variant {
        if (i < 0 || static_cast<std::size_t>(i) >= formulas.size()) return Variant();
        return evaluate(formulas[static_cast<std::size_t>(i)], row);
    };
    return f.evaluate(r);
}

SectionFormat ReportRun::section(int code) const {
    auto it = sections.find(code);
    // A code with no entry gets the defaults: visible, with no page break before or after.
    return it == sections.end() ? SectionFormat{} : it->second;
}

}  // namespace fu::print
