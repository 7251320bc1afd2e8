/*
 * Sets up the shared fixture for the asset tests and the "workstation" helper mode that plays a
 * second computer. SetUp writes the demonstration databases into the test's own folder and then
 * points the program's globals at them. The query helpers each open and close a connection of
 * their own through MainConnect, so they reach whatever folder useDataFolder last set. The helper
 * process takes one command per line and answers each with a short text. It keeps a connection and
 * a recordset alive from "lock" until "release", so a row stays held across calls.
 */
#include "AssetTestSupport.h"

#include <filesystem>
#include <sstream>

#include "HelperProcess.h"
#include "assets/frmInventoryMaint.h"
#include "builder/DeliveredFiles.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/TextBox.h"
#include "platform/system/ComputerName.h"
#include "platform/system/RuntimeError.h"
#include "shared/SharedHooks.h"

namespace assets_test {

namespace {

// MainConnect is read at each call, not cached, so a later useDataFolder redirects every helper
// below.
std::shared_ptr<fu::ado::Connection> connect() {
    auto conn = std::make_shared<fu::ado::Connection>();
    conn->Open(TollbrakenGlobals::MainConnect);
    return conn;
}

}  // namespace

::testing::AssertionResult writeDemonstrationData(const std::string& folder) {
    // Any std::exception from writing becomes a failed result carrying its message, so SetUp's
    // ASSERT_TRUE stops the test with the reason instead of letting the exception escape.
    try {
        fu::release::writeDeliveredDatabases(folder, *fu::sys::DateTime::fromIso(kReferenceDate));
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "the delivered databases could not be written: " << e.what();
    }
    return ::testing::AssertionSuccess();
}

void useDataFolder(const std::string& folder) {
    // DataPath keeps a trailing slash, while MainDBPath is built from folder without one.
    TollbrakenGlobals::DataPath = folder + "/";
    TollbrakenGlobals::DBUserID = "Admin";
    TollbrakenGlobals::IsAccessDB = true;
    TollbrakenGlobals::MainDBPath = folder + "/KD.MDB";
    // Share Deny None lets this process and a helper process open the same database at the same
    // time, which the lock tests need.
    TollbrakenGlobals::MainConnect = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + TollbrakenGlobals::MainDBPath +
                                     ";Mode=Share Deny None;Persist Security Info=False";
}

std::string valueOf(const std::string& sql, const std::string& field) {
    auto conn = connect();
    auto rs = std::make_shared<fu::ado::Recordset>();
    rs->Open(sql, conn, fu::ado::adOpenKeyset, fu::ado::adLockReadOnly);
    // Only the first row is read; the text stays "none" when the query returns no rows at all.
    std::string out = "none";
    if (!rs->Eof()) {
        const fu::db::Variant v = rs->Fields(field).Value();
        out = v.isNull() ? "Null" : v.toText();
    }
    rs->Close();
    conn->Close();
    return out;
}

long countOf(const std::string& sql) {
    auto conn = connect();
    auto rs = std::make_shared<fu::ado::Recordset>();
    rs->Open(sql, conn, fu::ado::adOpenKeyset, fu::ado::adLockReadOnly);
    // The rows of the whole result are counted, so callers pass a plain SELECT * and not a
    // COUNT(*) query.
    const long n = rs->RecordCount();
    rs->Close();
    conn->Close();
    return n;
}

void execute(const std::string& sql) {
    auto conn = connect();
    conn->Execute(sql);
    conn->Close();
}

// The base SetUp runs first. The fake clock is set to the day of kReferenceDate, which the
// demonstration data is built around.
void AssetTest::SetUp() {
    FuTest::SetUp();
    fu::forms::setProgramTitle("Fleet Upkeep");
    // Any box the test has not told the scripted dialogs to expect fails the test with the given
    // message.
    dialogs = fu::forms::ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
    // The installed terminator does nothing, so an End inside the program returns to the test.
    fu::forms::installTerminator([] {});
    fu::forms::Forms::setUnloadHook([this](fu::forms::Form& f) {
        ++unloadHookCalls;
        lastUnloaded = f.Name();
    });
    fu::forms::Forms::setNoWindowLoadedHandler({});
    fu::forms::setScreenPointer(fu::forms::PointerDefault);
    TollbrakenGlobals::ResetLoginState();
    TollbrakenGlobals::CurrentUserName = "ann";
    TollbrakenGlobals::LoggedIn = true;
    fu::sys::setComputerNameForTests("WS-A");
    fakeClock().setNow(fu::sys::DateTime::fromParts(2026, 6, 15, 10, 30, 0));
    folder = dataPath("data");
    // On failure ASSERT_TRUE returns from SetUp before useDataFolder, so the globals are never
    // pointed at a half-written folder.
    ASSERT_TRUE(writeDemonstrationData(folder));
    useDataFolder(folder);
}

void AssetTest::TearDown() {
    // This is checked while the strict scripted dialogs are still installed. They are then swapped
    // for ones that ignore every message, so boxes shown by unloadAll cannot fail the test.
    dialogs->verifyAllShown();
    fu::forms::installDialogResponder(std::make_shared<fu::forms::ScriptedDialogs>([](const std::string&) {}));
    fu::forms::Forms::unloadAll();
    // This lets events queued by unloading run, and reach the unload hook, before the hook is
    // cleared.
    settle();
    fu::forms::Forms::setUnloadHook({});
    fu::forms::installDialogResponder(nullptr);
    fu::forms::installTerminator({});
    fu::sys::setComputerNameForTests("");
    FuTest::TearDown();
}

namespace {

// Answers every box with its first button's usual answer and remembers it.
class AnswerAll final : public fu::forms::DialogResponder {
public:
    int msgBox(const fu::forms::MsgBoxRequest& r) override {
        shown.push_back(r.prompt);
        const int b = r.buttons();
        // Yes/No and Yes/No/Cancel boxes get Yes; every other kind gets OK.
        return b == fu::forms::MbYesNo || b == fu::forms::MbYesNoCancel ? fu::forms::IdYes : fu::forms::IdOK;
    }
    std::string inputBox(const fu::forms::InputBoxRequest& r) override {
        shown.push_back(r.prompt);
        return "";
    }
    std::vector<std::string> shown;
};

int serveWorkstation(fu::test::HelperIO& io) {
    auto boxes = std::make_shared<AnswerAll>();
    fu::forms::installDialogResponder(boxes);
    fu::forms::setProgramTitle("Fleet Upkeep");
    TollbrakenGlobals::CurrentUserName = "bob";
    // These live across commands: "lock" fills them and "release" empties them.
    std::shared_ptr<fu::ado::Connection> holder;
    std::shared_ptr<fu::ado::Recordset> held;
    auto window = [] { return fu::forms::Forms::existing<frmInventoryMaint>(); };
    auto state = [&] {
        // It settles first, so a window that is closing or has just turned read-only is reported
        // as it now stands.
        settle();
        auto* w = window();
        if (!w || !w->isLoaded()) return std::string("closed");
        return std::string(w->ReadOnly() ? "read-only" : "editable");
    };
    return fu::test::serveLines(io, [&](const std::string& line) -> std::string {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        try {
            if (cmd == "data") {
                useDataFolder(rest);
                return "ok";
            }
            if (cmd == "window") {
                auto& w = fu::forms::Forms::get<frmInventoryMaint>();
                w.Load();
                w.setDataID(std::stol(rest));
                w.setAddMode(false);
                w.Show();
                return state();
            }
            if (cmd == "describe") {
                window()->Text9->setText(rest);
                return "ok";
            }
            if (cmd == "ok" || cmd == "cancel") {
                if (cmd == "ok")
                    window()->OKButton_Click();
                else
                    window()->CancelButton_Click();
                return state() == "closed" ? "closed" : "open";
            }
            if (cmd == "lock") {
                // Splitting at the last space keeps table names with spaces whole: the table is
                // "Maintenance Schedule" and the ID is "17".
                const auto space = rest.rfind(' ');
                holder = std::make_shared<fu::ado::Connection>();
                holder->Open(TollbrakenGlobals::MainConnect);
                // The open transaction keeps the row's lock until "release" rolls it back.
                holder->BeginTrans();
                held = std::make_shared<fu::ado::Recordset>();
                held->Open("SELECT * FROM [" + rest.substr(0, space) + "] WHERE ID = " + rest.substr(space + 1), holder,
                           fu::ado::adOpenKeyset, fu::ado::adLockPessimistic);
                held->Fields("ID").Value();
                // Writing field 1 back with its own value starts an edit, which under a
                // pessimistic lock takes the row. No Update follows, so the data never changes.
                held->Fields(1).setValue(held->Fields(1).Value());
                return "ok";
            }
            if (cmd == "release") {
                // "release" with nothing held still answers "ok".
                if (held) held->CancelUpdate();
                held.reset();
                if (holder) {
                    holder->RollbackTrans();
                    holder->Close();
                }
                holder.reset();
                return "ok";
            }
            if (cmd == "exists") {
                const auto space = rest.rfind(' ');
                return countOf("SELECT * FROM [" + rest.substr(0, space) + "] WHERE ID = " + rest.substr(space + 1)) > 0
                           ? "yes"
                           : "no";
            }
            if (cmd == "boxes") {
                std::string out;
                for (const auto& b : boxes->shown) out += (out.empty() ? "" : " | ") + b;
                return out;
            }
        } catch (const fu::sys::RuntimeError& e) {
            // Only RuntimeError is turned into "error N"; any other exception is left to
            // propagate.
            return "error " + std::to_string(e.number());
        }
        return "unknown " + line;
    });
}

}  // namespace

// The helper mode is registered while this variable is initialised.
const bool workstationRegistered = fu::test::registerHelperMode("workstation", serveWorkstation);

}  // namespace assets_test
