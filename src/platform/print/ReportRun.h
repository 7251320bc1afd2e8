#pragma once

// A report as it runs: what one run of a print job (ReportJob.h) holds, shared by the
// reading of its rows (ReportRows.h) and the layout of its pages, and the rules they
// order and group its values by.
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/Variant.h"
#include "platform/print/DistanceRule.h"
#include "platform/print/Formula.h"
#include "platform/print/ReportDefinition.h"
#include "platform/system/DateTime.h"

namespace fu::print {

class ReportRows;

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

// The report as it runs: its compiled formulas and its rows in print order, read as the
// layout asks for them, with what the layout needs to print them. Shared by the job and
// the pages laid out from it, which may outlive the job's own settings.
struct ReportRun {
    struct Group {
        int slot = -1;
        bool descending = false;
        Formula header, footer;
    };
    struct Total {
        TotalKind kind = TotalKind::Sum;
        int column = 0;
        int over = -1, under = -1;
    };
    // The readings a DISTANCE total counts: the fields they are ordered by (the first
    // a date, compared on its day), the field read, and the first and last day of the
    // range (the selection's earliest and latest date for the first of those fields),
    // before and after which the readings the distance rule asks for are read.
    struct Readings {
        std::vector<int> by;
        int reading = -1;
        std::optional<fu::sys::DateTime> from, to;
    };
    // Rows of a table (the report's own too) counted by the DISTANCE total, read group
    // by group: the statements that read them (the group's conditions go first in their
    // WHERE) and where their values go.
    struct Extra {
        std::string select;                     // SELECT ... FROM ...
        std::vector<std::string> groupColumns;  // by group level: the column that holds its value
        std::string where;                      // the selection's parts it answers, "" for none
        std::vector<fu::db::Variant> params;
        std::vector<bool> answered;  // the selection's parts `where` answers exactly
        std::string order;           // ORDER BY ..., in reading order
        // The last readings before the range (when the range has a start): the same with
        // the start's parts replaced by "before it", the order reversed.
        std::string beforeWhere;
        std::vector<fu::db::Variant> beforeParams;
        std::vector<bool> beforeAnswered;
        std::string beforeOrder;
        // The first readings after the range (when it has an end): the end's parts
        // replaced by "after it", in reading order.
        std::string afterWhere;
        std::vector<fu::db::Variant> afterParams;
        std::vector<bool> afterAnswered;
        std::vector<int> targets;  // the slot each value fills
        std::vector<bool> known;   // by slot: given by the extra rows
    };
    ReportRun();
    ~ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    std::shared_ptr<const ReportDefinition> ownDefinition;
    const ReportDefinition* definition = nullptr;
    std::vector<Formula> formulas;  // the definition's formula fields, in order
    std::vector<Formula> columns;
    std::vector<Group> groups;
    std::vector<Total> totals;
    std::vector<Formula> headerLines, footerLines;
    std::map<int, SectionFormat> sections;
    std::vector<ValueType> slotTypes;  // of each value of a row
    // Reading: the database, the query in print order (the selection in its WHERE as
    // far as the dialect answers it), the selection and exclusions.
    std::string database;
    std::string sql;
    std::vector<fu::db::Variant> params;  // for the query's "?"
    std::vector<bool> answered;           // the selection's parts the query answers exactly
    std::vector<bool> usedSlots;          // the values any formula, group or sort reads
    Formula selection;
    std::vector<Formula> exclusions;
    std::optional<Readings> readings;  // with a DISTANCE total
    std::vector<Extra> extras;         // read only for a DISTANCE total
    // The rule a DISTANCE total measures by, as installed when the run was prepared.
    std::shared_ptr<const DistanceRule> distanceRule;
    std::shared_ptr<ReportRows> rows;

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

}  // namespace fu::print
