// Every shipped report definition laid out, as the program asks for it, over a date
// range that takes in all of the data: every column lies on the page, and on every page
// each heading, value, total and label is printed whole (never cut short) and apart from
// every other text on its line, so no two columns run together. Each report is laid out
// on the demonstration data and again with the identity columns (Asset ID, VIN/Serial
// Number, Work Order Number) holding the longest values the delivered schema allows, in
// the widest characters they hold; every count says what it counts and has room for
// millions.

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>

#include "ReportWindowTestSupport.h"
#include "platform/print/ReportJob.h"
#include "platform/print/ReportLayout.h"
#include "platform/print/ValueText.h"
#include "rules/MeterReadings.h"

namespace reports_test {
namespace {

using namespace fu::forms;
using fu::print::FontRole;
using fu::print::LayoutItem;

enum class Data { Demonstration, LongestIdentities };

struct LayoutCase {
    ReportCase report;
    Data data;
};
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << "report " << c.report.report << (c.data == Data::Demonstration ? "" : " with the longest identities");
}
std::string layoutCaseName(const ::testing::TestParamInfo<LayoutCase>& info) {
    return "kdr" + std::to_string(info.param.report.report) +
           (info.param.data == Data::Demonstration ? "_demonstration" : "_longestIdentities");
}

// The identity columns of the delivered schema, as the definitions name them.
struct Identity {
    const char* table;   // where its declared width is read
    const char* column;  // the field
};
const Identity kAssetId{"Vehicles", "Asset ID"};
const Identity kVin{"Vehicles", "VIN/Serial Number"};
const Identity kWorkOrder{"Maintenance Transactions", "Work Order Number"};

// The characters identities hold (letters are upper-cased as they are typed), widest
// first in the report's body font.
std::vector<char> identityCharactersWidestFirst() {
    std::vector<char> chars;
    for (char c = 'A'; c <= 'Z'; ++c) chars.push_back(c);
    for (char c = '0'; c <= '9'; ++c) chars.push_back(c);
    std::stable_sort(chars.begin(), chars.end(), [](char a, char b) {
        return fu::print::reportTextWidth(std::string(1, a), FontRole::Body) >
               fu::print::reportTextWidth(std::string(1, b), FontRole::Body);
    });
    return chars;
}

int declaredWidth(fu::db::Session& s, const Identity& identity) {
    for (const auto& c : s.columns(identity.table))
        if (c.name == identity.column) return c.size == 0 ? 255 : c.size;
    ADD_FAILURE() << identity.table << " has no column " << identity.column;
    return 0;
}

class ShippedReportLayout : public ReportWindowTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    // Gives every asset an Asset ID as long as the schema allows, of the widest
    // character but for a last one that keeps them apart (the first asset's is the widest
    // character throughout), in every table that refers to assets; every VIN and work
    // order the longest value of the widest character. The values a report must show
    // whole, by field.
    std::map<std::string, std::vector<std::string>> giveIdentitiesTheirLongestValues() {
        EXPECT_TRUE(fu::print::loadReportFonts());
        const auto chars = identityCharactersWidestFirst();
        const char widest = chars.front();
        auto s = fu::db::Session::open(TollbrakenGlobals::MainDBPath, fu::db::OpenOptions{});
        std::map<std::string, std::vector<std::string>> longest;
        std::vector<std::string> referring;
        for (const auto& table : s->tables())
            for (const auto& c : s->columns(table))
                if (c.name == kAssetId.column) referring.push_back(table);
        const int idWidth = declaredWidth(*s, kAssetId);
        EXPECT_GT(idWidth, 1);
        // The row kept for the history of removed assets comes last: the reports leave it out.
        std::vector<std::string> assets;
        auto c = s->query(
            "SELECT V.[Asset ID] FROM Vehicles AS V LEFT JOIN Parameters AS P ON V.ID = P.[Deleted Inventory ID] "
            "ORDER BY P.[Deleted Inventory ID], V.ID",
            {}, fu::db::CursorKind::Snapshot);
        for (std::size_t i = 0; i < c.size(); ++i) assets.push_back(c.row(i)->at(0).toText());
        EXPECT_LE(assets.size(), chars.size());
        s->beginTrans();
        for (std::size_t i = 0; i < assets.size() && i < chars.size(); ++i) {
            const std::string id = std::string(static_cast<std::size_t>(idWidth - 1), widest) + chars[i];
            for (const auto& table : referring)
                s->execute("UPDATE [" + table + "] SET [Asset ID] = ? WHERE [Asset ID] = ?",
                           {fu::db::Variant(id), fu::db::Variant(assets[i])});
            longest[kAssetId.column].push_back(id);
        }
        for (const Identity* identity : {&kVin, &kWorkOrder}) {
            const std::string value(static_cast<std::size_t>(declaredWidth(*s, *identity)), widest);
            s->execute(std::string("UPDATE [") + identity->table + "] SET [" + identity->column + "] = ?",
                       {fu::db::Variant(value)});
            longest[identity->column] = {value};
        }
        s->commitTrans();
        return longest;
    }
};

