/*
 * Support code shared by the print tests: building the fleet test database, finding and reading
 * test data files, turning RTF and PDF output back into plain text, and the PrintTest fixture.
 * SetUp installs scripted message-box and printer dialogs that report any unexpected message as a
 * test failure, builds the database and opens the print engine. openJob then opens a definition
 * and can point each of its tables at that database. TearDown closes the engine and releases the
 * printers before checking the scripted dialogs and removing the installed responders.
 */
#include "PrintTestSupport.h"

#include <QProcess>
#include <QStandardPaths>

#include <fstream>
#include <sstream>

#include "platform/db/Engine.h"
#include "platform/print/PrintEngine.h"
#include "platform/print/PrintEngineErrors.h"
#include "platform/print/ReportPrinters.h"
#include "platform/system/DesktopLauncher.h"

namespace fu::print::test {

using fu::db::ColumnDef;
using fu::db::JetType;
using fu::db::Variant;

// FU_PRINT_TEST_DATA is the data folder; the name is joined to it with a plain "/".
std::string dataFile(const std::string& name) { return std::string(FU_PRINT_TEST_DATA) + "/" + name; }

// Binary mode keeps the bytes as written, so prefixes like {\rtf1 and %PDF compare exactly; a file
// that cannot be opened yields an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A size of 0 is used for types that take no length.
ColumnDef col(const std::string& name, JetType type, int size, bool autoIncrement) {
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.size = size;
    c.autoIncrement = autoIncrement;
    return c;
}

namespace {

Variant date(int y, int m, int d, int h = 0, int mi = 0) {
    return Variant(fu::sys::DateTime::fromParts(y, m, d, h, mi));
}
// The value is in ten-thousandths, so 855000000 is 85,500.0000.
Variant money(std::int64_t scaled) { return Variant::currencyFromScaled(scaled); }

}  // namespace

std::string makeFleetDatabase(const std::filesystem::path& folder, int extraVehicles) {
    const std::string path = (folder / "KD.MDB").string();
    fu::db::createDatabase(path);
    auto s = fu::db::Session::open(path);
    fu::db::TableDef v;
    v.name = "Vehicles";
    v.columns = {col("Asset ID", JetType::Text, 10),
                 col("Description", JetType::Text, 40),
                 col("Division ID", JetType::Text, 4),
                 col("Class ID", JetType::Text, 4),
                 col("Purchase Price", JetType::Currency),
                 col("Mileage", JetType::Single),
                 col("Purchase Date", JetType::Date),
                 col("No_Longer_In_Service", JetType::Boolean),
                 col("Notes", JetType::Memo)};
    s->createTable(v);
    fu::db::TableDef c;
    c.name = "Classes";
    c.columns = {col("Class ID", JetType::Text, 4), col("Description", JetType::Text, 30)};
    s->createTable(c);
    fu::db::TableDef t;
    t.name = "Transactions";
    t.columns = {col("ID", JetType::Long, 0, true), col("Asset ID", JetType::Text, 10),
                 col("Transaction Date", JetType::Date), col("Total Cost", JetType::Currency)};
    s->createTable(t);
    // The view gives the tests a second way to read Classes.
    s->createView("Asset Classes", "SELECT [Class ID], [Description] FROM [Classes]");

    struct V {
        const char* id;
        const char* description;
        const char* division;
        const char* cls;
        std::int64_t price;  // ten-thousandths
        double mileage;
        Variant bought;
        bool retired;
        Variant notes;
    };
    // The rows cover awkward cases: apostrophes and double quotes in text, null and empty notes,
    // no purchase date, a retired car, a date with a time of day, and prices with odd
    // ten-thousandths.
    const std::vector<V> vehicles{
        {"T-100", "Tandem dump truck", "NORT", "TRK", 855000000, 41250.5, date(2004, 3, 15), false,
         Variant("Plow mount")},
        {"T-101", "Driver's side crane", "NORT", "TRK", 1234567891, 15000, date(2006, 11, 2), false,
         Variant("Say \"hi\"")},
        {"C-200", "Sedan", "NORT", "CAR", 185000001, 88000, date(2001, 1, 31), true, Variant()},
        {"C-201", "Wagon", "SOUT", "CAR", 210000003, 12500.4, date(2007, 7, 4), false, Variant("")},
        {"M-300", "Mower", "SOUT", "MOW", 35000005, 0, Variant(), false, Variant("O'Brien's")},
        {"P-400", "Pickup", "SOUT", "TRK", 275001234, 64000, date(2008, 1, 19, 16, 45), false, Variant()},
    };
    for (const auto& x : vehicles)
        s->insertRow("Vehicles", {{"Asset ID", Variant(x.id)},
                                  {"Description", Variant(x.description)},
                                  {"Division ID", Variant(x.division)},
                                  {"Class ID", Variant(x.cls)},
                                  {"Purchase Price", money(x.price)},
                                  {"Mileage", Variant(x.mileage)},
                                  {"Purchase Date", x.bought},
                                  {"No_Longer_In_Service", Variant(x.retired)},
                                  {"Notes", x.notes}});
    // Extra vehicles are A100, A101 and so on; their price is 10000 + i ten-thousandths, their day
    // 1 + i % 28 stays within 1 to 28, and their Notes are left unset.
    for (int i = 0; i < extraVehicles; ++i) {
        const std::string id = "A" + std::to_string(100 + i);
        s->insertRow("Vehicles", {{"Asset ID", Variant(id)},
                                  {"Description", Variant("Extra unit " + std::to_string(i))},
                                  {"Division ID", Variant("ZZ")},
                                  {"Class ID", Variant("BIG")},
                                  {"Purchase Price", money(10000 + i)},
                                  {"Mileage", Variant(static_cast<double>(i))},
                                  {"Purchase Date", date(2005, 1, 1 + i % 28)},
                                  {"No_Longer_In_Service", Variant(false)}});
    }
    // The BIG class gives the extra vehicles a class description too.
    for (const auto& [cls, text] : std::vector<std::pair<const char*, const char*>>{
             {"TRK", "Trucks"}, {"CAR", "Cars"}, {"MOW", "Mowers"}, {"BIG", "Big fleet"}})
        s->insertRow("Classes", {{"Class ID", Variant(cls)}, {"Description", Variant(text)}});
    struct T {
        const char* asset;
        Variant when;
        std::int64_t cost;
    };
    const std::vector<T> transactions{
        {"T-100", date(2008, 1, 5), 1000001},                                  // on the start date, midnight
        {"T-100", date(2008, 1, 19, 23, 59), 25},                              // on the end date, late in the day
        {"T-101", date(2008, 1, 20, 0, 0), 50000},                             // the day after the end date
        {"C-200", date(2008, 1, 4, 23, 59), 3333},                             // the day before the start date
        {"C-201", date(2008, 1, 10, 8, 30), 1},    {"M-300", Variant(), 777},  // no date
    };
    // ID is auto-increment, so no row gives it.
    for (const auto& x : transactions)
        s->insertRow("Transactions",
                     {{"Asset ID", Variant(x.asset)}, {"Transaction Date", x.when}, {"Total Cost", money(x.cost)}});
    s->close();
    return path;
}

// A brace-depth walk: text outside skipped groups is copied, a few control words become
// characters, and all other control words are dropped.
std::string rtfText(const std::string& rtf) {
    std::string out;
    int depth = 0, skipDepth = -1;
    for (std::size_t i = 0; i < rtf.size();) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            ++i;
            // A group whose first token is \fonttbl or \* is skipped whole; skipDepth holds its
            // depth, and groups nested in it do not reset it.
            if (i < rtf.size() && rtf[i] == '\\' &&
                (rtf.compare(i, 8, "\\fonttbl") == 0 || rtf.compare(i, 2, "\\*") == 0) && skipDepth < 0)
                skipDepth = depth;
            continue;
        }
        if (c == '}') {
            // The closing brace of the skipped group ends the skipping.
            if (depth == skipDepth) skipDepth = -1;
            --depth;
            ++i;
            continue;
        }
        // Raw line breaks in RTF are not text; only \par gives a newline.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (skipDepth < 0) out += c;
            ++i;
            continue;
        }
        // A control word or symbol.
        ++i;
        if (i >= rtf.size()) break;
        if (!std::isalpha(static_cast<unsigned char>(rtf[i]))) {
            if (skipDepth < 0 && rtf[i] != '\'') out += rtf[i];
            i += rtf[i] == '\'' ? 3 : 1;
            continue;
        }
        std::string word;
        while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i]))) word += rtf[i++];
        std::string arg;
        while (i < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf[i])) || rtf[i] == '-')) arg += rtf[i++];
        // One space after a control word is its delimiter, not text.
        if (i < rtf.size() && rtf[i] == ' ') ++i;
        if (skipDepth >= 0) continue;
        if (word == "par")
            out += '\n';
        else if (word == "tab")
            out += '\t';
        else if (word == "page")
            out += '\f';
        else if (word == "u") {
            const int code = std::stoi(arg);
            QString ch(QChar(static_cast<char16_t>(code < 0 ? code + 65536 : code)));
            out += ch.toStdString();
            if (i < rtf.size() && rtf[i] == '?') ++i;
        }
    }
    return out;
}

