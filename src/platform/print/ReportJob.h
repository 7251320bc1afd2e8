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
#include "platform/print/ReportRun.h"

namespace fu::db {
class Session;
}  // namespace fu::db

namespace fu::print {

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
    // Prepares the run (its rows are read as its pages are laid out); JobError when it
    // cannot. The same run, and the rows it has read, until a setting changes or the
    // saved data is discarded.
    std::shared_ptr<const ReportRun> run();

private:
    struct Bound;
    Bound& bind();
    void unbind();
    void compileExtras(fu::db::Session& session, ReportRun& run, Bound& bound);
    std::vector<bool> wideDateRanges(fu::db::Session& session, const Formula& selection, Bound& bound,
                                     const SqlRequest& request, int orderSlot);

    ReportDefinition def_;
    std::vector<std::string> databases_;
    std::vector<std::string> sources_;
    std::map<std::string, std::string> formulaTexts_;  // caller's texts by canonical name
    std::optional<std::string> selection_;             // caller's selection (replaces the definition's)
    std::map<int, std::pair<std::string, bool>> sortFields_;
    std::map<int, SectionFormat> sections_;
    std::unique_ptr<Bound> bound_;
    std::shared_ptr<ReportRun> run_;
};

}  // namespace fu::print
