#include "OdometerTestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DeliveredFolder.h"
#include "platform/db/dao/Dao.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Services.h"
#include "platform/system/ComputerName.h"
#include "platform/system/RuntimeError.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"

namespace asset_child_test {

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

}  // namespace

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
    // A text box takes its keys in the line editor inside it.
    QWidget* target = box->findChild<QLineEdit*>();
    QCoreApplication::sendEvent(target ? target : box, &press);
}

void useSaneBackends(const std::string& backends) {
    static const std::filesystem::path dir = fu::test::makePrivateTempDir("fleet-upkeep-sane-");
    std::ofstream(dir / "dll.conf") << backends << (backends.empty() ? "" : "\n");
    ::setenv("SANE_CONFIG_DIR", dir.string().c_str(), 1);
    ::unsetenv("SANE_DEFAULT_DEVICE");
}

void AssetChildTest::SetUp() {
    FuTest::SetUp();
    // The only scanner this process sees is SANE's test scanner (set before SANE first starts).
    useSaneBackends("test");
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
    // As the log-on leaves them.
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

void AssetChildTest::TearDown() {
    dialogs->verifyAllShown();
    fu::forms::Forms::unloadAll();
    settle();
    fu::forms::installDialogResponder(nullptr);
    fu::forms::installTerminator({});
    FuTest::TearDown();
}

}  // namespace asset_child_test