std::optional<std::string> pdfText(const std::string& path) {
    // The tool is searched for on PATH; without it there is no text.
    const QString tool = QStandardPaths::findExecutable("pdftotext");
    if (tool.isEmpty()) return std::nullopt;
    QProcess p;
    // -layout keeps columns apart, and "-" sends the text to standard output.
    p.start(tool, {"-layout", QString::fromStdString(path), "-"});
    // A run past 60 seconds or a nonzero exit also gives nullopt, the same result as a missing
    // tool.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput().toStdString();
}

void PrintTest::SetUp() {
    FuTest::SetUp();
    // The dialog scripts are installed before anything can show a dialog, and an unscripted
    // message is reported as a failure.
    dialogs_ = fu::forms::ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
    printers_ = fu::print::ScriptedPrinterDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
    database_ = makeFleetDatabase(dataDir());
    // The database is built before the engine opens, so the fixture's jobs can be pointed at it.
    ASSERT_EQ(PEOpenEngine(), 1);
}

void PrintTest::TearDown() {
    PECloseEngine();
    fu::print::ReleaseReportPrinters();
    // The checks run after the engine is closed and the printers are released, so they also cover
    // dialogs shown during shutdown; the responders are then removed so no later test reaches this
    // test's scripts.
    dialogs_->verifyAllShown();
    printers_->verifyAllShown();
    fu::forms::installDialogResponder(nullptr);
    fu::print::installPrinterDialogResponder(nullptr);
    fu::sys::installDesktopLauncher(nullptr);
    FuTest::TearDown();
}

std::int16_t PrintTest::openJob(const std::string& definition, bool locate) {
    // A bare name such as "grouped.rpt" is taken from the test data folder; anything with a '/' is
    // used as a path.
    const std::string path = definition.find('/') == std::string::npos ? dataFile(definition) : definition;
    const std::int16_t job = PEOpenPrintJob(path);
    // Job 0 means the open failed, so the engine-wide error text for job 0 is reported.
    if (job == 0) {
        ADD_FAILURE() << "cannot open " << path << ": " << errorText(0);
        return 0;
    }
    if (locate) {
        // Each table index from 0 to PEGetNTables - 1 is pointed at database_; with locate false
        // the definition's own locations stay.
        for (std::int16_t i = 0; i < PEGetNTables(job); ++i) {
            PETableLocation l;
            l.Location = database_;
            EXPECT_EQ(PESetNthTableLocation(job, i, l), 1) << errorText(job);
        }
    }
    return job;
}

std::string PrintTest::errorText(std::int16_t job) {
    std::int16_t j = job;
    std::string t = GetPrintEngineErrorText(j);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
    return t;
}

}  // namespace fu::print::test
