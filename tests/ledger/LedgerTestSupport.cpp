#include "LedgerTestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "DeliveredFolder.h"
#include "ledger/frmTransactionList.h"
#include "ledger/frmTransactionMaint.h"
#include "platform/db/dao/Dao.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Services.h"
#include "platform/system/ComputerName.h"
#include "platform/system/RuntimeError.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"

namespace ledger_test {

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {

struct Session {
    std::shared_ptr<fu::dao::Workspace> ws;
    std::shared_ptr<fu::dao::Database> db;
    explicit Session(const std::string& path) {
        static int n = 0;
        ws = fu::dao::DBEngine().CreateWorkspace("check" + std::to_string(++n), "Admin", "");
        db = ws->OpenDatabase(path, false, false);
    }
    ~Session() {
        db->Close();
        ws->Close();
    }
};

std::string text(const fu::db::Variant& v) { return v.isNull() ? "Null" : v.toText(); }

using fu::test::deliveredFolder;

int serveReader(fu::test::HelperIO& io) {
    std::string path;
    return fu::test::serveLines(io, [&](const std::string& line) -> std::string {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        try {
            if (cmd == "open") {
                path = rest;
                Session probe(path);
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

const char* const kReaderMode = readerRegistered ? "ledger reader" : "";

void execute(const std::string& path, const std::string& sql) {
    Session s(path);
    s.db->Execute(sql);
}

std::string scalar(const std::string& path, const std::string& sql) {
    Session s(path);
    auto rs = s.db->OpenRecordset(sql, fu::dao::dbOpenSnapshot);
    const std::string out = rs->Eof() ? "" : text(rs->Fields(0).Value());
    rs->Close();
    return out;
}

std::string rows(const std::string& path, const std::string& sql) {
    Session s(path);
    auto rs = s.db->OpenRecordset(sql, fu::dao::dbOpenSnapshot);
    std::string out;
    for (; !rs->Eof(); rs->MoveNext()) {
        for (int i = 0; i < rs->FieldCount(); ++i) out += (i ? "|" : "") + text(rs->Fields(i).Value());
        out += ";";
    }
    rs->Close();
    return out;
}

void typeKey(QWidget* box, char c) {
    QKeyEvent press(QEvent::KeyPress, QChar(c).toUpper().unicode(), Qt::NoModifier, QString(QChar(c)));
    QWidget* target = box->findChild<QLineEdit*>();
    QCoreApplication::sendEvent(target ? target : box, &press);
}

void LedgerTest::SetUp() {
    FuTest::SetUp();
    fu::forms::setProgramTitle("Fleet Upkeep");
    dialogs = fu::forms::ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
    fu::forms::installTerminator([] {});
    fu::forms::Forms::setUnloadHook({});
    fu::forms::Forms::setNoWindowLoadedHandler({});
    fu::forms::setScreenPointer(fu::forms::PointerDefault);
    TollbrakenGlobals::ResetLoginState();
    SharedHooks::installLocateDataFile({});
    SharedHooks::installWaitWindow(nullptr);
    for (const auto& f : std::filesystem::directory_iterator(deliveredFolder()))
        std::filesystem::copy_file(f.path(), dataDir() / f.path().filename());
    TollbrakenGlobals::DataPath = dataDir().string() + "/";
    TollbrakenGlobals::DBUserID = "Admin";
    TollbrakenGlobals::IsAccessDB = true;
    TollbrakenGlobals::CurrentUserName = "ann";
    TollbrakenGlobals::LoggedIn = true;
    fu::sys::setComputerNameForTests("WS-A");
    mainPath = dataPath("KD.MDB");
    TollbrakenGlobals::MainDBPath = mainPath;
    TollbrakenGlobals::MainConnect = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + mainPath +
                                     ";Mode=Share Deny None;Persist Security Info=False";
}

void LedgerTest::TearDown() {
    dialogs->verifyAllShown();
    fu::forms::Forms::unloadAll();
    settle();
    fu::forms::installDialogResponder(nullptr);
    fu::forms::installTerminator({});
    FuTest::TearDown();
}

frmTransactionMaint& LedgerTest::openTransaction(const std::string& assetId, bool addMode, long dataId) {
    auto& maint = fu::forms::Forms::get<frmTransactionMaint>();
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
    box->window()->activateWindow();
    box->setFocus();
    settle();
    next->setFocus();
    settle();
}

std::string LedgerTest::fuelledAsset(long* fuelType) {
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
