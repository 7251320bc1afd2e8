/*
 * Tests GenericDAO's maintenance routines. CompactDb and RepairDb must refuse a file that is open
 * anywhere; otherwise they rewrite it and keep its rows, indexes, relation and AutoNumber counter.
 * CopyConvertDatabase keeps the old file as Old_KD.mdb and copies every table except the system
 * table into a new file. The checks use fileBytes and strayFiles on the data folder, and openDb,
 * which opens the result in a workspace of its own. Conversion builds an old-style database in
 * SetUp, logs file-operation questions through YesToEverything and wait-window calls into waitLog,
 * and LabelRecorder captures each status caption as the label paints.
 */
#include <gtest/gtest.h>

#include <QEvent>

#include <deque>
#include <filesystem>
#include <fstream>

#include "DaoTestSupport.h"
#include "platform/db/dao/TableDef.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/system/FileOperationUi.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"

namespace shared_test {
namespace {

namespace fs = std::filesystem;
using namespace fu::forms;
using fu::test::HelperProcess;

// Files of the data folder other than the databases and their lock files.
std::vector<std::string> strayFiles(const fs::path& folder) {
    // Only regular files count, and the extension check is case-sensitive, so both spellings of
    // .MDB are listed; only file names are returned.
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const auto ext = e.path().extension().string();
        if (e.is_regular_file() && ext != ".MDB" && ext != ".mdb" && ext != ".ldb") out.push_back(e.path().filename());
    }
    return out;
}

// Reads the whole file as bytes; a missing file reads as an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class DaoMaintenance : public DaoSharedTest {
protected:
    // Opens a database of this process in a workspace of its own.
    std::shared_ptr<fu::dao::Database> openDb(const std::string& p) {
        // Each call makes a workspace with a new name (check1, check2 and so on); ws_ keeps only
        // the latest, which the caller closes after the database.
        ws_ = fu::dao::DBEngine().CreateWorkspace("check" + std::to_string(++n_), "Admin", "");
        return ws_->OpenDatabase(p);
    }
    std::shared_ptr<fu::dao::Workspace> ws_;
    int n_ = 0;
};

TEST_F(DaoMaintenance, CompactionIsRefusedWhileAnotherWorkstationHasTheFileOpen) {
    ASSERT_TRUE(daoHolderRegistered);
    HelperProcess other("dao holder", "WS-B");
    ASSERT_EQ(other.call("open " + path), "ok");
    // A byte snapshot taken before the attempt and compared afterwards, to prove nothing was
    // written.
    const std::string before = fileBytes(path);
    dialogs->expectMsgBox("Cannot compact at this time. Currently in use.", MbInformation, IdOK);
    GenericDAO::CompactDb(path, "KD");
    EXPECT_EQ(fileBytes(path), before) << "the database file is untouched";
    EXPECT_TRUE(strayFiles(dataDir()).empty());
    EXPECT_EQ(screenPointer(), PointerDefault);
    // The helper's connection still works and still sees three rows.
    EXPECT_EQ(other.call("count Divisions"), "3") << "the other workstation goes on reading";
}

// A connection from this process counts as "in use" too.
TEST_F(DaoMaintenance, CompactionIsRefusedWhileThisProgramHasTheFileOpen) {
    auto db = openDb(path);
    dialogs->expectMsgBox("Cannot compact at this time. Currently in use.", MbInformation, IdOK);
    GenericDAO::CompactDb(path, "KD");
    db->Close();
    ws_->Close();
}

TEST_F(DaoMaintenance, CompactionKeepsRowsIndexesAndAutoNumberCounters) {
    {
        auto db = openDb(path);
        // With ID 3 deleted, the highest remaining ID is 2, yet the later AddNew must still give
        // 4, so the counter has to be carried over and not rebuilt from the rows.
        db->Execute("DELETE FROM Divisions WHERE ID = 3");  // the counter must not give 3 again
        db->Close();
        ws_->Close();
    }
    { std::ofstream(dataPath("KDFFFF.TMP")) << "left by an earlier run"; }
    dialogs->expectMsgBox("Compacting complete.", MbInformation, IdOK);
    GenericDAO::CompactDb(path, "KD");
    // After compaction, that pre-existing file is the only thing besides the databases and lock
    // files.
    EXPECT_EQ(strayFiles(dataDir()), std::vector<std::string>{"KDFFFF.TMP"}) << "no work file is left behind";

    auto db = openDb(path);
    auto& defs = db->TableDefs();
    auto divisions = defs["Divisions"];
    EXPECT_NE(divisions->Indexes().find("PrimaryKey"), nullptr);
    ASSERT_NE(divisions->Indexes().find("Division ID"), nullptr);
    // Both indexes survive, along with the uniqueness of the code index and the one relation.
    EXPECT_TRUE(divisions->Indexes()["Division ID"]->Unique());
    EXPECT_EQ(db->Relations().Count(), 1);
    auto rs = db->OpenRecordset("SELECT * FROM Divisions ORDER BY ID", fu::dao::dbOpenDynaset);
    std::vector<std::string> rows;
    for (; !rs->Eof(); rs->MoveNext())
        rows.push_back(rs->value("ID").toText() + " " + rs->value("Division ID").toText());
    // The rows come back unchanged, in ID order.
    EXPECT_EQ(rows, (std::vector<std::string>{"1 D1", "2 D2"}));
    rs->AddNew();
    EXPECT_EQ(rs->value("ID").toLong(), 4);
    rs->CancelUpdate();
    rs->Close();
    db->Close();
    ws_->Close();
}