// Where the ink of a text lies across the page.
struct Ink {
    double left, right;
    int top, bottom;
    std::string text;
};

Ink inkOf(const fu::print::ReportDocument& doc, const LayoutItem& item, int page) {
    const std::string text = doc.itemText(item, page);
    const double w = fu::print::reportTextWidth(text, item.font);
    double left = item.x;
    if (item.align == fu::print::Align::Right) left = item.x + item.w - w;
    if (item.align == fu::print::Align::Center) left = item.x + (item.w - w) / 2;
    return Ink{left, left + w, item.y, item.y + item.h, text};
}

// The texts of a page as they read, a value that goes on over further lines of its
// column joined into one.
std::vector<std::string> valuesOf(const fu::print::LayoutPage& page) {
    std::vector<std::string> out;
    const LayoutItem* previous = nullptr;
    for (const auto& item : page.items) {
        if (item.kind != LayoutItem::Text) continue;
        const bool goesOn = previous && item.x == previous->x && item.w == previous->w &&
                            item.y == previous->y + previous->h && !out.empty();
        if (goesOn)
            out.back() += item.text;
        else
            out.push_back(item.text);
        previous = &item;
    }
    return out;
}

TEST_P(ShippedReportLayout, EveryHeadingAndValueFitsItsColumnAndNoTwoColumnsOverlap) {
    const ReportCase c = GetParam().report;
    const auto def = fu::print::readDefinition((shippedDefinitions() / definitionName(c.report)).string());
    const double content = def.landscape ? 10.0 : 7.5;
    double widths = 0;
    for (const auto& column : def.columns) widths += column.width;
    EXPECT_LE(widths, content + 1e-9) << "the columns are wider than the page";

    // The identities the report shows, in a column or a group heading.
    std::map<std::string, std::vector<std::string>> longest;
    if (GetParam().data == Data::LongestIdentities) longest = giveIdentitiesTheirLongestValues();
    std::vector<std::string> shown;
    for (const auto& [field, values] : longest) {
        const std::string braced = "." + field + "}";
        bool shows = false;
        for (const auto& column : def.columns) shows = shows || column.formula.find(braced) != std::string::npos;
        for (const auto& group : def.groups) shows = shows || group.header.find(braced) != std::string::npos;
        if (shows) shown.push_back(field);
    }

    // Every count says what it counts.
    std::vector<std::string> countLabels;
    for (const auto& total : def.totals)
        if (total.kind == fu::print::TotalKind::Count) {
            EXPECT_FALSE(total.label.empty())
                << "the count of '" << def.columns[total.column].heading << "' does not say what it counts";
            countLabels.push_back(total.label);
        }

    ReportForm* w = request(c);
    ASSERT_NE(w, nullptr);
    w->Option1->setValue(true);
    int pages = 0, texts = 0, counts = 0;
    std::map<std::string, int> wholeValues;
    onPreview([&](fu::print::PreviewWindow& p) {
        const auto& doc = p.document();
        doc.layOutAll();
        pages = doc.pageCount();
        for (int i = 0; i < pages; ++i) {
            const auto page = doc.page(i);
            std::vector<Ink> inks;
            for (const auto& item : page.items) {
                if (item.kind == LayoutItem::Rule) continue;
                const Ink ink = inkOf(doc, item, i);
                if (ink.text.empty()) continue;
                ++texts;
                EXPECT_FALSE(item.clipped) << "page " << i + 1 << ": '" << item.text << "' is cut short";
                EXPECT_LE(ink.right - ink.left, item.w + 0.5)
                    << "page " << i + 1 << ": '" << ink.text << "' is wider than its place";
                EXPECT_GE(ink.left, doc.marginLeft - 0.5) << ink.text;
                EXPECT_LE(ink.right, doc.pageWidth - doc.marginLeft + 0.5) << ink.text;
                inks.push_back(ink);
                // A count reads "Fills: 1,234", with room for "Fills: 9,999,999".
                for (const auto& label : countLabels) {
                    if (ink.text.rfind(label + ": ", 0) != 0) continue;
                    ++counts;
                    EXPECT_TRUE(
                        std::regex_match(ink.text.substr(label.size() + 2), std::regex("[1-9]\\d{0,2}(,\\d{3})*|0")))
                        << ink.text;
                    EXPECT_LE(fu::print::reportTextWidth(label + ": 9,999,999", item.font), item.w + 0.5)
                        << "page " << i + 1 << ": '" << ink.text << "' has no room for millions";
                }
            }
            for (std::size_t a = 0; a < inks.size(); ++a)
                for (std::size_t b = a + 1; b < inks.size(); ++b) {
                    const Ink &x = inks[a], &y = inks[b];
                    if (x.bottom <= y.top || y.bottom <= x.top) continue;  // other lines
                    const double gap = std::max(y.left - x.right, x.left - y.right);
                    EXPECT_GE(gap, 2.0 * fu::print::kColumnMargin - 0.5)
                        << "page " << i + 1 << ": '" << x.text << "' and '" << y.text << "' run together";
                }
            for (const auto& text : valuesOf(page))
                for (const auto& field : shown)
                    for (const auto& value : longest[field])
                        if (text.find(value) != std::string::npos) ++wholeValues[field];
        }
    });
    w->ProceedButton_Click();
    settle();
    EXPECT_GT(pages, 0);
    EXPECT_GT(texts, 0);
    if (!countLabels.empty()) {
        EXPECT_GT(counts, 0) << "no count found on the pages";
    }
    for (const auto& field : shown) EXPECT_GT(wholeValues[field], 0) << "no " << field << " is shown whole";
}

