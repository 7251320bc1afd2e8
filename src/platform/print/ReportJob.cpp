#include "platform/print/ReportJob.h"

#include <QString>

#include <algorithm>
#include <numeric>

#include "platform/db/Session.h"

namespace fu::print {

using fu::db::Variant;

namespace {

bool iequals(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

ValueType typeOf(fu::db::JetType t) {
    using fu::db::JetType;
    switch (t) {
        case JetType::Boolean:
            return ValueType::Boolean;
        case JetType::Byte:
        case JetType::Integer:
        case JetType::Long:
        case JetType::Single:
        case JetType::Double:
            return ValueType::Number;
        case JetType::Currency:
            return ValueType::Currency;
        case JetType::Date:
            return ValueType::Date;
        case JetType::Text:
        case JetType::Memo:
            return ValueType::Text;
        default:
            return ValueType::Other;
    }
}

std::string bracket(const std::string& name) {
    if (name.find(']') != std::string::npos || name.find('[') != std::string::npos)
        throw JobError("The name '" + name + "' cannot be read by the report engine (it holds a bracket).");
    return "[" + name + "]";
}

// Sort key of one value: Nulls first, then by value; text without regard to case.
struct SortKey {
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
                k.number = v.toBool() ? -1 : 0;
                break;
            default:
                k.text = v.toText();
                break;
        }
    } catch (...) {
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

// The schema of the report's tables as the database has them: every column of every
// table is one slot of the rows the query returns.
struct ReportJob::Bound : FormulaScope {
    struct Slot {
        int table = 0;
        std::string column;
        ValueType type = ValueType::Text;
    };
    const ReportDefinition* def = nullptr;
    std::string database;
    std::vector<Slot> cols;
    std::string sql;
    // Formula fields visible to the formula being parsed: those before it.
    std::vector<std::pair<std::string, ValueType>> formulas;

    int tableIndex(const std::string& alias) const {
        for (std::size_t i = 0; i < def->tables.size(); ++i)
            if (iequals(def->tables[i].alias, alias)) return static_cast<int>(i);
        return -1;
    }
    bool hasTable(const std::string& table) const override { return tableIndex(table) >= 0; }
    std::optional<Field> field(const std::string& table, const std::string& field) const override {
        const int t = tableIndex(table);
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (cols[i].table == t && iequals(cols[i].column, field)) return Field{static_cast<int>(i), cols[i].type};
        return std::nullopt;
    }
    std::optional<std::pair<int, ValueType>> formula(const std::string& name) const override {
        for (std::size_t i = 0; i < formulas.size(); ++i)
            if (iequals(formulas[i].first, name)) return std::make_pair(static_cast<int>(i), formulas[i].second);
        return std::nullopt;
    }
    // The slot of "Alias.Field".
    int slotOf(const std::string& dotted) const {
        for (std::size_t dot = dotted.find('.'); dot != std::string::npos; dot = dotted.find('.', dot + 1))
            if (auto f = field(dotted.substr(0, dot), dotted.substr(dot + 1))) return f->column;
        return -1;
    }
};

int ReportRun::formulaIndex(const std::string& name) const {
    for (std::size_t i = 0; i < definition->formulas.size(); ++i)
        if (iequals(definition->formulas[i].name, name)) return static_cast<int>(i);
    return -1;
}

Variant ReportRun::evaluate(const Formula& f, const std::vector<Variant>* row) const {
    FormulaRow r;
    r.values = row;
    r.formula = [this, row](int i) -> Variant {
        if (i < 0 || static_cast<std::size_t>(i) >= formulas.size()) return Variant();
        return evaluate(formulas[static_cast<std::size_t>(i)], row);
    };
    return f.evaluate(r);
}

SectionFormat ReportRun::section(int code) const {
    auto it = sections.find(code);
    return it == sections.end() ? SectionFormat{} : it->second;
}

ReportJob::ReportJob(ReportDefinition definition) : def_(std::move(definition)) {
    for (const auto& t : def_.tables) {
        databases_.push_back("");
        sources_.push_back(t.source);
    }
}

ReportJob::~ReportJob() = default;

std::string ReportJob::tableDatabase(int index) const { return databases_.at(static_cast<std::size_t>(index)); }
std::string ReportJob::tableSource(int index) const { return sources_.at(static_cast<std::size_t>(index)); }

void ReportJob::setTableLocation(int index, const std::string& database, const std::string& source) {
    if (index < 0 || index >= tableCount())
        throw JobError("The report has no table number " + std::to_string(index) + " (it has " +
                       std::to_string(tableCount()) + ").");
    if (database.empty()) throw JobError("The table location names no database file.");
    databases_[static_cast<std::size_t>(index)] = database;
    if (!source.empty()) sources_[static_cast<std::size_t>(index)] = source;
    unbind();
}

void ReportJob::unbind() {
    bound_.reset();
    run_.reset();
}

ReportJob::Bound& ReportJob::bind() {
    if (bound_) return *bound_;
    auto b = std::make_unique<Bound>();
    b->def = &def_;
    b->database = databases_.front();
    if (b->database.empty())
        throw JobError("The report's tables have no database location; set the table location first.");
    for (const auto& d : databases_)
        if (d != b->database) throw JobError("The report's tables must all be read from one database file.");
    try {
        fu::db::OpenOptions options;
        options.readOnly = true;
        auto session = fu::db::Session::open(b->database, options);
        std::string select, from;
        for (std::size_t t = 0; t < def_.tables.size(); ++t) {
            const std::string& source = sources_[t];
            if (!session->tableExists(source))
                throw JobError("The report reads the table '" + source + "', which the database '" + b->database +
                               "' does not have.");
            auto probe =
                session->query("SELECT * FROM " + bracket(source) + " WHERE 1 = 0", {}, fu::db::CursorKind::Snapshot);
            const std::string alias = bracket(def_.tables[t].alias);
            for (const auto& c : probe.columns()) {
                const std::string name = c.column.empty() ? c.name : c.name;
                select += (select.empty() ? "" : ", ") + alias + "." + bracket(name);
                b->cols.push_back(Bound::Slot{static_cast<int>(t), name, typeOf(c.type)});
            }
            std::string item = bracket(source);
            if (!iequals(source, def_.tables[t].alias)) item += " AS " + alias;
            if (t == 0) {
                from = item;
                continue;
            }
            const auto& joined = def_.tables[t];
            from += joined.join == JoinKind::Left    ? " LEFT JOIN "
                    : joined.join == JoinKind::Right ? " RIGHT JOIN "
                                                     : " INNER JOIN ";
            from += item + " ON ";
            for (std::size_t k = 0; k < joined.on.size(); ++k) {
                std::string sides[2];
                const std::string pair[2] = {joined.on[k].first, joined.on[k].second};
                for (int s = 0; s < 2; ++s) {
                    const int slot = b->slotOf(pair[s]);
                    if (slot < 0)
                        throw JobError("The report definition '" + def_.file + "', line " +
                                       std::to_string(joined.line) + ": the joined field {" + pair[s] +
                                       "} is not in its table.");
                    const auto& sl = b->cols[static_cast<std::size_t>(slot)];
                    sides[s] =
                        bracket(def_.tables[static_cast<std::size_t>(sl.table)].alias) + "." + bracket(sl.column);
                }
                from += (k ? " AND " : "") + sides[0] + " = " + sides[1];
            }
        }
        b->sql = "SELECT " + select + " FROM " + from;
    } catch (const JobError&) {
        throw;
    } catch (const std::exception& e) {
        throw JobError("The report's database '" + b->database + "' cannot be read: " + e.what());
    }
    bound_ = std::move(b);
    return *bound_;
}

void ReportJob::setFormula(const std::string& name, const std::string& text) {
    const FormulaSpec* declared = def_.formula(name);
    if (!declared) throw JobError("The report has no formula field named '" + name + "'.");
    // Checked now when the tables can be read; otherwise when the report runs.
    std::unique_ptr<Bound> scratch;
    try {
        Bound& b = bind();
        b.formulas.clear();
        for (const auto& f : def_.formulas) {
            if (&f == declared) break;
            b.formulas.emplace_back(f.name, ValueType::Other);
        }
        Formula::parse(text, b);
        b.formulas.clear();
    } catch (const FormulaError& e) {
        if (bound_) bound_->formulas.clear();
        throw JobError("The formula {@" + declared->name + "} cannot be used. " + e.what());
    } catch (const JobError&) {
        // No database yet: a formula without fields can still be checked now.
        struct NoTables : FormulaScope {
            bool hasTable(const std::string&) const override { return false; }
            std::optional<Field> field(const std::string&, const std::string&) const override { return std::nullopt; }
        } none;
        if (text.find('{') == std::string::npos) {
            try {
                Formula::parse(text, none);
            } catch (const FormulaError& e) {
                throw JobError("The formula {@" + declared->name + "} cannot be used. " + e.what());
            }
        }
    }
    formulaTexts_[declared->name] = text;
    run_.reset();
}

void ReportJob::setSelection(const std::string& text) {
    try {
        bool blank = true;
        for (unsigned char c : text) blank = blank && (std::isspace(c) || c == 0xA0 || c == 0xC2);
        if (!blank) Formula::parseCondition(text, bind());
    } catch (const FormulaError& e) {
        throw JobError(std::string("The selection formula cannot be used. ") + e.what());
    }
    selection_ = text;
    run_.reset();
}

std::string ReportJob::selection() const { return selection_ ? *selection_ : def_.selection; }

void ReportJob::setSortField(int index, const std::string& field, bool descending) {
    if (index < 0 || index >= static_cast<int>(kMaxDefinitionItems))
        throw JobError("A sort field number must be from 0 to " + std::to_string(kMaxDefinitionItems - 1) + ".");
    std::string inner;
    if (!readBracedField(field, inner))
        throw JobError("The sort field '" + field + "' is not written as {Table.Field}.");
    Bound& b = bind();
    if (b.slotOf(inner) < 0) throw JobError("The sort field " + field + " is not a field of the report's tables.");
    sortFields_[index] = {inner, descending};
    run_.reset();
}

std::vector<int> ReportJob::sectionCodes() const {
    std::vector<int> codes{kSectionReportHeader, kSectionPageHeader};
    for (int g = 0; g < groupCount(); ++g) codes.push_back(kSectionGroupHeader + g);
    codes.push_back(kSectionDetails);
    for (int g = groupCount() - 1; g >= 0; --g) codes.push_back(kSectionGroupFooter + g);
    codes.push_back(kSectionReportFooter);
    codes.push_back(kSectionPageFooter);
    return codes;
}

bool ReportJob::hasSection(int code) const {
    const auto codes = sectionCodes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

SectionFormat ReportJob::sectionFormat(int code) const {
    if (!hasSection(code)) throw JobError("The report has no section with the code " + std::to_string(code) + ".");
    auto it = sections_.find(code);
    return it == sections_.end() ? SectionFormat{} : it->second;
}

void ReportJob::setSectionFormat(int code, const SectionFormat& format) {
    if (!hasSection(code)) throw JobError("The report has no section with the code " + std::to_string(code) + ".");
    sections_[code] = format;
    run_.reset();
}

const ReportRun& ReportJob::run() {
    if (run_) return *run_;
    Bound& b = bind();
    auto r = std::make_unique<ReportRun>();
    r->definition = &def_;
    r->sections = sections_;
    for (const auto& slot : b.cols) r->slotTypes.push_back(slot.type);
    auto where = [&](const std::string& what, int line) {
        return "The report definition '" + def_.file + "', line " + std::to_string(line) + ", " + what + ": ";
    };
    // Formula fields in order; each may use those before it.
    b.formulas.clear();
    for (const auto& declared : def_.formulas) {
        auto it = formulaTexts_.find(declared.name);
        const std::string& text = it != formulaTexts_.end() ? it->second : declared.text;
        try {
            r->formulas.push_back(Formula::parse(text, b));
        } catch (const FormulaError& e) {
            b.formulas.clear();
            if (it != formulaTexts_.end())
                throw JobError("The formula {@" + declared.name + "} cannot be used. " + e.what());
            throw JobError(where("formula " + declared.name, declared.line) + e.what());
        }
        b.formulas.emplace_back(declared.name,
                                r->formulas.back().isEmpty() ? ValueType::Text : r->formulas.back().type());
    }
    auto compile = [&](const std::string& text, const std::string& what, int line) {
        try {
            return Formula::parse(text, b);
        } catch (const FormulaError& e) {
            throw JobError(where(what, line) + e.what());
        }
    };
    for (const auto& c : def_.columns) r->columns.push_back(compile(c.formula, "column '" + c.heading + "'", c.line));
    for (const auto& g : def_.groups) {
        ReportRun::Group group;
        group.slot = b.slotOf(g.field);
        if (group.slot < 0) throw JobError(where("group", g.line) + "{" + g.field + "} is not a field of its table.");
        group.header = compile(g.header, "group header", g.line);
        group.footer = compile(g.footer, "group footer", g.line);
        r->groups.push_back(std::move(group));
    }
    for (const auto& t : def_.totals) r->totals.push_back(ReportRun::Total{t.kind, t.column});
    for (const auto& l : def_.headerLines) r->headerLines.push_back(compile(l.formula, "page header line", l.line));
    for (const auto& l : def_.footerLines) r->footerLines.push_back(compile(l.formula, "page footer line", l.line));
    Formula selection;
    try {
        selection = Formula::parseCondition(this->selection(), b);
    } catch (const FormulaError& e) {
        if (selection_) throw JobError(std::string("The selection formula cannot be used. ") + e.what());
        throw JobError(where("selection", def_.selectionLine) + e.what());
    }
    // Sort: groups first, then the sort fields set (or the definition's record sort).
    std::vector<std::pair<int, bool>> keys;
    for (std::size_t g = 0; g < def_.groups.size(); ++g)
        keys.emplace_back(r->groups[g].slot, def_.groups[g].descending);
    if (!sortFields_.empty()) {
        for (const auto& [index, field] : sortFields_) keys.emplace_back(b.slotOf(field.first), field.second);
    } else {
        for (const auto& s : def_.sorts) {
            const int slot = b.slotOf(s.field);
            if (slot < 0) throw JobError(where("sort", s.line) + "{" + s.field + "} is not a field of its table.");
            keys.emplace_back(slot, s.descending);
        }
    }
    try {
        fu::db::OpenOptions options;
        options.readOnly = true;
        auto session = fu::db::Session::open(b.database, options);
        auto cursor = session->query(b.sql, {}, fu::db::CursorKind::Snapshot);
        const std::size_t n = cursor.size();
        for (std::size_t i = 0; i < n; ++i) {
            auto row = cursor.row(i);
            if (!row) continue;
            if (!selection.isEmpty()) {
                FormulaRow fr;
                fr.values = &*row;
                fr.formula = [&r, &row](int k) { return r->evaluate(r->formulas[static_cast<std::size_t>(k)], &*row); };
                if (!selection.selects(fr)) continue;
            }
            r->rows.push_back(std::move(*row));
        }
    } catch (const std::exception& e) {
        throw JobError("The report's data cannot be read from '" + b.database + "': " + e.what());
    }
    if (!keys.empty()) {
        const std::size_t n = r->rows.size();
        std::vector<std::vector<SortKey>> k(n);
        for (std::size_t i = 0; i < n; ++i)
            for (const auto& key : keys)
                k[i].push_back(sortKey(r->rows[i][static_cast<std::size_t>(key.first)],
                                       b.cols[static_cast<std::size_t>(key.first)].type));
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t c) {
            for (std::size_t j = 0; j < keys.size(); ++j) {
                const int cmp = compareKeys(k[a][j], k[c][j]);
                if (cmp != 0) return keys[j].second ? cmp > 0 : cmp < 0;
            }
            return false;
        });
        std::vector<std::vector<Variant>> sorted;
        sorted.reserve(n);
        for (std::size_t i : order) sorted.push_back(std::move(r->rows[i]));
        r->rows = std::move(sorted);
    }
    run_ = std::move(r);
    return *run_;
}

}  // namespace fu::print