TEST_F(DaoMaintenance, RepairOfAHealthyFileCompactsItIntoTheVersionThreeFormat) {
    dialogs->expectMsgBox("Compacting complete.", MbInformation, IdOK);
    // Repair compacts first, so the two messages come in this order.
    dialogs->expectMsgBox("Repair complete.", MbInformation, IdOK);
    GenericDAO::RepairDb(path);
    auto db = openDb(path);
    // The repaired file reports version 3.0.
    EXPECT_EQ(db->Version(), "3.0");
    db->Close();
    ws_->Close();
    EXPECT_TRUE(strayFiles(dataDir()).empty());
}

TEST_F(DaoMaintenance, RepairWhileInUseSaysSoTwice) {
    auto db = openDb(path);
    dialogs->expectMsgBox("Cannot compact at this time. Currently in use.", MbInformation, IdOK);
    // Each of the two steps reports that the file is in use.
    dialogs->expectMsgBox("Cannot repair at this time. Currently in use.", MbInformation, IdOK);
    GenericDAO::RepairDb(path);
    db->Close();
    ws_->Close();
}

// Records every text a label shows when it is repainted.
class LabelRecorder : public QObject {
public:
    explicit LabelRecorder(Label& label) : label_(label) { label.installEventFilter(this); }
    std::vector<std::string> shown;

protected:
    // Runs before the label paints, and records the caption only when it differs from the last
    // one, so repeated paints of the same text count once.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            const std::string t = label_.Caption();
            if (shown.empty() || shown.back() != t) shown.push_back(t);
        }
        // Returning false lets the paint event reach the label.
        return false;
    }

private:
    // A reference to the label, so the recorder must not outlive it.
    Label& label_;
};

class frmConvert : public Form {
public:
    frmConvert() : Form("frmConvert") {
        resize(500, 120);
        lblStatus = add<Label>("lblStatus");
        lblStatus->Move(120, 120, 6000, 300);
    }
    Label* lblStatus;
};

struct YesToEverything final : fu::sys::FileOperationUi {
    std::vector<std::string> questions;
    // Records the text of each question and answers yes to all of them.
    bool askYesNo(const std::string&, const std::string& q) override {
        questions.push_back(q);
        return true;
    }
    // Returning nullptr supplies no progress window.
    std::unique_ptr<fu::sys::ProgressWindow> openProgress(const std::string&, const std::string&) override {
        return nullptr;
    }
};

class Conversion : public DaoMaintenance {
protected:
    void SetUp() override {
        DaoMaintenance::SetUp();
        ui = std::make_shared<YesToEverything>();
        fu::sys::installFileOperationUi(ui);
        // The wait window records each show as "caption | text" and each close as "close", so the
        // test can compare the whole sequence.
        struct Wait : SharedHooks::WaitWindow {
            std::vector<std::string>* log;
            void show(const std::string& c, const std::string& t) override { log->push_back(c + " | " + t); }
            void close() override { log->push_back("close"); }
        };
        auto w = std::make_shared<Wait>();
        // log points into the fixture's waitLog, which lives as long as the test does.
        w->log = &waitLog;
        SharedHooks::installWaitWindow(w);
        // An old database: gaps in the IDs, a big table, an empty one and a system table.
        auto db = openDb(path);
        // Deleting ID 2 leaves Divisions with IDs 1 and 3, a gap the conversion must keep.
        db->Execute("DELETE FROM Divisions WHERE ID = 2");
        auto big = db->CreateTableDef("Big");
        auto id = big->CreateField("ID", fu::dao::dbLong);
        // ID is an AutoNumber field, so the inserts below number the rows 1 to 200.
        id->setAttributes(fu::dao::dbAutoIncrField);
        big->Fields().Append(id);
        big->Fields().Append(big->CreateField("N", fu::dao::dbLong));
        db->TableDefs().Append(big);
        // N is 7 times i for i from 1 to 200, and the sum 140700 later shows that every row was
        // copied.
        for (int i = 1; i <= 200; ++i) db->Execute("INSERT INTO Big (N) VALUES (" + std::to_string(i * 7) + ")");
        auto empty = db->CreateTableDef("Empty Table");
        empty->Fields().Append(empty->CreateField("Code", fu::dao::dbText, 8));
        db->TableDefs().Append(empty);
        // A table whose name begins with MSys, which the conversion must leave out.
        auto sys = db->CreateTableDef("MSysOld");
        sys->Fields().Append(sys->CreateField("X", fu::dao::dbLong));
        db->TableDefs().Append(sys);
        db->Close();
        ws_->Close();
    }
    void TearDown() override {
        // Installs a fresh YesToEverything, so neither this fixture's ui nor its question log is
        // still installed after the test.
        fu::sys::installFileOperationUi(std::make_shared<YesToEverything>());
        DaoMaintenance::TearDown();
    }
    std::shared_ptr<YesToEverything> ui;
    std::vector<std::string> waitLog;
};

