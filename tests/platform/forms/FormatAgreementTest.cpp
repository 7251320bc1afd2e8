// One table of Format cases, each run through every caller of the one Format: a
// masked box and a grid column of the window kit (which get the value as the text a
// row holds), a grid column over a data control's rows (which gets the value typed, as
// the engine read it) and the SQL Format function run by the engine on a test database
// (which gets it as the engine binds it: a double, an exact currency, a date, a text).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/forms/Form.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/MemoryRowSource.h"
#include "platform/forms/RowSourceModel.h"

namespace fu::forms::test {
namespace {

using fu::db::Variant;

struct Case {
    enum Kind { Number, Money, Date, Text } kind;
    double number;
    std::int64_t money;  // ten-thousandths
    const char* text;    // a stored date "yyyy-mm-dd hh:mm:ss" or any text
    const char* format;
    const char* shown;

    // The value as the engine hands it around, and as the row of a grid or box holds it.
    Variant value() const {
        switch (kind) {
            case Number:
                return Variant(number);
            case Money:
                return Variant::currencyFromScaled(money);
            case Date:
                return Variant(*fu::sys::DateTime::fromIso(text));
            case Text:
                return Variant(text);
        }
        return {};
    }
    std::string label() const { return value().debugText() + " in \"" + format + "\""; }
};

Case N(double v, const char* f, const char* s) { return {Case::Number, v, 0, "", f, s}; }
Case C(std::int64_t v, const char* f, const char* s) { return {Case::Money, 0, v, "", f, s}; }
Case D(const char* v, const char* f, const char* s) { return {Case::Date, 0, 0, v, f, s}; }
Case T(const char* v, const char* f, const char* s) { return {Case::Text, 0, 0, v, f, s}; }

const Case kCases[] = {
    // sections: one, two, three; empty sections; a value that shows as zero is zero
    N(1234.5, "#,##0.00", "1,234.50"),
    N(-1234.5, "#,##0.00", "-1,234.50"),
    N(1234.5, "$#,##0.00;($#,##0.00);#", "$1,234.50"),
    N(-1234.5, "$#,##0.00;($#,##0.00);#", "($1,234.50)"),
    N(0, "$#,##0.00;($#,##0.00);#", ""),
    N(0.001, "$#,##0.00;($#,##0.00);#", ""),
    N(-0.001, "$#,##0.00;($#,##0.00);\"nil\"", "nil"),
    N(0, "$#,##0.00;($#,##0.00)", "$0.00"),
    N(-0.4, "#,##0", "0"),
    N(-0.4, "0;(0)", "0"),
    N(-0.6, "0;(0)", "(1)"),
    N(-5, "0;;\"zero\"", "-5"),
    N(0, "0;;\"zero\"", "zero"),
    N(0, "0.00;(0.00);", "0.00"),
    N(0, "#", ""),
    N(0.4, "#", ""),
    N(5, "#", "5"),
    // halves round away from zero, on the decimal value
    N(2.125, "0.00", "2.13"),
    N(2.675, "0.00", "2.68"),
    N(1.005, "0.00", "1.01"),
    N(0.5, "0", "1"),
    N(2.5, "0", "3"),
    N(-2.5, "0", "-3"),
    N(-2.5, "#####0.0", "-2.5"),
    N(999.995, "#,##0.00", "1,000.00"),
    N(3.14159, "#####0.0", "3.1"),
    N(0.04, "#####0.0", "0.0"),
    N(123456.78, "#####0.0", "123456.8"),
    // grouping, scaling, percent
    N(1234567.891, "#,##0.00", "1,234,567.89"),
    N(1234567, "#,##0", "1,234,567"),
    N(123, "#,##0", "123"),
    N(1234567, "#,##0,", "1,235"),
    N(0.256, "0.0%", "25.6%"),
    N(0.00125, "0.00%", "0.13%"),
    // literals, placeholders, the point
    N(12, "\"No. \"000", "No. 012"),
    N(7, "000", "007"),
    N(5.5, "\\$0.00", "$5.50"),
    N(1234567.891, "\"$\"#,##0.00", "$1,234,567.89"),
    N(123456789, "000-00-0000", "123-45-6789"),
    N(0.5, "#.##", ".5"),
    N(5, "#.##", "5."),
    N(12, "0.0", "12.0"),
    N(0.5, "0.00", "0.50"),
    N(-2.5, "0.0;(0.0)", "(2.5)"),
    N(12.25, "", "12.25"),
    // named number formats
    N(1234.5, "General Number", "1234.5"),
    N(1e20, "General Number", "1E+20"),
    N(0.00001, "General Number", "1E-05"),
    N(-3, "Currency", "($3.00)"),
    N(1234.567, "Currency", "$1,234.57"),
    N(2.5, "Fixed", "2.50"),
    N(-0.001, "Fixed", "0.00"),
    N(1234.5, "Standard", "1,234.50"),
    N(0.125, "Percent", "12.50%"),
    N(1234.5, "Scientific", "1.23E+03"),
    N(0.000123, "Scientific", "1.23E-04"),
    N(1, "Yes/No", "Yes"),
    N(0, "Yes/No", "No"),
    N(-1, "True/False", "True"),
    N(0, "On/Off", "Off"),
    // currency: exact amounts
    C(21250, "0.00", "2.13"),
    C(26750, "0.00", "2.68"),
    C(-50, "0.00", "-0.01"),
    C(-40, "0.00;(0.00)", "0.00"),
    C(123456789012345, "#,##0.0000", "12,345,678,901.2345"),
    C(9999999999995, "#,##0.000", "1,000,000,000.000"),
    C(10000, "Currency", "$1.00"),
    C(-12345, "$#,##0.00;($#,##0.00);#", "($1.23)"),
    C(0, "$#,##0.00;($#,##0.00);#", ""),
    // dates: every character, on Tuesday 5 March 2024, 2:07:09 in the afternoon
    D("2024-03-05 14:07:09", "d", "5"),
    D("2024-03-05 14:07:09", "dd", "05"),
    D("2024-03-05 14:07:09", "ddd", "Tue"),
    D("2024-03-05 14:07:09", "dddd", "Tuesday"),
    D("2024-03-05 14:07:09", "m", "3"),
    D("2024-03-05 14:07:09", "mm", "03"),
    D("2024-03-05 14:07:09", "mmm", "Mar"),
    D("2024-03-05 14:07:09", "mmmm", "March"),
    D("2024-03-05 14:07:09", "q", "1"),
    D("2024-03-05 14:07:09", "y", "65"),
    D("2024-03-05 14:07:09", "yy", "24"),
    D("2024-03-05 14:07:09", "yyyy", "2024"),
    D("2024-03-05 14:07:09", "h", "14"),
    D("2024-03-05 14:07:09", "hh", "14"),
    D("2024-03-05 14:07:09", "n:s", "7:9"),
    D("2024-03-05 14:07:09", "nn:ss", "07:09"),
    D("2024-03-05 14:07:09", "h:mm", "14:07"),
    D("2024-03-05 14:07:09", "h AM/PM", "2 PM"),
    D("2024-03-05 14:07:09", "hh:nn am/pm", "02:07 pm"),
    D("2024-03-05 14:07:09", "h:nn A/P", "2:07 P"),
    D("2024-03-05 14:07:09", "h:nn a/p", "2:07 p"),
    D("2024-03-05 14:07:09", "\"Due \"m/d/yyyy", "Due 3/5/2024"),
    D("2024-03-05 14:07:09", "\\d\\a\\y d", "day 5"),
    D("2024-03-05 14:07:09", "MM/dd/yyyy", "03/05/2024"),
    D("2024-03-05 14:07:09", "General Date", "3/5/2024 2:07:09 PM"),
    D("2024-03-05 14:07:09", "Long Date", "Tuesday, March 5, 2024"),
    D("2024-03-05 14:07:09", "Medium Date", "05-Mar-24"),
    D("2024-03-05 14:07:09", "Short Date", "3/5/2024"),
    D("2024-03-05 14:07:09", "Long Time", "2:07:09 PM"),
    D("2024-03-05 14:07:09", "Medium Time", "02:07 PM"),
    D("2024-03-05 14:07:09", "Short Time", "14:07"),
    D("2024-03-05 00:00:00", "General Date", "3/5/2024"),
    D("2026-03-07 14:05:09", "m/d/yy h:nn AM/PM", "3/7/26 2:05 PM"),
    D("2026-03-07 00:30:00", "m/d/yy h:nn AM/PM", "3/7/26 12:30 AM"),
    D("2026-11-20 09:41:00", "hh:mm", "09:41"),
    // a date in a number format is its serial number, a number in a date format a date
    D("2024-03-05 12:00:00", "0.00", "45356.50"),
    N(45356.5, "m/d/yyyy h AM/PM", "3/5/2024 12 PM"),
    // texts
    T("2026-03-07", "m/d/yyyy", "3/7/2026"),
    T("3/5/2024 10:30 AM", "yyyy-mm-dd hh:nn", "2024-03-05 10:30"),
    T("not a date", "MM/dd/yyyy", "not a date"),
    T("1234.5", "$#,##0.00", "$1,234.50"),
    T("$1,234.50", "0.00", "1234.50"),
    T("ABC", "0.0", "ABC"),
    T("12.25", "", "12.25"),
};

// One row of one typed value, as a data control's record source hands its rows to a
// grid: a date stays a date, an amount an exact currency.
class TypedRow : public RowSource {
public:
    void setValue(Variant v) { value_ = std::move(v); }
    std::vector<std::string> columnNames() const override { return {"Value"}; }
    bool columnIsDate(int) const override { return value_.kind() == Variant::Kind::Date; }
    int rowCount() const override { return 1; }
    void refresh() override {}

protected:
    // A grid reads its cells as values: its texts are never asked for here.
    std::vector<RowValues> fetchRows(int, int) override {
        ADD_FAILURE() << "the grid read the row as texts";
        return {};
    }
    std::vector<ValueRow> fetchValueRows(int first, int count) override {
        if (first > 0 || count < 1) return {};
        return {ValueRow{value_}};
    }

private:
    Variant value_;
};

class frmFormat : public Form {
public:
    frmFormat() : Form("frmFormat") { box = add<MaskedBox>("mskValue"); }
    MaskedBox* box;
};

class FormatAgreement : public FormsTest {};

TEST_F(FormatAgreement, TheWindowKitAndTheSqlFunctionFormatEveryCaseAlike) {
    const std::string path = dataPath("FORMAT.MDB");
    fu::db::createDatabase(path);
    const auto session = fu::db::Session::open(path);

    MaskedBox* box = Forms::get<frmFormat>().box;
    auto rows = std::make_shared<MemoryRowSource>(std::vector<std::string>{"Value"});
    RowSourceModel grid;
    grid.setSource(rows);
    auto typedRow = std::make_shared<TypedRow>();
    RowSourceModel typedGrid;
    typedGrid.setSource(typedRow);

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label());
        const Variant value = c.value();
        // The window kit: the raw text of a box, the text of a row.
        box->setFormat(c.format);
        box->setText(value.toText());
        EXPECT_EQ(box->FormattedText(), c.shown) << "masked box";
        rows->setRows({RowValues{value.toText()}});
        grid.setColumns({GridColumn{"Value", "Value", c.format}});
        grid.refresh();
        EXPECT_EQ(grid.text(0, 0), c.shown) << "grid column";
        typedRow->setValue(value);
        typedGrid.setColumns({GridColumn{"Value", "Value", c.format}});
        typedGrid.refresh();
        EXPECT_EQ(typedGrid.text(0, 0), c.shown) << "grid column over typed values";
        EXPECT_EQ(typedGrid.value(0, 0), CellValue(value.toText())) << "grid column over typed values";
        // The SQL function, through the engine.
        auto cursor =
            session->query("SELECT Format(?, ?) AS Shown", {value, Variant(c.format)}, fu::db::CursorKind::Snapshot);
        const auto row = cursor.row(0);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ((*row)[0].toText(), c.shown) << "SQL Format";
    }
}

}  // namespace
}  // namespace fu::forms::test