// The whole of the demonstration data: every transaction, reading and posting.
const ReportCase kEveryShippedReport[] = {
    ReportCase{1, "KD_RptDivisionCodes", "", "", ""},
    ReportCase{2, "KD_RptAssetClasses", "", "", ""},
    ReportCase{3, "KD_RptInventory", "", "", ""},
    ReportCase{4, "", "frmRptKDR004", "1/1/2000", "12/31/2030"},
    ReportCase{6, "", "frmRptKDR006", "1/1/2000", "12/31/2030"},
    ReportCase{8, "KD_RptInventoryClass", "", "", ""},
    ReportCase{9, "", "frmRptKDR009", "1/1/2000", "12/31/2030"},
    ReportCase{10, "KD_RptCostPTD", "", "", ""},
    ReportCase{11, "Rpt_OdometerEntry", "", "", ""},
    ReportCase{12, "KD_RptCostLTD", "", "", ""},
    ReportCase{13, "", "frmRptKDR013", "1/1/2000", "12/31/2030"},
    ReportCase{14, "Rpt_MaintenanceTypes", "", "", ""},
    ReportCase{15, "Rpt_MaintenanceSchedule", "", "", ""},
    ReportCase{16, "", "frmRptKDR016", "1/1/2000", "12/31/2030"},
    ReportCase{17, "", "frmRptKDR017", "1/1/2000", "12/31/2030"},
};