TEST_F(Conversion, CopiesTablesFieldsIndexesRelationsAndRowsWithTheirIDs) {
    auto& f = Forms::get<frmConvert>();
    f.Show();
    settle();
    LabelRecorder labels(*f.lblStatus);
    GenericDAO::CopyConvertDatabase("KD", TollbrakenGlobals::DataPath, *f.lblStatus, f);

    // The original file is kept under the Old_ name.
    EXPECT_TRUE(fs::exists(dataPath("Old_KD.mdb")));
    // The wait window is shown once while the old copy is made, and then closed.
    EXPECT_EQ(waitLog, (std::vector<std::string>{
                           "Fleet Upkeep Data Base Update | Creating 'Old_KD.MDB'. Please wait...", "close"}));
    auto db = openDb(path);
    EXPECT_EQ(db->Version(), "3.0");
    std::vector<std::string> tables;
    for (const auto& td : db->TableDefs()) tables.push_back(td->Name());
    // MSysOld is missing from the list, and the tables follow the engine's own order.
    EXPECT_EQ(tables, (std::vector<std::string>{"Big", "Divisions", "Empty Table", "Vehicles"}))
        << "every table but the system table, in the engine's order";
    auto divisions = db->TableDefs()["Divisions"];
    auto code = divisions->Fields()["Division ID"];
    EXPECT_EQ(code->Type(), fu::dao::dbText);
    // The code field keeps its type, size 4, Required and AllowZeroLength, and ID keeps the
    // AutoNumber attribute.
    EXPECT_EQ(code->Size(), 4);
    EXPECT_TRUE(code->Required());
    EXPECT_TRUE(code->AllowZeroLength());
    EXPECT_EQ(divisions->Fields()["ID"]->Attributes() & fu::dao::dbAutoIncrField, fu::dao::dbAutoIncrField);
    EXPECT_TRUE(divisions->Indexes()["PrimaryKey"]->Primary());
    EXPECT_TRUE(divisions->Indexes()["Division ID"]->Unique());
    ASSERT_EQ(db->Relations().Count(), 1);
    // The relation is recreated with its name and its foreign field.
    EXPECT_EQ(db->Relations()[0]->Name(), "DivisionsVehicles");
    EXPECT_EQ(db->Relations()[0]->Fields()[0]->ForeignName(), "Division ID");

    auto rs = db->OpenRecordset("SELECT * FROM Divisions ORDER BY ID", fu::dao::dbOpenDynaset);
    std::vector<std::string> rows;
    for (; !rs->Eof(); rs->MoveNext())
        rows.push_back(rs->value("ID").toText() + " " + rs->value("Division ID").toText());
    EXPECT_EQ(rows, (std::vector<std::string>{"1 D1", "3 D3"})) << "identical IDs, the gap kept";
    rs->AddNew();
    // New IDs continue after 3, so the counter is carried over as well.
    EXPECT_EQ(rs->value("ID").toLong(), 4) << "new IDs follow the copied ones";
    rs->CancelUpdate();
    rs->Close();
    auto big = db->OpenRecordset("SELECT SUM(N) AS S, COUNT(*) AS C FROM Big", fu::dao::dbOpenSnapshot);
    EXPECT_EQ(big->value("C").toLong(), 200);
    // 7 * 200 * 201 / 2 = 140700, the sum of N over all 200 rows.
    EXPECT_EQ(big->value("S").toLong(), 7 * 200 * 201 / 2);
    big->Close();
    db->Close();
    ws_->Close();

    // Progress: each table's definition, its indexes, whole percentages only when they
    // change (none for an empty table), then the relation.
    std::vector<std::string> bigSteps;
    for (const auto& s : labels.shown)
        if (s.rfind("Copying [Big] ", 0) == 0) bigSteps.push_back(s);
    // With 200 rows, the whole percentage changes every second row, and repeats are not recorded,
    // so 1% through 100% appear once each.
    ASSERT_EQ(bigSteps.size(), 100u);
    EXPECT_EQ(bigSteps.front(), "Copying [Big] 1%");
    EXPECT_EQ(bigSteps[1], "Copying [Big] 2%");
    EXPECT_EQ(bigSteps.back(), "Copying [Big] 100%");
    const auto has = [&](const std::string& t) {
        return std::find(labels.shown.begin(), labels.shown.end(), t) != labels.shown.end();
    };
    EXPECT_TRUE(has("Copying Table Definition [Divisions]"));
    EXPECT_TRUE(has("Creating Index Definition [Divisions].[Division ID]"));
    // Divisions now has two rows, so its progress reads 50% and then 100%.
    EXPECT_TRUE(has("Copying [Divisions] 50%"));
    EXPECT_TRUE(has("Copying [Divisions] 100%"));
    EXPECT_TRUE(has("Copying Table Definition [Empty Table]"));
    // An empty table shows its definition line but no percentages.
    for (const auto& s : labels.shown) EXPECT_EQ(s.find("Copying [Empty Table]"), std::string::npos) << s;
    EXPECT_EQ(labels.shown.back(),
              "Creating Relation Definition of [DivisionsVehicles].[Division ID] Foreign Field of [Division ID]");
    // No earlier Old_KD.mdb existed, so no question was asked.
    EXPECT_TRUE(ui->questions.empty());
}

