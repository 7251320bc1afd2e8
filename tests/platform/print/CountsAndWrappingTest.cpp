// Totals lines and rows that read whole: a count says what it counts and groups its
// thousands, taking the room of the columns beside it that carry no total; a WRAP
// column goes on over further lines of its row rather than cutting its value short.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "PrintTestSupport.h"
#include "platform/print/ReportLayout.h"

namespace fu::print::test {
namespace {

using fu::db::JetType;
using fu::db::Variant;

const char* kFills =
    "FLEET-REPORT 1\n"
    "TABLE \"Fills\"\n"
    "SORT {Fills.N} ASCENDING\n"
    "GROUP {Fills.Asset ID}\n"
    "GROUPFOOTER \"Total for \" & {Fills.Asset ID}\n"
    "COLUMN \"Date\" WIDTH 0.6 = {Fills.Date}\n"
    "COLUMN \"Meter\" WIDTH 1.2 RIGHT = {Fills.Meter}\n"
    "COLUMN \"Units\" WIDTH 0.8 RIGHT FORMAT \"#,##0.0\" = {Fills.Units}\n"
    "COLUMN \"Rows\" WIDTH 0.7 RIGHT = {Fills.Units}\n"
    "TOTAL COUNT \"Date\" LABEL \"Fills\"\n"
    "TOTAL SUM \"Units\"\n"
    "TOTAL COUNT \"Rows\"\n"
    "GRANDTOTAL \"Fleet\"\n";

const char* kAssets =
    "FLEET-REPORT 1\n"
    "TABLE \"Assets\"\n"
    "SORT {Assets.N} ASCENDING\n"
    "COLUMN \"Asset ID\" WIDTH 0.8 WRAP = {Assets.Asset ID}\n"
    "COLUMN \"Cut\" WIDTH 0.8 = {Assets.Asset ID}\n"
    "COLUMN \"Row\" WIDTH 1 = {Assets.N}\n";

class CountsAndWrapping : public PrintTest {
protected:
    std::string writeDefinition(const std::string& text) {
        const std::string path = (dataDir() / "counts.rpt").string();
        std::ofstream(path) << text;
        return path;
    }
    ReportDocument layOut(const std::string& definition) {
        job_ = std::make_unique<ReportJob>(readDefinition(writeDefinition(definition)));
        job_->setTableLocation(0, database_, "");
        ReportDocument doc = layoutReport(job_->run(), fu::sys::DateTime::fromParts(2026, 6, 15, 9));
        doc.layOutAll();
        return doc;
    }
    std::unique_ptr<ReportJob> job_;
};

// Items of a document's pages by their text.
std::vector<LayoutItem> itemsReading(const ReportDocument& doc, const std::string& text) {
    std::vector<LayoutItem> out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const auto& item : doc.page(p).items)
            if (item.kind == LayoutItem::Text && item.text == text) out.push_back(item);
    return out;
}

TEST_F(CountsAndWrapping, ACountSaysWhatItCountsGroupsItsThousandsAndTakesTheRoomOfTheEmptyColumnsBesideIt) {
    {
        auto s = fu::db::Session::open(database_);
        fu::db::TableDef t;
        t.name = "Fills";
        t.columns = {col("N", JetType::Long), col("Asset ID", JetType::Text, 12), col("Date", JetType::Date),
                     col("Meter", JetType::Single), col("Units", JetType::Double)};
        s->createTable(t);
        s->beginTrans();
        for (int n = 0; n < 1237; ++n)
            s->insertRow("Fills", {{"N", Variant(static_cast<std::int64_t>(n))},
                                   {"Asset ID", Variant(n < 1234 ? "A-1" : "B-2")},
                                   {"Date", Variant(fu::sys::DateTime::fromParts(2026, 1 + n % 12, 1))},
                                   {"Meter", Variant(1000.0 + n)},
                                   {"Units", Variant(2.0)}});
        s->commitTrans();
    }
    const ReportDocument doc = layOut(kFills);
    const int inch = kUnitsPerInch;
    // "Fills: 1,237" is wider than the Date column: it reads on over Meter, which has no
    // total, up to the margin before Units.
    for (const char* shown : {"Fills: 1,234", "Fills: 3", "Fills: 1,237"}) {
        SCOPED_TRACE(shown);
        const auto found = itemsReading(doc, shown);
        ASSERT_EQ(found.size(), 1u);
        const LayoutItem& count = found.front();
        EXPECT_FALSE(count.clipped);
        EXPECT_EQ(count.align, Align::Left);
        EXPECT_EQ(count.x, doc.marginLeft);
        EXPECT_EQ(count.x + count.w, doc.marginLeft + inch * 18 / 10 - kColumnMargin);
    }
    EXPECT_GT(reportTextWidth("Fills: 1,237", FontRole::Bold), 0.6 * inch) << "the test needs a count wider than Date";
    // A count without a label is the grouped number alone, in its own column as it is
    // aligned there.
    const auto bare = itemsReading(doc, "1,237");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare.front().align, Align::Right);
    EXPECT_EQ(bare.front().x, doc.marginLeft + inch * 26 / 10 + kColumnMargin);
    EXPECT_EQ(bare.front().w, inch * 7 / 10 - 2 * kColumnMargin);
    EXPECT_EQ(itemsReading(doc, "2,474.0").size(), 1u) << "the sum beside the counts";
}

