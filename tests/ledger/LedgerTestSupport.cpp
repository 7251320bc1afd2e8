/*
 * Shared support for the ledger tests. Each test logs on to a fresh copy of the delivered
 * databases in its own data folder and keeps the main database's path. The helpers open windows
 * the way the program does, move focus so focus-loss code runs, and read counts and values through
 * scalar(). A "ledger reader" helper mode is also registered here, so a second process can read
 * the same database as another workstation.
 */
#include "LedgerTestSupport.h"

#include <sstream>

#include "ledger/frmTransactionList.h"
#include "ledger/frmTransactionMaint.h"
#include "platform/forms/Form.h"
#include "platform/system/RuntimeError.h"

namespace ledger_test {

namespace {

// Each line is a command word and the rest of the line. path lives for the whole helper process,
// so "open" must come before any "scalar".
int serveReader(fu::test::HelperIO& io) {
    std::string path;
    return fu::test::serveLines(io, [&](const std::string& line) -> std::string {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        std::string rest;
        std::getline(in, rest);
        // getline keeps the single space after the command word; removing it keeps the path or SQL
        // exactly as sent.
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        try {
            if (cmd == "open") {
                path = rest;
                // The count only proves the database opens and has the Parameters table; its value
                // is thrown away. A failure comes back as "error N".
                scalar(path, "SELECT COUNT(*) FROM [Parameters]");
                return "ok";
            }
            if (cmd == "scalar") return scalar(path, rest);
        } catch (const fu::sys::RuntimeError& e) {
            return "error " + std::to_string(e.number());
        }
        return "unknown " + line;
    });
}

const bool readerRegistered = fu::test::registerHelperMode("ledger reader", serveReader);

}  // namespace

// Initialised after readerRegistered in this file, so the mode is registered before any test reads
// the name. It is empty only if registration returned false.
const char* const kReaderMode = readerRegistered ? "ledger reader" : "";

void LedgerTest::SetUp() {
    ProgramWindowTest::SetUp();
    mainPath = fu::test::logOnToDeliveredCopy(dataDir());
}

frmTransactionMaint& LedgerTest::openTransaction(const std::string& assetId, bool addMode, long dataId) {
    auto& maint = fu::forms::Forms::get<frmTransactionMaint>();
    // The window is loaded first, then its properties are set, then it is shown. This is the asset
    // window's order, so the setters act on a loaded window before Show's work uses them.
    maint.Load();
    maint.setAddMode(addMode);
    maint.setDataID(dataId);
    maint.setAssetID(assetId);
    maint.Show();
    settle();
    return maint;
}

frmTransactionList& LedgerTest::showList() {
    auto& list = fu::forms::Forms::get<frmTransactionList>();
    list.Show();
    settle();
    return list;
}

void LedgerTest::leave(QWidget* box, QWidget* next) {
    // The box's window is activated first so the box can really take focus. Moving the focus on to
    // next is what makes the box's focus-loss handler run.
    box->window()->activateWindow();
    box->setFocus();
    settle();
    next->setFocus();
    settle();
}

std::string LedgerTest::fuelledAsset(long* fuelType) {
    // The first non-deleted asset by ID whose fuel type is above zero. The optional second query
    // fills in that asset's fuel type only when a pointer is given.
    const std::string asset = scalar(mainPath,
                                     "SELECT TOP 1 [Asset ID] FROM Vehicles WHERE [Fuel Type] > 0 AND [Asset ID] <> "
                                     "'DELETED' ORDER BY ID");
    if (fuelType)
        *fuelType = std::stol(scalar(mainPath, "SELECT [Fuel Type] FROM Vehicles WHERE [Asset ID] = '" + asset + "'"));
    return asset;
}

long LedgerTest::transactions() {
    return std::stol(scalar(mainPath, "SELECT COUNT(*) FROM [Maintenance Transactions]"));
}

std::string LedgerTest::nowIso() { return fakeClock().now().toIso(); }

}  // namespace ledger_test
