#include "platform/print/ReportJob.h"

#include <algorithm>

#include "platform/db/Session.h"
#include "platform/print/ReportRows.h"
#include "platform/system/TextCase.h"

namespace fu::print {

using fu::db::Variant;

namespace {

using fu::sys::equalsIgnoringAsciiCase;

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

}  // namespace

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
    std::string sql;                // SELECT ... FROM ..., every column of every table
    std::vector<std::string> refs;  // how the query names each table
    std::vector<bool> plainTables;  // each table is a table, not a view
    std::vector<std::string> databaseTables;
    // Formula fields visible to the formula being parsed: those before it.
    std::vector<std::pair<std::string, ValueType>> formulas;

    int tableIndex(const std::string& alias) const {
        for (std::size_t i = 0; i < def->tables.size(); ++i)
            if (equalsIgnoringAsciiCase(def->tables[i].alias, alias)) return static_cast<int>(i);
        return -1;
    }
    bool hasTable(const std::string& table) const override { return tableIndex(table) >= 0; }
    std::optional<Field> field(const std::string& table, const std::string& field) const override {
        const int t = tableIndex(table);
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (cols[i].table == t && equalsIgnoringAsciiCase(cols[i].column, field))
                return Field{static_cast<int>(i), cols[i].type};
        return std::nullopt;
    }
    std::optional<std::pair<int, ValueType>> formula(const std::string& name) const override {
        for (std::size_t i = 0; i < formulas.size(); ++i)
            if (equalsIgnoringAsciiCase(formulas[i].first, name))
                return std::make_pair(static_cast<int>(i), formulas[i].second);
        return std::nullopt;
    }
    // A slot's column as the query names it.
    std::string column(int slot) const {
        const auto& sl = cols[static_cast<std::size_t>(slot)];
        return refs[static_cast<std::size_t>(sl.table)] + "." + bracket(sl.column);
    }
    // An ORDER BY term of a slot: Nulls first when ascending, True before False as the
    // program's truth values (-1 and 0) sort, text without regard to case as the
    // engine's columns compare.
    std::string orderTerm(const std::string& column, ValueType type, bool descending) const {
        const std::string term = type == ValueType::Boolean ? "-" + column : column;
        return term + (descending ? " DESC" : "");
    }
    // The slot of "Alias.Field".
    int slotOf(const std::string& dotted) const {
        for (std::size_t dot = dotted.find('.'); dot != std::string::npos; dot = dotted.find('.', dot + 1))
            if (auto f = field(dotted.substr(0, dot), dotted.substr(dot + 1))) return f->column;
        return -1;
    }
};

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
        b->databaseTables = session->tables();
        std::string select, from;
        for (std::size_t t = 0; t < def_.tables.size(); ++t) {
            const std::string& source = sources_[t];
            if (!session->tableExists(source))
                throw JobError("The report reads the table '" + source + "', which the database '" + b->database +
                               "' does not have.");
            // The query names a table as the database does, so the engine can read its
            // rows by key; an alias only where one table is read twice.
            bool repeated = false;
            for (std::size_t u = 0; u < t; ++u) repeated = repeated || equalsIgnoringAsciiCase(sources_[u], source);
            b->refs.push_back(bracket(repeated ? def_.tables[t].alias : source));
            b->plainTables.push_back(
                !repeated && std::any_of(b->databaseTables.begin(), b->databaseTables.end(),
                                         [&](const std::string& n) { return equalsIgnoringAsciiCase(n, source); }));
            auto probe =
                session->query("SELECT * FROM " + bracket(source) + " WHERE 1 = 0", {}, fu::db::CursorKind::Snapshot);
            for (const auto& c : probe.columns()) {
                select += (select.empty() ? "" : ", ") + b->refs[t] + "." + bracket(c.name);
                b->cols.push_back(Bound::Slot{static_cast<int>(t), c.name, typeOf(c.type)});
            }
            std::string item = bracket(source);
            if (repeated) item += " AS " + b->refs[t];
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
                    sides[s] = b->column(slot);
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
        // Only the parse throws this, so the tables are bound.
        bound_->formulas.clear();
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

std::shared_ptr<const ReportRun> ReportJob::run() {
    if (run_) return run_;
    Bound& b = bind();
    auto r = std::make_shared<ReportRun>();
    r->ownDefinition = std::make_shared<const ReportDefinition>(def_);
    r->definition = r->ownDefinition.get();
    r->sections = sections_;
    r->database = b.database;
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
        group.descending = g.descending;
        if (group.slot < 0) throw JobError(where("group", g.line) + "{" + g.field + "} is not a field of its table.");
        group.header = compile(g.header, "group header", g.line);
        group.footer = compile(g.footer, "group footer", g.line);
        r->groups.push_back(std::move(group));
    }
    for (const auto& t : def_.totals) {
        const auto type = r->columns[static_cast<std::size_t>(t.column)].type();
        if (t.kind == TotalKind::Distance && type != ValueType::Number && type != ValueType::Currency)
            throw JobError(where("total", t.line) + "a DISTANCE total needs a column of numbers.");
        r->totals.push_back(ReportRun::Total{t.kind, t.column, t.over, t.under});
    }
    for (const auto& l : def_.headerLines) r->headerLines.push_back(compile(l.formula, "page header line", l.line));
    for (const auto& l : def_.footerLines) r->footerLines.push_back(compile(l.formula, "page footer line", l.line));
    try {
        r->selection = Formula::parseCondition(this->selection(), b);
    } catch (const FormulaError& e) {
        if (selection_) throw JobError(std::string("The selection formula cannot be used. ") + e.what());
        throw JobError(where("selection", def_.selectionLine) + e.what());
    }
    for (const auto& x : def_.exclusions) {
        try {
            r->exclusions.push_back(Formula::parseCondition(x.formula, b));
        } catch (const FormulaError& e) {
            throw JobError(where("exclusion", x.line) + e.what());
        }
    }
    // The order: groups first, then the sort fields set (or the definition's record
    // sort), then each table's own row order, so that equal rows always come alike and
    // the engine can read the result a block of keys at a time.
    std::vector<std::pair<int, bool>> keys;
    for (const auto& g : r->groups) keys.emplace_back(g.slot, g.descending);
    if (!sortFields_.empty()) {
        for (const auto& [index, field] : sortFields_) keys.emplace_back(b.slotOf(field.first), field.second);
    } else {
        for (const auto& s : def_.sorts) {
            const int slot = b.slotOf(s.field);
            if (slot < 0) throw JobError(where("sort", s.line) + "{" + s.field + "} is not a field of its table.");
            keys.emplace_back(slot, s.descending);
        }
    }
    // A field ordered by already orders nothing further (the report window sorts 009 by
    // its group's Asset ID once more), and named twice keeps SQLite from taking the
    // order from an index: it would sort each asset's rows again.
    std::string order;
    std::vector<int> ordered;
    for (const auto& [slot, descending] : keys) {
        if (std::find(ordered.begin(), ordered.end(), slot) != ordered.end()) continue;
        ordered.push_back(slot);
        order += (order.empty() ? "" : ", ") +
                 b.orderTerm(b.column(slot), b.cols[static_cast<std::size_t>(slot)].type, descending);
    }
    for (std::size_t t = 0; t < b.refs.size(); ++t)
        if (b.plainTables[t]) order += (order.empty() ? "" : ", ") + b.refs[t] + ".rowid";
    // The selection goes into the statement as far as the dialect answers it, so that
    // SQLite reads only the rows that may be selected, through the tables' indexes;
    // what it does not answer exactly is tested on each row it gives.
    SqlRequest request;
    request.column = [&b](int slot) -> std::optional<std::string> {
        if (slot < 0 || static_cast<std::size_t>(slot) >= b.cols.size()) return std::nullopt;
        if (!b.plainTables[static_cast<std::size_t>(b.cols[static_cast<std::size_t>(slot)].table)]) return std::nullopt;
        return b.column(slot);
    };
    // The run's own reads (the ranges' sizes, the extra rows' tables) on one session.
    std::unique_ptr<fu::db::Session> session;
    try {
        fu::db::OpenOptions options;
        options.readOnly = true;
        session = fu::db::Session::open(b.database, options);
    } catch (const std::exception& e) {
        throw JobError("The report's database '" + b.database + "' cannot be read: " + e.what());
    }
    request.unsought = wideDateRanges(*session, r->selection, b, request, keys.empty() ? -1 : keys.front().first);
    ConditionSql statement = r->selection.toSql(request);
    r->params = std::move(statement.params);
    r->answered = std::move(statement.answered);
    r->sql = b.sql + (statement.where.empty() ? "" : " WHERE " + statement.where) +
             (order.empty() ? "" : " ORDER BY " + order);
    // The values read: those any formula, group or sort field reads; a formula field
    // may read any of them.
    r->usedSlots.assign(b.cols.size(), false);
    for (const auto* list : {&r->formulas, &r->columns, &r->headerLines, &r->footerLines, &r->exclusions})
        for (const auto& f : *list) f.markFields(r->usedSlots);
    r->selection.markFields(r->usedSlots);
    for (const auto& g : r->groups) {
        r->usedSlots[static_cast<std::size_t>(g.slot)] = true;
        g.header.markFields(r->usedSlots);
        g.footer.markFields(r->usedSlots);
    }
    for (const auto& [slot, descending] : keys) r->usedSlots[static_cast<std::size_t>(slot)] = true;
    r->usedSlots.resize(b.cols.size());
    compileExtras(*session, *r, b);
    r->rows = std::make_shared<ReportRows>(*r);
    run_ = r;
    return run_;
}