std::vector<LayoutCase> everyCase() {
    std::vector<LayoutCase> out;
    for (Data data : {Data::Demonstration, Data::LongestIdentities})
        for (const auto& report : kEveryShippedReport) out.push_back(LayoutCase{report, data});
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryShippedReport, ShippedReportLayout, ::testing::ValuesIn(everyCase()), layoutCaseName);

// The decimals a number format shows (those of its first section).
int decimalsOf(const std::string& format) {
    const std::string first = format.substr(0, format.find(';'));
    const auto point = first.find('.');
    if (point == std::string::npos) return 0;
    int n = 0;
    for (std::size_t i = point + 1; i < first.size() && (first[i] == '0' || first[i] == '#'); ++i) ++n;
    return n;
}

class ShippedReportLargestTotals : public ReportWindowTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ShippedReportLargestTotals, EveryTotalPrintsWholeAtTheLargestAFleetGives) {
    const ReportCase c = GetParam();
    const auto def = fu::print::readDefinition((shippedDefinitions() / definitionName(c.report)).string());
    ASSERT_FALSE(def.totals.empty());
    // The columns' types as the report reads them.
    fu::print::ReportJob job(def);
    for (int t = 0; t < job.tableCount(); ++t) job.setTableLocation(t, TollbrakenGlobals::MainDBPath, "");
    const auto run = job.run();

    // The largest totals: eight digits before the point, as many 9s after it as the
    // column's format shows; counts and distances as whole numbers, a distance marked.
    struct Largest {
        std::vector<fu::db::Variant> values;
        std::vector<bool> marked;
        std::vector<std::string> texts;  // as they must print, whole
    };
    auto largest = [&](int sign) {
        Largest l;
        for (std::size_t t = 0; t < def.totals.size(); ++t) {
            const auto& total = def.totals[t];
            const auto& column = def.columns[static_cast<std::size_t>(total.column)];
            const auto type = run->columns[static_cast<std::size_t>(total.column)].type();
            fu::db::Variant v;
            std::string text;
            bool mark = false;
            switch (total.kind) {
                case fu::print::TotalKind::Count:
                    v = fu::db::Variant(99999999LL);
                    text = (total.label.empty() ? "" : total.label + ": ") + "99,999,999";
                    break;
                case fu::print::TotalKind::Distance:
                    v = fu::db::Variant(99999999.0);
                    mark = true;
                    text = fu::print::reportValueText(v, fu::print::ValueType::Number, column.format) + "*";
                    break;
                default: {
                    if (type == fu::print::ValueType::Currency) {
                        v = fu::db::Variant::currencyFromScaled(sign * 999999999900LL);
                        text = fu::print::reportValueText(v, type, column.format);
                    } else {
                        const int decimals = decimalsOf(column.format);
                        v = fu::db::Variant(sign * (99999999.0 + (1.0 - std::pow(10.0, -decimals))));
                        text = fu::print::reportValueText(v, fu::print::ValueType::Number, column.format);
                    }
                    break;
                }
            }
            EXPECT_NE(text.find("99,999,999"), std::string::npos) << column.heading << ": " << text;
            l.values.push_back(v);
            l.marked.push_back(mark);
            l.texts.push_back(text);
        }
        return l;
    };