TEST_F(CountsAndWrapping, AWrapColumnGoesOnOverFurtherLinesOfItsRowAndNeverCutsItsValue) {
    const std::string longest(12, 'W'), hyphens = "PW-TRK-0042-NORTH", blanks = "PARK UTIL TRUCK 7";
    const std::string endless(400, 'W');  // more lines than half a page: the last is cut short
    const std::vector<std::string> values{"A-1", longest, hyphens, blanks, "B-2", endless};
    {
        auto s = fu::db::Session::open(database_);
        fu::db::TableDef t;
        t.name = "Assets";
        t.columns = {col("N", JetType::Long), col("Asset ID", JetType::Memo)};
        s->createTable(t);
        for (std::size_t n = 0; n < values.size(); ++n)
            s->insertRow("Assets", {{"N", Variant(static_cast<std::int64_t>(n))}, {"Asset ID", Variant(values[n])}});
    }
    const ReportDocument doc = layOut(kAssets);
    ASSERT_GE(doc.pageCount(), 1);
    const LayoutPage page = doc.page(0);
    const int rowX = doc.marginLeft + kUnitsPerInch * 16 / 10 + kColumnMargin;
    const int wrapWidth = kUnitsPerInch * 8 / 10 - kColumnMargin;
    // Each row starts where its "Row" value is; its Asset ID lines lie from there to the
    // next row.
    std::vector<int> rowTop;
    for (const auto& item : page.items)
        if (item.kind == LayoutItem::Text && item.x == rowX && item.text != "Row") rowTop.push_back(item.y);
    ASSERT_EQ(rowTop.size(), values.size());
    std::vector<const LayoutItem*> wrapped, cut;
    for (const auto& item : page.items) {
        if (item.kind != LayoutItem::Text || item.text.empty() || item.y < rowTop.front()) continue;
        if (item.x == doc.marginLeft) wrapped.push_back(&item);
        if (item.x == doc.marginLeft + kUnitsPerInch * 8 / 10 + kColumnMargin) cut.push_back(&item);
    }
    ASSERT_EQ(cut.size(), values.size());
    rowTop.push_back(INT_MAX);
    for (std::size_t r = 0; r < values.size(); ++r) {
        SCOPED_TRACE(values[r].substr(0, 20));
        std::vector<const LayoutItem*> lines;
        for (const auto* item : wrapped)
            if (item->y >= rowTop[r] && item->y < rowTop[r + 1]) lines.push_back(item);
        ASSERT_FALSE(lines.empty());
        // One line under the other, a line's height apart, each fitting the column.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i]->y, rowTop[r] + static_cast<int>(i) * lines[0]->h);
            EXPECT_EQ(lines[i]->w, wrapWidth);
            EXPECT_LE(reportTextWidth(lines[i]->text, FontRole::Body), wrapWidth + 0.5) << lines[i]->text;
        }
        if (r + 2 < rowTop.size()) {
            EXPECT_EQ(rowTop[r + 1], rowTop[r] + static_cast<int>(lines.size()) * lines[0]->h);
        }
        std::string whole;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (values[r] == blanks && i > 0) whole += ' ';
            whole += lines[i]->text;
        }
        if (values[r] == endless) {
            // Half a page of lines at most, so the row still fits on a page; only then
            // is the last line cut short.
            EXPECT_LE(static_cast<int>(lines.size()) * lines[0]->h, doc.pageHeight / 2);
            EXPECT_GT(lines.size(), 5u);
            for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_FALSE(lines[i]->clipped);
            EXPECT_TRUE(lines.back()->clipped);
            continue;
        }
        EXPECT_EQ(whole, values[r]);
        for (const auto* line : lines) EXPECT_FALSE(line->clipped) << line->text;
        const bool wide = reportTextWidth(values[r], FontRole::Body) > wrapWidth;
        EXPECT_EQ(lines.size() > 1, wide);
        // The same value in a column without WRAP is cut short.
        EXPECT_EQ(cut[r]->clipped, wide);
        if (values[r] == hyphens) {
            for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i]->text.back(), '-');
        }
        if (values[r] == blanks) {
            for (const auto* line : lines) EXPECT_TRUE(line->text.front() != ' ' && line->text.back() != ' ');
        }
    }
    EXPECT_GT(reportTextWidth(longest, FontRole::Body), wrapWidth) << "the test needs a value wider than its column";
}

}  // namespace
}  // namespace fu::print::test
