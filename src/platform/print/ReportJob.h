#pragma once

// One print job: a report definition opened by the engine, the settings the caller
// gives it (table locations, formulas, selection, sort fields, section options), and
// the data it reads when it runs.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Variant.h"
#include "platform/print/Formula.h"
#include "platform/print/ReportDefinition.h"

namespace fu::print {

// Section codes: report header, page header, group header n, details, group footer n,
// page footer, report footer (summary).
inline constexpr int kSectionReportHeader = 1000;
inline constexpr int kSectionPageHeader = 2000;
inline constexpr int kSectionGroupHeader = 3000;
inline constexpr int kSectionDetails = 4000;
inline constexpr int kSectionGroupFooter = 5000;
inline constexpr int kSectionPageFooter = 7000;
inline constexpr int kSectionReportFooter = 8000;

struct SectionFormat {
    bool visible = true;
    bool newPageBefore = false;
    bool newPageAfter = false;
};

// A refused call: the text for the job's error.
class JobError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The report as it ran: rows in print order, with what the layout needs to print them.
struct ReportRun {
    struct Group {
        int slot = -1;
        Formula header, footer;
    };
    struct Total {
        TotalKind kind = TotalKind::Sum;
        int column = 0;
    };
    const ReportDefinition* definition = nullptr;
    std::vector<std::vector<fu::db::Variant>> rows;  // sorted, selected
    std::vector<Formula> formulas;                   // the definition's formula fields, in order
    std::vector<Formula> columns;
    std::vector<Group> groups;
    std::vector<Total> totals;
    std::vector<Formula> headerLines, footerLines;
    std::map<int, SectionFormat> sections;
    std::vector<ValueType> slotTypes;  // of each value of a row
    int formulaIndex(const std::string& name) const;
    // Evaluates a formula on a row (nullptr: no row, every field Null).
    fu::db::Variant evaluate(const Formula& f, const std::vector<fu::db::Variant>* row) const;
    SectionFormat section(int code) const;
};

// Whether two values of a group field fall in the same group (text without regard to
// case, Nulls together).
bool sameGroupValue(const fu::db::Variant& a, const fu::db::Variant& b, ValueType type);
// The order the report sorts values in: Null first, text without regard to case.
int compareForSort(const fu::db::Variant& a, const fu::db::Variant& b, ValueType type);

class ReportJob {
public:
    explicit ReportJob(ReportDefinition definition);
    ~ReportJob();

    const ReportDefinition& definition() const { return def_; }

    // Tables, in the definition's order: the database file each is read from and the
    // table or view it names there.
    int tableCount() const { return static_cast<int>(def_.tables.size()); }
    std::string tableDatabase(int index) const;
    std::string tableSource(int index) const;
    void setTableLocation(int index, const std::string& database, const std::string& source);

    // Formula fields by name; the text is checked as soon as the tables can be read.
    void setFormula(const std::string& name, const std::string& text);
    // "" selects every row, also when the definition keeps a selection of its own.
    void setSelection(const std::string& text);
    std::string selection() const;
    // field "{Table.Field}"; replaces the definition's record sort once any is set.
    void setSortField(int index, const std::string& field, bool descending);

    int groupCount() const { return static_cast<int>(def_.groups.size()); }
    std::vector<int> sectionCodes() const;
    bool hasSection(int code) const;
    SectionFormat sectionFormat(int code) const;
    void setSectionFormat(int code, const SectionFormat& format);

    void discardSavedData() { run_.reset(); }
    // Reads the data and prepares the run; JobError when it cannot.
    const ReportRun& run();
    const ReportRun* lastRun() const { return run_.get(); }

private:
    struct Bound;
    Bound& bind();
    void unbind();

    ReportDefinition def_;
    std::vector<std::string> databases_;
    std::vector<std::string> sources_;
    std::map<std::string, std::string> formulaTexts_;  // caller's texts by canonical name
    std::optional<std::string> selection_;             // caller's selection (replaces the definition's)
    std::map<int, std::pair<std::string, bool>> sortFields_;
    std::map<int, SectionFormat> sections_;
    std::unique_ptr<Bound> bound_;
    std::unique_ptr<ReportRun> run_;
};

}  // namespace fu::print