// The primary table's date fields whose range the selection gives in many rows, where
// an index of the table leads with the field and another with the first field of the
// report's order. Given a range, SQLite always seeks it through the date's index and
// sorts the rows it finds before the first is known: quick for a fortnight, slow for
// years of a large table, whose rows come sooner, already in order, through the order's
// index (their dates checked there). A range of fewer than kSoughtRangeRows rows
// (counted through the date's index, no further) is left to SQLite; a wider one is read
// through the order's index.
std::vector<bool> ReportJob::wideDateRanges(fu::db::Session& session, const Formula& selection, Bound& b,
                                            const SqlRequest& request, int orderSlot) {
    constexpr std::size_t kSoughtRangeRows = 4096;
    std::vector<bool> wide(b.cols.size(), false);
    if (!b.plainTables.front() || orderSlot < 0 || b.cols[static_cast<std::size_t>(orderSlot)].table != 0) return wide;
    try {
        const auto indexes = session.indexes(sources_.front());
        auto leads = [&](const std::string& column) {
            return std::any_of(indexes.begin(), indexes.end(), [&](const fu::db::IndexDef& ix) {
                return !ix.fields.empty() && equalsIgnoringAsciiCase(ix.fields.front().name, column);
            });
        };
        if (!leads(b.cols[static_cast<std::size_t>(orderSlot)].column)) return wide;
        for (std::size_t slot = 0; slot < b.cols.size(); ++slot) {
            if (b.cols[slot].table != 0 || b.cols[slot].type != ValueType::Date || !leads(b.cols[slot].column))
                continue;
            SqlRequest range;
            range.wholeParts = true;
            range.column = [&](int s) { return s == static_cast<int>(slot) ? request.column(s) : std::nullopt; };
            const ConditionSql where = selection.toSql(range);
            if (where.where.empty()) continue;
            auto rows = session.query(
                "SELECT " + b.column(static_cast<int>(slot)) + " FROM " + b.refs.front() + " WHERE " + where.where,
                where.params);
            wide[slot] = rows.has(kSoughtRangeRows);
        }
    } catch (const JobError&) {
        throw;
    } catch (const std::exception& e) {
        throw JobError("The report's database '" + b.database + "' cannot be read: " + e.what());
    }
    return wide;
}

