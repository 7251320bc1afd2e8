#pragma once

#include <string>
#include <vector>

// The two views the report catalogue reads as tables: "Asset Classes" (the asset
// classes) and "Asset Maintenance Schedule" (schedule lines with their asset and
// maintenance type). The delivered databases are written with them and the start-up
// upgrade adds them to an older database, from these same texts, so both schemas are
// one (see docs/architecture.md, D9).
namespace fu::rules {

struct ReportViewText {
    std::string name;
    std::string selectSql;  // Jet SQL, bracketed names
};

const std::vector<ReportViewText>& reportViews();
// The view of that name (exact); an empty text when there is none.
std::string reportViewSql(const std::string& name);

}  // namespace fu::rules
