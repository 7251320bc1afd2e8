// The fleet lookups of the transaction window: the asset's fuel type, the internal
// fuel, labour and oil prices by effective date, and the fiscal period of a date, read
// from a delivered main database whose price logs and periods each test writes itself.

#include <filesystem>

#include "SharedTestSupport.h"
#include "platform/db/Session.h"
#include "rules/Money.h"
#include "shared/KDGlobals.h"

namespace shared_test {
namespace {

using fu::forms::IdOK;
using fu::forms::MbCritical;
using fu::rules::Decimal;
using fu::rules::Money;

// The fuel and labour messages use CR LF before the hint.
const std::string kNoFuelPrice =
    "You have no internal pricing set up for that type yet.\r\nInternal prices are set up under File, Internal "
    "Pricing.";
const std::string kNoLabourPrice =
    "You have no internal pricing set up for labor yet.\r\nInternal prices are set up under File, Internal Pricing.";
// The same text as the labour message but with a lone CR, which the oil case checks for.
const std::string kNoOilPrice =
    "You have no internal pricing set up for labor yet.\rInternal prices are set up under File, Internal Pricing.";
const std::string kBadDate = "That is not a valid effective date. Please recheck.";

fu::sys::DateTime day(int y, int m, int d) { return fu::sys::DateTime::fromParts(y, m, d); }

// Each test empties and refills the log or periods table it reads, so the delivered rows take no
// part.
class PricingLookupsTest : public DeliveredMainTest {
protected:
    // Entries of one fuel type; IDs rise in the order given.
    void fuelLog(const std::vector<std::pair<fu::sys::DateTime, std::int64_t>>& entries, long fuelType = 1) {
        for (const auto& [date, price] : entries)
            exec(
                "INSERT INTO [Internal Fuel Pricing Log] ([Fuel Type], [Effective Date], [Fuel Price]) VALUES (?, ?, "
                "?)",
                {fuelType, date, fu::db::Variant::currencyFromScaled(price)});
    }
    void labourLog(const fu::sys::DateTime& date, std::int64_t hourly, std::int64_t oil) {
        exec("INSERT INTO [Internal Pricing Log] ([Effective Date], [Hourly Rate], [Oil Price]) VALUES (?, ?, ?)",
             {date, fu::db::Variant::currencyFromScaled(hourly), fu::db::Variant::currencyFromScaled(oil)});
    }
    void period(int year, int number, const fu::sys::DateTime& start, const fu::sys::DateTime& end) {
        exec("INSERT INTO [Fiscal Periods] ([Fiscal Year], [Period], [Start Date], [End Date]) VALUES (?, ?, ?, ?)",
             {year, number, start, end});
    }
};

// Ten-thousandths, so every expected amount below is written exactly.
Money scaled(std::int64_t tenThousandths) { return Money::fromScaled(tenThousandths); }

TEST_F(PricingLookupsTest, FuelTakesTheNewestEntryOnOrBeforeTheDateTiesToTheHigherId) {
    exec("DELETE FROM [Internal Fuel Pricing Log]");
    // 1 March at 1.2345; 1 June twice, the later entry (higher ID) at 2.5000.
    fuelLog({{day(2026, 3, 1), 12345}, {day(2026, 6, 1), 20000}, {day(2026, 6, 1), 25000}});
    // A type-2 entry dated before every type-1 entry, so a lookup that ignored the type would find
    // a price where none is expected.
    fuelLog({{day(2026, 1, 1), 99990}}, 2);
    struct Case {
        const char* what;
        long fuelType;
        Decimal units;
        std::string date;
        std::string message;  // "" for none
        Money cost;
    };
    // Each cost is units times the chosen price, rounded half to even to ten-thousandths. For
    // example, 0.1 x 1.2345 = 0.12345 becomes 0.1234, and 2 x 2.5000 gives 5.0000.
    const Case cases[] = {
        {"15 May takes 1 March", 1, {10, 0}, "5/15/2026", "", scaled(123450)},
        {"a tenth of a unit rounds to the even ten-thousandth", 1, {1, 1}, "5/15/2026", "", scaled(1234)},
        {"half a unit: 0.61725 is a tie, to even", 1, {5, 1}, "5/15/2026", "", scaled(6172)},
        {"1 June takes its newer entry", 1, {10, 0}, "6/1/2026", "", scaled(250000)},
        {"a date typed year first", 1, {2, 0}, "2026-06-01", "", scaled(50000)},
        {"28 February finds none", 1, {10, 0}, "2/28/2026", kNoFuelPrice, Money()},
        {"other fuel types' prices are not used", 3, {10, 0}, "5/15/2026", kNoFuelPrice, Money()},
        {"zero units", 1, {0, 0}, "5/15/2026", "", Money()},
        {"no date: nothing, silently", 1, {10, 0}, "", "", Money()},
        {"no date at all", 1, {10, 0}, "13/45/2026", kBadDate, Money()},
        {"a date the reader refuses", 1, {10, 0}, "5/15/2026; DROP TABLE x", kBadDate, Money()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case with a message expects it once, and verifyAllShown checks that it was shown. An
        // empty date must pass with no message and zero cost.
        if (!c.message.empty()) dialogs->expectMsgBox(c.message, MbCritical, IdOK);
        EXPECT_EQ(KDGlobals::GetInternalFuelCost(c.fuelType, c.units, c.date).scaled(), c.cost.scaled());
        EXPECT_TRUE(dialogs->verifyAllShown());
    }
}

TEST_F(PricingLookupsTest, LabourAndOilTakeTheEarliestEntryOnOrAfterTheDateTiesToTheLowerId) {
    exec("DELETE FROM [Internal Pricing Log]");
    labourLog(day(2026, 6, 1), 300000, 20000);  // 30.00 an hour, oil 2.0000
    labourLog(day(2026, 3, 1), 250000, 12345);  // 25.00, oil 1.2345
    labourLog(day(2026, 3, 1), 990000, 99990);  // the same date, a higher ID: never chosen
    struct Case {
        const char* what;
        bool oil;
        Decimal quantity;
        std::string date;
        std::string message;
        Money cost;
    };
    // 15 May gives 2 x 30.00 = 60.00. 1 January gives 2 x 25.00 = 50.00, because the other 1 March
    // entry has the higher ID. A quarter hour on 1 March itself gives 0.25 x 25.00 = 6.25.
    const Case cases[] = {
        {"15 May takes 1 June", false, {2, 0}, "5/15/2026", "", scaled(600000)},
        {"1 January takes 1 March, the lower ID", false, {2, 0}, "1/1/2026", "", scaled(500000)},
        {"a quarter hour", false, {25, 2}, "3/1/2026", "", scaled(62500)},
        {"2 June finds none", false, {2, 0}, "6/2/2026", kNoLabourPrice, Money()},
        {"oil: 10 x 1.2345", true, {10, 0}, "2/1/2026", "", scaled(123450)},
        {"oil: 0.1 x 1.2345", true, {1, 1}, "2/1/2026", "", scaled(1234)},
        {"oil: 2 June finds none, one CR before the hint", true, {1, 0}, "6/2/2026", kNoOilPrice, Money()},
        {"oil: no date at all", true, {1, 0}, "yesterday", kBadDate, Money()},
        {"labour: an empty date", false, {1, 0}, "", "", Money()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.message.empty()) dialogs->expectMsgBox(c.message, MbCritical, IdOK);
        // The flag picks which lookup runs. Labour costs follow the Hourly Rate column and oil
        // costs the Oil Price column of the same entries.
        const Money cost = c.oil ? KDGlobals::GetInternalOilCost(c.quantity, c.date)
                                 : KDGlobals::GetInternalLaborCost(c.quantity, c.date);
        EXPECT_EQ(cost.scaled(), c.cost.scaled());
        EXPECT_TRUE(dialogs->verifyAllShown());
    }
}

// Entries with null price columns are still found but count as zero, and no message is expected
// because an entry exists.
TEST_F(PricingLookupsTest, AnEntryWithoutAPriceCostsNothing) {
    exec("DELETE FROM [Internal Pricing Log]");
    exec("DELETE FROM [Internal Fuel Pricing Log]");
    exec("INSERT INTO [Internal Pricing Log] ([Effective Date]) VALUES (?)", {day(2026, 6, 1)});
    exec("INSERT INTO [Internal Fuel Pricing Log] ([Fuel Type], [Effective Date]) VALUES (1, ?)", {day(2026, 1, 1)});
    EXPECT_EQ(KDGlobals::GetInternalLaborCost({3, 0}, "5/1/2026").scaled(), 0);
    EXPECT_EQ(KDGlobals::GetInternalOilCost({3, 0}, "5/1/2026").scaled(), 0);
    EXPECT_EQ(KDGlobals::GetInternalFuelCost(1, {3, 0}, "5/1/2026").scaled(), 0);
}

TEST_F(PricingLookupsTest, TheAssetsFuelTypeAndUnknownAssets) {
    // The doubled quote escapes a quote in SQL, so the stored ID is O'BRIEN-1 and the lookup must
    // match an ID containing a quote.
    exec("INSERT INTO [Vehicles] ([Asset ID], [Description], [Fuel Type]) VALUES ('O''BRIEN-1', 'Quoted', 3)");
    exec("INSERT INTO [Vehicles] ([Asset ID], [Description]) VALUES ('NOFUEL', 'No fuel type')");
    EXPECT_EQ(KDGlobals::GetAssetFuelType("O'BRIEN-1"), 3);
    // A vehicle whose fuel type is null gives 0 without a message.
    EXPECT_EQ(KDGlobals::GetAssetFuelType("NOFUEL"), 0);
    dialogs->expectMsgBox("Asset ID 'GONE' OR ''='' is not on file.", MbCritical, IdOK);
    // An ID holding quotes and SQL-like text is matched as plain text. It finds no vehicle and is
    // named in the message inside single quotes.
    EXPECT_EQ(KDGlobals::GetAssetFuelType("GONE' OR ''='"), 0);
}

TEST_F(PricingLookupsTest, TheFiscalPeriodHoldsBothOfItsBoundsAndTheEarliestStartWins) {
    exec("DELETE FROM [Fiscal Periods]");
    period(2031, 2, day(2030, 8, 1), day(2030, 8, 31));
    period(2031, 1, day(2030, 7, 1), day(2030, 7, 31));
    // Overlaps the second half of July (starts later: not chosen there) and the first
    // half of August (starts earlier: chosen there).
    period(2099, 9, day(2030, 7, 15), day(2030, 8, 15));
    struct Case {
        fu::sys::DateTime date;
        int year, period;
    };
    // Both bounds are inclusive, and a time late on the end date still counts. Where two periods
    // hold a date, the earlier Start Date wins. 20 July lies in 2031/1 (from 1 July) and 2099/9
    // (from 15 July), giving 2031/1. 10 August picks 2099/9 over 2031/2, which starts on 1 August.
    const Case cases[] = {
        {day(2030, 7, 1), 2031, 1},  {day(2030, 7, 31), 2031, 1},
        {day(2030, 7, 20), 2031, 1}, {day(2030, 8, 10), 2099, 9},
        {day(2030, 8, 31), 2031, 2}, {day(2030, 9, 1), 0, 0},
        {day(2030, 6, 30), 0, 0},    {fu::sys::DateTime::fromParts(2030, 7, 31, 23, 59, 59), 2031, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toIso());
        // Started at -1 so the 0, 0 cases show that a date outside every period writes zeros
        // rather than leaving the outputs alone.
        int year = -1, periodNumber = -1;
        KDGlobals::GetFiscalPeriod(c.date, year, periodNumber);
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(periodNumber, c.period);
    }
}

}  // namespace
}  // namespace shared_test