void ReportJob::compileExtras(fu::db::Session& session, ReportRun& r, Bound& b) {
    // Extra rows count towards the DISTANCE total alone.
    const TotalSpec* distance = nullptr;
    for (const auto& t : def_.totals)
        if (t.kind == TotalKind::Distance) distance = &t;
    if (!distance) return;
    auto fail = [&](int line, const std::string& what) {
        throw JobError("The report definition '" + def_.file + "', line " + std::to_string(line) + ", " + what);
    };
    r.distanceRule = installedDistanceRule();
    if (!r.distanceRule) fail(distance->line, "total: no rule to measure a distance by is installed.");
    const Variant notRead(r.distanceRule->readingsAbove());
    ReportRun::Readings readings;
    for (const auto& field : distance->by) {
        readings.by.push_back(b.slotOf(field));
        if (readings.by.back() < 0) fail(distance->line, "total: {" + field + "} is not a field of its table.");
    }
    std::string reading;
    readBracedField(def_.columns[static_cast<std::size_t>(distance->column)].formula, reading);
    readings.reading = b.slotOf(reading);
    if (readings.reading < 0) fail(distance->line, "total: {" + reading + "} is not a field of its table.");
    const auto first = static_cast<std::size_t>(readings.by.front());
    const bool dated = b.cols[first].type == ValueType::Date;
    const std::optional<DateBound> start = dated ? r.selection.lowerDateBound(readings.by.front()) : std::nullopt;
    const std::optional<DateBound> end = dated ? r.selection.upperDateBound(readings.by.front()) : std::nullopt;
    if (start) readings.from = start->date;
    if (end) readings.to = end->date;

    for (const auto& e : def_.extras) {
        auto failExtra = [&](const std::string& what) { fail(e.line, "extra rows: " + what); };
        ReportRun::Extra extra;
        extra.known.assign(b.cols.size(), false);
        std::vector<std::string> columns;
        try {
            if (!session.tableExists(e.source)) failExtra("the database has no table '" + e.source + "'.");
            auto probe =
                session.query("SELECT * FROM " + bracket(e.source) + " WHERE 1 = 0", {}, fu::db::CursorKind::Snapshot);
            for (const auto& c : probe.columns()) columns.push_back(c.name);
        } catch (const JobError&) {
            throw;
        } catch (const std::exception& ex) {
            failExtra(std::string("the table cannot be read: ") + ex.what());
        }
        const bool table = std::any_of(b.databaseTables.begin(), b.databaseTables.end(),
                                       [&](const std::string& n) { return equalsIgnoringAsciiCase(n, e.source); });
        std::string select;
        std::vector<std::string> sourceOf(b.cols.size());
        for (const auto& [target, field] : e.set) {
            const int slot = b.slotOf(target);
            if (slot < 0) failExtra("{" + target + "} is not a field of the report's tables.");
            auto column = std::find_if(columns.begin(), columns.end(),
                                       [&, f = field](const std::string& c) { return equalsIgnoringAsciiCase(c, f); });
            if (column == columns.end()) failExtra("the table '" + e.source + "' has no field '" + field + "'.");
            const std::string name = bracket(e.source) + "." + bracket(*column);
            select += (select.empty() ? "" : ", ") + name;
            extra.targets.push_back(slot);
            extra.known[static_cast<std::size_t>(slot)] = true;
            sourceOf[static_cast<std::size_t>(slot)] = name;
        }
        extra.select = "SELECT " + select + " FROM " + bracket(e.source);
        for (const auto& g : r.groups) extra.groupColumns.push_back(sourceOf[static_cast<std::size_t>(g.slot)]);
        // The selection's parts on the fields SET (a view's columns are left to the
        // per-row test, as for the report's own rows).
        SqlRequest request;
        request.wholeParts = true;
        request.column = [&](int slot) -> std::optional<std::string> {
            if (!table || slot < 0 || static_cast<std::size_t>(slot) >= sourceOf.size() ||
                sourceOf[static_cast<std::size_t>(slot)].empty())
                return std::nullopt;
            return sourceOf[static_cast<std::size_t>(slot)];
        };
        // Only values that may be readings are read: a meter left unread is no reading,
        // and the readings before and after the range are the nearest that are.
        const std::string readingAbove = sourceOf[static_cast<std::size_t>(readings.reading)] + " > ?";
        ConditionSql where = r.selection.toSql(request);
        extra.where = readingAbove + (where.where.empty() ? "" : " AND " + where.where);
        extra.params = {notRead};
        extra.params.insert(extra.params.end(), where.params.begin(), where.params.end());
        extra.answered = std::move(where.answered);
        std::string order, reversed;
        for (const int slot : readings.by) {
            const auto s = static_cast<std::size_t>(slot);
            order += (order.empty() ? "" : ", ") + b.orderTerm(sourceOf[s], b.cols[s].type, false);
            reversed += (reversed.empty() ? "" : ", ") + b.orderTerm(sourceOf[s], b.cols[s].type, true);
        }
        if (table) {
            order += ", " + bracket(e.source) + ".rowid";
            reversed += ", " + bracket(e.source) + ".rowid DESC";
        }
        extra.order = " ORDER BY " + order;
        // The readings beside the range: dated before its first day (the latest first),
        // or after its last (the earliest first), with the bound's own parts left out
        // and taken as answered.
        auto beside = [&](const DateBound& bound, const std::string& comparison, const fu::sys::DateTime& day,
                          std::string& sql, std::vector<Variant>& params, std::vector<bool>& answered) {
            request.leaveOut = bound.parts;
            ConditionSql other = r.selection.toSql(request);
            sql = sourceOf[first] + comparison + " AND " + readingAbove +
                  (other.where.empty() ? "" : " AND " + other.where);
            params = {Variant(day.toIso().substr(0, 10)), notRead};
            params.insert(params.end(), other.params.begin(), other.params.end());
            answered = std::move(other.answered);
            answered.resize(bound.parts.size(), false);
            for (std::size_t p = 0; p < bound.parts.size(); ++p) answered[p] = answered[p] || bound.parts[p];
        };
        if (start) {
            beside(*start, " < ?", start->date, extra.beforeWhere, extra.beforeParams, extra.beforeAnswered);
            extra.beforeOrder = " ORDER BY " + reversed;
        }
        if (end) beside(*end, " >= ?", end->date.addDays(1), extra.afterWhere, extra.afterParams, extra.afterAnswered);
        r.extras.push_back(std::move(extra));
    }
    r.readings = std::move(readings);
}

}  // namespace fu::print
