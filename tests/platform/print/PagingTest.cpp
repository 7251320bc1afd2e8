// Pages as a reader meets them: a group heading never ends a page, a group that goes on
// over a page break repeats its heading marked "(continued)"; and the pages of a large
// report come without reading all of it first, from the rows the run kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "PrintTestSupport.h"
#include "platform/db/Engine.h"
#include "platform/print/ReportLayout.h"

namespace fu::print::test {
namespace {

using fu::db::ColumnDef;
using fu::db::JetType;
using fu::db::Variant;

const char* kReadings =
    "FLEET-REPORT 1\n"
    "TABLE \"Readings\"\n"
    "FORMULA RptTitle1 = \"Readings\"\n"
    "SORT {Readings.Date} ASCENDING\n"
    "GROUP {Readings.Division}\n"
    "GROUPHEADER \"Division \" & {Readings.Division}\n"
    "GROUPFOOTER \"Total for division \" & {Readings.Division}\n"
    "GROUP {Readings.Asset ID}\n"
    "GROUPHEADER \"Asset \" & {Readings.Asset ID}\n"
    "GROUPFOOTER \"Total for asset \" & {Readings.Asset ID}\n"
    "COLUMN \"Date\" WIDTH 1.2 = {Readings.Date}\n"
    "COLUMN \"Meter\" WIDTH 1.2 RIGHT FORMAT \"#,##0\" = {Readings.Meter}\n"
    "TOTAL COUNT \"Date\"\n"
    "TOTAL MAX \"Meter\"\n";

class Paging : public PrintTest {
protected:
    // Readings of assets in a few divisions, each asset with `sizes[i % n]` readings.
    std::string makeReadings(const std::vector<int>& sizes, int assets) {
        const std::string path = (dataDir() / "readings.mdb").string();
        std::filesystem::remove(path);
        fu::db::createDatabase(path);
        auto s = fu::db::Session::open(path);
        fu::db::TableDef t;
        t.name = "Readings";
        t.columns = {col("Division", JetType::Text, 4), col("Asset ID", JetType::Text, 10), col("Date", JetType::Date),
                     col("Meter", JetType::Single)};
        s->createTable(t);
        s->beginTrans();
        for (int a = 0; a < assets; ++a) {
            char id[16];
            std::snprintf(id, sizeof id, "A%03d", a);
            for (int r = 0; r < sizes[static_cast<std::size_t>(a) % sizes.size()]; ++r)
                s->insertRow("Readings", {{"Division", Variant(std::string("D") + std::to_string(a / 9))},
                                          {"Asset ID", Variant(id)},
                                          {"Date", Variant(fu::sys::DateTime::fromParts(2026, 1 + r % 12, 1))},
                                          {"Meter", Variant(1000.0 * a + r)}});
        }
        s->commitTrans();
        s->close();
        return path;
    }
    std::string writeDefinition(const std::string& text) {
        const std::string path = (dataDir() / "readings.rpt").string();
        std::ofstream(path) << text;
        return path;
    }
    std::shared_ptr<const ReportRun> runOf(const std::string& definition, const std::string& database) {
        job_ = std::make_unique<ReportJob>(readDefinition(definition));
        job_->setTableLocation(0, database, "");
        return job_->run();
    }
    std::unique_ptr<ReportJob> job_;
};

bool isHeading(const std::string& t) { return t.rfind("Division ", 0) == 0 || t.rfind("Asset ", 0) == 0; }

// The body of a page from the top: its texts below the column headings, without the
// page footer.
std::vector<std::string> bodyOf(const ReportDocument& doc, int index) {
    const LayoutPage page = doc.page(index);
    int headingsY = -1;
    for (const auto& item : page.items)
        if (item.text == "Meter") headingsY = item.y;
    std::vector<const LayoutItem*> items;
    for (const auto& item : page.items)
        if (item.kind == LayoutItem::Text && item.y > headingsY && !item.text.empty()) items.push_back(&item);
    std::stable_sort(items.begin(), items.end(),
                     [](auto* a, auto* b) { return a->y < b->y || (a->y == b->y && a->x < b->x); });
    std::vector<std::string> out;
    for (auto* item : items) out.push_back(item->text);
    return out;
}

// Over reports whose page breaks fall everywhere (after a heading, inside an asset,
// before a footer), every page ends on something other than a heading and every page
// that goes on inside a group opens with that group's heading "(continued)".
TEST_F(Paging, NoHeadingEndsAPageAndAGroupThatGoesOnRepeatsItsHeading) {
    const std::string definition = writeDefinition(kReadings);
    int breaksAfterHeadings = 0, continued = 0;
    for (int shift = 0; shift < 9; ++shift) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        std::vector<int> sizes{1, 4, 2, 7, 3, 1, 5, 2, 6};
        std::rotate(sizes.begin(), sizes.begin() + shift, sizes.end());
        const auto run = runOf(definition, makeReadings(sizes, 40 + shift));
        ReportDocument doc = layoutReport(run, fu::sys::DateTime::fromParts(2026, 6, 15, 9));
        doc.layOutAll();
        ASSERT_GE(doc.pageCount(), 3);
        std::vector<std::string> open;  // the headings of the groups open at the end of a page
        for (int p = 0; p < doc.pageCount(); ++p) {
            const auto body = bodyOf(doc, p);
            ASSERT_FALSE(body.empty());
            // The groups this page goes on with, and which it opens anew.
            std::size_t first = 0;
            std::vector<std::string> expected;
            const auto firstNew = std::find_if(body.begin(), body.end(), [](const std::string& t) {
                return t.find(" (continued)") == std::string::npos;
            });
            std::size_t going = open.size();
            if (firstNew != body.end() && firstNew->rfind("Division ", 0) == 0) going = 0;
            if (firstNew != body.end() && firstNew->rfind("Asset ", 0) == 0) going = std::min<std::size_t>(going, 1);
            if (firstNew != body.end() && firstNew->rfind("Total for division", 0) == 0) going = 1;
            for (std::size_t l = 0; l < going; ++l) expected.push_back(open[l] + " (continued)");
            for (; first < body.size() && body[first].find(" (continued)") != std::string::npos; ++first) {
            }
            EXPECT_EQ(std::vector<std::string>(body.begin(), body.begin() + static_cast<long>(first)), expected)
                << "page " << p + 1;
            continued += static_cast<int>(first);
            EXPECT_FALSE(isHeading(body.back())) << "page " << p + 1 << " ends on the heading '" << body.back() << "'";
            // Follow the groups through the page.
            open.resize(going);
            for (std::size_t i = first; i < body.size(); ++i) {
                const std::string& t = body[i];
                if (t.rfind("Division ", 0) == 0) open = {t};
                if (t.rfind("Asset ", 0) == 0) {
                    open.resize(1);
                    open.push_back(t);
                }
                if (t.rfind("Total for asset", 0) == 0) open.resize(1);
                if (t.rfind("Total for division", 0) == 0) open.clear();
                if (i + 1 == body.size() && isHeading(t)) ++breaksAfterHeadings;
            }
        }
    }
    EXPECT_EQ(breaksAfterHeadings, 0);
    EXPECT_GT(continued, 0);
}

// A report of many pages: the first page comes after reading its own rows only, the
// count when the layout has ended; pages drawn again show what they showed first, even
// when the database changed meanwhile; and once every row is read the report no longer
// holds the database open.
TEST_F(Paging, TheFirstPageComesFirstAndPagesDrawnAgainShowWhatTheyShowedFirst) {
    const std::string database = makeReadings({3}, 700);
    const auto run = runOf(writeDefinition(kReadings), database);
    ReportDocument doc = layoutReport(run, fu::sys::DateTime::fromParts(2026, 6, 15, 9));
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_FALSE(doc.complete());
    EXPECT_LT(run->rows->rowsRead(), 300u) << "the first page read more than its own rows";
    const auto firstSeen = bodyOf(doc, 0);
    EXPECT_EQ(firstSeen.front(), "Division D0");
    // The page number says only the page's own number until the count is known.
    const LayoutPage page0 = doc.page(0);
    const auto number = std::find_if(page0.items.begin(), page0.items.end(),
                                     [](const LayoutItem& i) { return i.kind == LayoutItem::PageNumber; });
    ASSERT_NE(number, page0.items.end());
    EXPECT_EQ(doc.itemText(*number, 0), "Page 1");

    {
        auto s = fu::db::Session::open(database);
        s->execute("UPDATE [Readings] SET [Meter] = 1");
        s->execute("DELETE FROM [Readings] WHERE [Asset ID] = 'A699'");
    }
    // While the layout goes on, the report reads the database.
    fu::db::OpenOptions alone;
    alone.exclusive = true;
    EXPECT_ANY_THROW(fu::db::Session::open(database, alone));
    doc.layOutAll();
    EXPECT_TRUE(doc.complete());
    EXPECT_EQ(run->rows->rowsRead(), 2100u - 3u) << "rows read after the change are read as they are now";
    EXPECT_EQ(bodyOf(doc, 0), firstSeen);
    EXPECT_EQ(doc.itemText(*number, 0), "Page 1 of " + std::to_string(doc.pageCount()));
    // Every page, in any order, laid out again from the kept rows.
    std::map<int, std::vector<std::string>> pages;
    for (int p = doc.pageCount() - 1; p >= 0; --p) pages[p] = bodyOf(doc, p);
    for (int p = 0; p < doc.pageCount(); ++p) EXPECT_EQ(bodyOf(doc, p), pages[p]) << "page " << p + 1;
    // The database is no longer held: it can be opened alone.
    EXPECT_NO_THROW(fu::db::Session::open(database, alone));
}

}  // namespace
}  // namespace fu::print::test