    ReportForm* w = request(c);
    ASSERT_NE(w, nullptr);
    w->Option1->setValue(true);
    int lines = 0;
    onPreview([&](fu::print::PreviewWindow& p) {
        const auto& doc = p.document();
        for (int sign : {1, -1}) {
            SCOPED_TRACE(sign > 0 ? "positive" : "negative");
            const Largest l = largest(sign);
            const auto items = doc.totalsLine(l.values, l.marked);
            ASSERT_EQ(items.size(), def.totals.size());
            ++lines;
            std::vector<Ink> inks;
            for (std::size_t t = 0; t < items.size(); ++t) {
                const LayoutItem& item = items[t];
                const std::string heading = def.columns[static_cast<std::size_t>(def.totals[t].column)].heading;
                EXPECT_FALSE(item.clipped) << heading << ": '" << item.text << "' is cut short";
                EXPECT_EQ(item.text, l.texts[t]) << heading;
                EXPECT_GE(fu::print::itemPoints(item), fu::print::kSmallestFigurePoints) << heading;
                const double width = fu::print::reportTextWidth(item.text, item.font, item.points);
                EXPECT_LE(width, item.w + 0.5) << heading << ": '" << item.text << "' is wider than its place";
                double left = item.x;
                if (item.align == fu::print::Align::Right) left = item.x + item.w - width;
                if (item.align == fu::print::Align::Center) left = item.x + (item.w - width) / 2;
                EXPECT_GE(left, doc.marginLeft - 0.5) << item.text;
                EXPECT_LE(left + width, doc.pageWidth - doc.marginLeft + 0.5) << item.text;
                inks.push_back(Ink{left, left + width, item.y, item.y + item.h, item.text});
            }
            for (std::size_t a = 0; a < inks.size(); ++a)
                for (std::size_t b = a + 1; b < inks.size(); ++b) {
                    const double gap = std::max(inks[b].left - inks[a].right, inks[a].left - inks[b].right);
                    EXPECT_GE(gap, 2.0 * fu::print::kColumnMargin - 0.5)
                        << "'" << inks[a].text << "' and '" << inks[b].text << "' run together";
                }
        }
        // The note under a marked summary reads whole on the page.
        for (const auto& total : def.totals) {
            if (total.kind != fu::print::TotalKind::Distance) continue;
            for (const auto& line : fu::rules::meterDistanceNote()) {
                EXPECT_LE(fu::print::reportTextWidth(line, FontRole::Body), doc.pageWidth - 2 * doc.marginLeft) << line;
            }
        }
    });
    w->ProceedButton_Click();
    settle();
    EXPECT_EQ(lines, 2);
}

INSTANTIATE_TEST_SUITE_P(EveryShippedReport, ShippedReportLargestTotals, ::testing::ValuesIn(kEveryShippedReport),
                         reportCaseName);

// A fleet's fuel in the millions, as the PDF prints it: each of November's ten fills
// bought for $9,999,999.99 outside, so the fleet's fuel is $99,999,999.90; 013's and
// 004's totals print whole, nothing cut short.
class LargeFleetTotals : public ReportWindowTest {};

TEST_F(LargeFleetTotals, AFleetsMillionsPrintWholeInThePdf) {
    execMain(
        "UPDATE [Maintenance Transactions] SET [Outside Fuel Cost] = 9999999.99, [Internal Fuel Cost] = 0 WHERE "
        "([Outside Fuel Cost] <> 0 OR [Internal Fuel Cost] <> 0) AND [Transaction Date] >= #11/1/2026# AND "
        "[Transaction Date] < #12/1/2026#");
    for (const auto& c : {ReportCase{13, "", "frmRptKDR013", "11/1/2026", "11/30/2026"},
                          ReportCase{4, "", "frmRptKDR004", "11/1/2026", "11/30/2026"}}) {
        SCOPED_TRACE(definitionName(c.report));
        ReportForm* w = request(c);
        ASSERT_NE(w, nullptr);
        const auto text = normalisedPdfText(printToPdf(*w, definitionName(c.report) + ".pdf"));
        ASSERT_TRUE(text.has_value()) << "pdftotext is needed";
        EXPECT_EQ(text->find("\u2026"), std::string::npos) << "a text is cut short:\n" << *text;
        EXPECT_EQ(text->find("..."), std::string::npos) << *text;
        const auto total = text->find("Report total\n");
        ASSERT_NE(total, std::string::npos) << *text;
        const std::string line = text->substr(total, text->find('\n', total + 13) - total);
        EXPECT_NE(line.find(" $99,999,999.90 "), std::string::npos) << line;
        fu::forms::Forms::releaseAll();
        settle();
    }
}

}  // namespace
}  // namespace reports_test