TEST_F(Conversion, AnEarlierKeptCopyIsDeletedFirstAfterTheUsersYes) {
    { std::ofstream(dataPath("Old_KD.mdb")) << "from an earlier conversion"; }
    auto& f = Forms::get<frmConvert>();
    // Loading the window is enough; the label need not be shown.
    f.Load();
    GenericDAO::CopyConvertDatabase("KD", TollbrakenGlobals::DataPath, *f.lblStatus, f);
    // One question, about deleting the earlier copy, answered yes.
    EXPECT_EQ(ui->questions.size(), 1u);
    // The earlier contents are replaced by a copy of the current database.
    EXPECT_NE(fileBytes(dataPath("Old_KD.mdb")), "from an earlier conversion");
    // The conversion still went through, and Big has its 200 rows.
    EXPECT_EQ(rowCount(path, "Big"), 200);
}

TEST_F(Conversion, NoToDeletingTheEarlierCopyStopsWithTheDatabaseAsItWas) {
    { std::ofstream(dataPath("Old_KD.mdb")) << "from an earlier conversion"; }
    struct No final : fu::sys::FileOperationUi {
        // Declines every question.
        bool askYesNo(const std::string&, const std::string&) override { return false; }
        std::unique_ptr<fu::sys::ProgressWindow> openProgress(const std::string&, const std::string&) override {
            return nullptr;
        }
    };
    fu::sys::installFileOperationUi(std::make_shared<No>());
    const std::string before = fileBytes(path);
    auto& f = Forms::get<frmConvert>();
    f.Load();
    // Refusing the delete is reported as a failed delete, and the conversion stops there.
    dialogs->expectMsgBox("Delete of " + TollbrakenGlobals::DataPath + "Old_KD.mdb failed.", MbInformation, IdOK);
    GenericDAO::CopyConvertDatabase("KD", TollbrakenGlobals::DataPath, *f.lblStatus, f);
    // The database file is unchanged byte for byte, and the earlier copy is kept.
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(fileBytes(dataPath("Old_KD.mdb")), "from an earlier conversion");
}

TEST_F(Conversion, ADatabaseInUseIsNotMovedAndCancelEndsTheProgram) {
    // This open connection is what keeps the file from being moved.
    auto db = openDb(path);
    auto& f = Forms::get<frmConvert>();
    f.Load();
    const std::string inUse =
        "File cannot be copied because it is in use.\nMake sure everyone has exited Fleet Upkeep "
        "then press OK or press Cancel to exit.";
    // OK tries again and meets the same message; Cancel then ends the program, which shows up as
    // ProgramEnded.
    dialogs->expectMsgBox(inUse, MbCritical | MbOKCancel, IdOK);
    dialogs->expectMsgBox(inUse, MbCritical | MbOKCancel, IdCancel);
    EXPECT_THROW(GenericDAO::CopyConvertDatabase("KD", TollbrakenGlobals::DataPath, *f.lblStatus, f), ProgramEnded);
    EXPECT_EQ(ends, 1);
    // The file stays where it was, and no Old_ copy was made.
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(dataPath("Old_KD.mdb")));
    db->Close();
    ws_->Close();
}

}  // namespace
}  // namespace shared_test
