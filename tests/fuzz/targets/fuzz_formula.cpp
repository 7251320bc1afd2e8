// libFuzzer target: any text as a selection formula and as a formula field, parsed and
// checked against a small set of tables, and when accepted evaluated on rows with and
// without Nulls. Nothing may crash, hang or trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/print/Formula.h"

namespace {

using fu::db::Variant;
using fu::print::FormulaScope;
using fu::print::ValueType;

// The fixed schema the parser checks names against. Both tables have the same six fields, and a
// field's index is its place in the list below. That index is also the place of its value in each
// evaluation row, so "Cost" is index 2 and every row holds a currency or Null at position 2.
class Scope final : public FormulaScope {
public:
    // Table names match exactly and case-sensitively; any other name is refused by both hasTable
    // and field().
    bool hasTable(const std::string& t) const override { return t == "Vehicles" || t == "Maintenance Transactions"; }
    std::optional<Field> field(const std::string& t, const std::string& f) const override {
        if (!hasTable(t)) return std::nullopt;
        // The order here must stay in step with the rows in LLVMFuzzerTestOneInput, since the loop
        // below turns a field's position into the row index.
        static const std::vector<std::pair<std::string, ValueType>> fields{
            {"Asset ID", ValueType::Text},         {"Mileage", ValueType::Number},  {"Cost", ValueType::Currency},
            {"Transaction Date", ValueType::Date}, {"Retired", ValueType::Boolean}, {"Photo", ValueType::Other}};
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].first == f) return Field{static_cast<int>(i), fields[i].second};
        return std::nullopt;
    }
    // Only "Label" is known, as formula 0 of type Text; the rows' formula callback answers any
    // index with a text.
    std::optional<std::pair<int, ValueType>> formula(const std::string& name) const override {
        if (name == "Label") return std::make_pair(0, ValueType::Text);
        return std::nullopt;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const Scope scope;
    // Three rows: one with a value of each field type, one all Null, and one with edge values. The
    // edge row has a quote in the text, zero mileage, the largest scaled currency, a date held as
    // text, the integer 0 in the Boolean column and a Null photo.
    static const std::vector<std::vector<Variant>> rows{
        {Variant("T-100"), Variant(41250.5), Variant::currencyFromScaled(123456789),
         Variant(fu::sys::DateTime::fromParts(2008, 1, 19, 23, 59)), Variant(true), Variant(Variant::Bytes{1, 2})},
        {Variant(), Variant(), Variant(), Variant(), Variant(), Variant()},
        {Variant("o'brien"), Variant(0.0), Variant::currencyFromScaled(INT64_MAX), Variant("2008-02-29 00:00:00"),
         Variant(0), Variant()}};
    // Each input is parsed twice, first as a selection condition and then as a formula field. The
    // try sits inside the loop, so a refusal in the first pass still lets the second run.
    for (bool condition : {true, false}) {
        try {
            const auto f =
                condition ? fu::print::Formula::parseCondition(text, scope) : fu::print::Formula::parse(text, scope);
            for (const auto& row : rows) {
                fu::print::FormulaRow r;
                r.values = &row;
                // Any formula-field reference evaluates to text, whatever index it carries.
                r.formula = [](int) { return Variant("label"); };
                (void)f.evaluate(r);
                // selects() is called only for a parsed condition; a formula field is only
                // evaluated.
                if (condition) (void)f.selects(r);
            }
        } catch (const fu::print::FormulaError& e) {
            // A refused formula must say where and what.
            if (e.message().empty() || e.position() == 0) __builtin_trap();
        }
    }
    return 0;
}
