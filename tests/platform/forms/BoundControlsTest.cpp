/*
 * Checks that controls bound to a DAO or an ADO data control show their field after Refresh, and
 * write a typed change only when an edit was begun and then saved. Each test loads frmDetail
 * through window() and gets a Record from record(), which points one data control at a row and
 * wraps its begin, save and drop steps. Tests then bind controls, Refresh, type into the controls
 * and save or drop the edit. Another session, other, proves whether the row is locked: lockRow
 * throws EngineError while an edit or transaction holds the row. stored() reads back what the
 * database holds.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <functional>

#include "DataTestSupport.h"
#include "platform/db/ado/Connection.h"
#include "platform/db/ado/Recordset.h"
#include "platform/db/dao/DBEngine.h"
#include "platform/db/dao/Recordset.h"
#include "platform/db/dao/Workspace.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageBox.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"

namespace fu::forms::test {
namespace {

using fu::db::Variant;

// A detail window with its row in a DAO data control and in an ADO one (each test
// uses one of them), and a lookup list for the combo.
class frmDetail : public Form {
public:
    // Each control is added under its own name, and a typed pointer is kept so tests can reach it
    // directly.
    frmDetail() : Form("frmDetail") {
        Data1 = add<DaoDataControl>("Data1");
        adoData1 = add<AdoDataControl>("adoData1");
        dtaDivisions = add<DaoDataControl>("dtaDivisions");
        adoDivisions = add<AdoDataControl>("adoDivisions");
        Text1 = add<TextBox>("Text1");
        Text2 = add<TextBox>("Text2");
        Label1 = add<Label>("Label1");
        Check1 = add<CheckBox>("Check1");
        mskBudget = add<MaskedBox>("mskBudget");
        imgPhoto = add<ImageBox>("imgPhoto");
        DBCombo1 = add<DataCombo>("DBCombo1");
    }
    DaoDataControl* Data1;
    AdoDataControl* adoData1;
    DaoDataControl* dtaDivisions;
    AdoDataControl* adoDivisions;
    TextBox* Text1;
    TextBox* Text2;
    Label* Label1;
    CheckBox* Check1;
    MaskedBox* mskBudget;
    ImageBox* imgPhoto;
    DataCombo* DBCombo1;
};

// Picks which data control, and so which library's edit steps, a Record wraps.
enum class Side { Dao, Ado };

// The record's data control on either side, with the three steps a detail window
// takes on its row: begin the edit (DAO: Edit; ADO: the lock probe's write of a field
// back to itself), save it, drop it.
struct Record {
    DataControl* control = nullptr;
    // The lambdas capture the window by reference, so a Record is only usable while that window
    // stays loaded.
    std::function<void()> beginEdit, update, cancel;
    // Tests expect 0 here once Update or CancelUpdate has ended the edit, or when no edit was
    // begun.
    std::function<int()> editMode;
};

class BoundControls : public DataTest {
protected:
    // Load runs on every call because tests Unload the window at the end of each pass, and the
    // next pass needs it loaded again.
    frmDetail& window() {
        auto& f = Forms::get<frmDetail>();
        f.Load();
        return f;
    }
    // DAO is given a database path and a record source. ADO is set up through configure with a
    // server cursor and pessimistic locking, so the row lock is taken when the edit begins rather
    // than at Update.
    Record record(frmDetail& f, Side side, const std::string& source) {
        Record r;
        if (side == Side::Dao) {
            f.Data1->setDatabaseName(path);
            f.Data1->setRecordSource(source);
            r.control = f.Data1;
            r.beginEdit = [&f] { f.Data1->Recordset()->Edit(); };
            r.update = [&f] { f.Data1->Recordset()->Update(); };
            r.cancel = [&f] { f.Data1->Recordset()->CancelUpdate(); };
            r.editMode = [&f] { return f.Data1->Recordset()->EditMode(); };
        } else {
            configure(f.adoData1, source, fu::ado::adUseServer, 1);
            f.adoData1->setLockType(fu::ado::adLockPessimistic);
            r.control = f.adoData1;
            // ADO has no Edit call: the edit starts with the first field write. Writing ID's own
            // value back starts it without changing data, and under pessimistic locking that write
            // also takes the row lock.
            r.beginEdit = [&f] {
                auto rs = f.adoData1->Recordset();
                rs->Fields("ID").setValue(rs->Fields("ID").Value());
            };
            r.update = [&f] { f.adoData1->Recordset()->Update(); };
            r.cancel = [&f] { f.adoData1->Recordset()->CancelUpdate(); };
            r.editMode = [&f] { return f.adoData1->Recordset()->EditMode(); };
        }
        return r;
    }
};

TEST_F(BoundControls, ABoundTextEditIsWrittenByUpdateAndDroppedByCancelUpdate) {
    // Four passes: each side, once with Update and once with CancelUpdate.
    for (Side side : {Side::Dao, Side::Ado}) {
        for (bool save : {true, false}) {
            SCOPED_TRACE(std::string(side == Side::Dao ? "DAO " : "ADO ") + (save ? "Update" : "CancelUpdate"));
            // Resets the row so every pass starts from 'Roads', whatever the last pass saved.
            other->execute("UPDATE Divisions SET Description = 'Roads' WHERE ID = 1");
            auto& f = window();
            Record r = record(f, side, "SELECT * FROM [Divisions] WHERE [ID] = 1");
            r.control->bind(f.Text1, "description");  // field names without regard to case
            ASSERT_TRUE(r.control->Refresh());
            EXPECT_EQ(f.Text1->Text(), "Roads");
            r.beginEdit();
            f.Text1->setText("Streets");
            // Held by this edit: another workstation cannot take the row meanwhile.
            EXPECT_TRUE(other->execute("UPDATE Divisions SET Notes = 'x' WHERE ID = 2") == 1);
            EXPECT_THROW(other->lockRow("Divisions", 1), fu::db::EngineError);
            if (save)
                r.update();
            else
                r.cancel();
            EXPECT_EQ(r.editMode(), 0);
            EXPECT_EQ(stored("SELECT Description FROM Divisions WHERE ID = 1").toText(), save ? "Streets" : "Roads");
            // Reloads the box from the row. After CancelUpdate this replaces the typed "Streets"
            // with the stored "Roads".
            r.control->UpdateControls();
            EXPECT_EQ(f.Text1->Text(), save ? "Streets" : "Roads");
            // Succeeds only if the edit's lock was released. Unlocking straight away leaves the
            // row free for the next pass.
            other->lockRow("Divisions", 1);  // the edit's lock is gone
            other->unlockRow("Divisions", 1);
            f.Unload();
        }
    }
}

TEST_F(BoundControls, ATransactionHeldOnTheControlsSessionCoversTheBoundEdit) {
    for (Side side : {Side::Dao, Side::Ado}) {
        for (bool commit : {true, false}) {
            SCOPED_TRACE(std::string(side == Side::Dao ? "DAO " : "ADO ") + (commit ? "commit" : "roll back"));
            other->execute("UPDATE Divisions SET Description = 'Roads' WHERE ID = 1");
            auto& f = window();
            Record r = record(f, side, "SELECT * FROM [Divisions] WHERE [ID] = 1");
            r.control->bind(f.Text1, "Description");
            ASSERT_TRUE(r.control->Refresh());
            // DAO: the default workspace's transaction; ADO: one on the control's own
            // connection, as a detail window holds it.
            auto ws = fu::dao::DBEngine().Workspaces(0);
            // On a DAO pass adoData1 was never opened, so conn may be null; it is only used on ADO
            // passes.
            auto conn = f.adoData1->Recordset() ? f.adoData1->Recordset()->ActiveConnection() : nullptr;
            if (side == Side::Dao)
                ws->BeginTrans();
            else
                conn->BeginTrans();
            r.beginEdit();
            f.Text1->setText("Streets");
            r.update();
            // The saved value is still inside the open transaction, so the other session still
            // reads the old value.
            EXPECT_EQ(stored("SELECT Description FROM Divisions WHERE ID = 1").toText(), "Roads");  // not yet
            EXPECT_THROW(other->lockRow("Divisions", 1), fu::db::EngineError);  // held with the transaction
            if (side == Side::Dao)
                commit ? ws->CommitTrans() : ws->Rollback();
            else
                commit ? conn->CommitTrans() : conn->RollbackTrans();
            // Commit makes "Streets" visible to the other session; Rollback discards the saved
            // edit along with the transaction.
            EXPECT_EQ(stored("SELECT Description FROM Divisions WHERE ID = 1").toText(), commit ? "Streets" : "Roads");
            other->lockRow("Divisions", 1);
            other->unlockRow("Divisions", 1);
            f.Unload();
        }
    }
}

TEST_F(BoundControls, AChangeWithNoEditPendingWritesNothingAndLocksNothing) {
    for (Side side : {Side::Dao, Side::Ado}) {
        SCOPED_TRACE(side == Side::Dao ? "DAO" : "ADO");
        auto& f = window();
        Record r = record(f, side, "SELECT * FROM [Divisions] WHERE [ID] = 1");
        r.control->bind(f.Text1, "Description");
        ASSERT_TRUE(r.control->Refresh());
        // Typed with no edit begun, so nothing below may reach the row.
        f.Text1->setText("Typed while read-only");
        EXPECT_EQ(r.editMode(), 0);
        // Succeeds only because no lock was taken.
        other->lockRow("Divisions", 1);
        other->unlockRow("Divisions", 1);
        EXPECT_EQ(stored("SELECT Description FROM Divisions WHERE ID = 1").toText(), "Roads");
        r.control->UpdateControls();  // the row's own value again
        EXPECT_EQ(f.Text1->Text(), "Roads");
        f.Unload();
    }
}

TEST_F(BoundControls, AControlBoundAgainFollowsOnlyItsNewDataSource) {
    auto& f = window();
    // Both sides on one window: the DAO control reads row 1, the ADO control row 2.
    Record dao = record(f, Side::Dao, "SELECT * FROM [Divisions] WHERE [ID] = 1");
    Record ado = record(f, Side::Ado, "SELECT * FROM [Divisions] WHERE [ID] = 2");
    dao.control->bind(f.Text1, "Description");
    ASSERT_TRUE(dao.control->Refresh());
    // Binding the same box to a second control replaces the first binding. The box now shows row
    // 2's "Parks".
    ado.control->bind(f.Text1, "Description");
    ASSERT_TRUE(ado.control->Refresh());
    EXPECT_EQ(f.Text1->Text(), "Parks");
    dao.beginEdit();
    // Both edits are open, but only the ADO control still has Text1 bound, so only it has a typed
    // value to save.
    ado.beginEdit();
    f.Text1->setText("Gardens");
    dao.update();
    ado.update();
    EXPECT_EQ(stored("SELECT Description FROM Divisions WHERE ID = 1").toText(), "Roads");
    EXPECT_EQ(stored("SELECT Description FROM Divisions WHERE ID = 2").toText(), "Gardens");
    dao.control->UpdateControls();
    EXPECT_EQ(f.Text1->Text(), "Gardens");  // no longer shown from the first control
}

TEST_F(BoundControls, EveryKindOfBoundControlShowsAndStoresItsField) {
    auto& f = window();
    Record r = record(f, Side::Dao, "SELECT * FROM [Divisions] WHERE [ID] = 1");
    r.control->bind(f.Label1, "Notes");
    r.control->bind(f.Check1, "Active");
    r.control->bind(f.mskBudget, "Budget");
    r.control->bind(f.Text2, "Date Created");
    r.control->bind(f.imgPhoto, "Photo");
    ASSERT_TRUE(r.control->Refresh());
    EXPECT_EQ(f.Label1->Caption(), "Notes of Roads");
    // Checked is read from a true Active field.
    EXPECT_EQ(f.Check1->Value(), Checked);
    EXPECT_EQ(f.mskBudget->Text(), "1250.5");
    // A date with no time part shows only the date, month first.
    EXPECT_EQ(f.Text2->Text(), "3/4/2026");
    EXPECT_FALSE(f.imgPhoto->hasPicture());

    r.beginEdit();
    f.Check1->setValue(Unchecked);
    f.mskBudget->setText("99.25");
    // The two-digit year 25 is read as 2025, and 2:05 PM as 14:05, giving the stored "2025-12-31
    // 14:05:00".
    f.Text2->setText("12/31/25 2:05 PM");  // read month first
    QImage picture(2, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    f.imgPhoto->setPicture(picture);
    r.update();
    EXPECT_FALSE(stored("SELECT Active FROM Divisions WHERE ID = 1").toBool());
    // Currency comes back scaled by 10,000: 99.25 × 10000 = 992500.
    EXPECT_EQ(stored("SELECT Budget FROM Divisions WHERE ID = 1").currencyScaled(), 992500);
    EXPECT_EQ(stored("SELECT [Date Created] FROM Divisions WHERE ID = 1").toText(), "2025-12-31 14:05:00");
    const Variant photo = stored("SELECT Photo FROM Divisions WHERE ID = 1");
    ASSERT_EQ(photo.kind(), Variant::Kind::Binary);
    // The field holds exactly the bytes the image box gives for its picture.
    EXPECT_EQ(std::string(photo.bytes().begin(), photo.bytes().end()), f.imgPhoto->pictureData());

    // Shown again from the database: the picture, the time after the date.
    f.imgPhoto->clearPicture();
    ASSERT_TRUE(r.control->Refresh());
    EXPECT_TRUE(f.imgPhoto->hasPicture());
    EXPECT_EQ(f.imgPhoto->picture().size(), QSize(2, 3));
    EXPECT_EQ(f.Text2->Text(), "12/31/2025 2:05:00 PM");
    EXPECT_EQ(f.Check1->Value(), Unchecked);

    // An emptied box stores Null in a field that is no text, "" in a text field.
    r.control->bind(f.Text1, "Description");
    // Text1 is bound only now, so the emptied text below is the one that reaches Description.
    r.beginEdit();
    f.Text2->setText("");
    f.Text1->setText("");
    f.imgPhoto->clearPicture();
    r.update();
    EXPECT_TRUE(stored("SELECT [Date Created] FROM Divisions WHERE ID = 1").isNull());
    EXPECT_TRUE(stored("SELECT Photo FROM Divisions WHERE ID = 1").isNull());
    EXPECT_EQ(stored("SELECT Description FROM Divisions WHERE ID = 1"), Variant(std::string()));
}

TEST_F(BoundControls, ADataComboShowsTheListFieldAndStoresTheBoundColumn) {
    for (Side side : {Side::Dao, Side::Ado}) {
        SCOPED_TRACE(side == Side::Dao ? "DB combo (DAO)" : "data combo (ADO)");
        // Each pass starts with vehicle 1 pointing at 'RD', since the pass before saved 'WT'.
        other->execute("UPDATE Vehicles SET [Division ID] = 'RD' WHERE ID = 1");
        auto& f = window();
        Record r = record(f, side, "SELECT * FROM Vehicles WHERE ID = 1");
        DataControl* list = nullptr;
        if (side == Side::Dao) {
            f.dtaDivisions->setDatabaseName(path);
            f.dtaDivisions->setRecordSource("SELECT * FROM [Divisions] ORDER BY [Description]");
            list = f.dtaDivisions;
        } else {
            // The ADO list uses a client cursor, unlike the record's server cursor.
            configure(f.adoDivisions, "SELECT * FROM Divisions ORDER BY Description", fu::ado::adUseClient, 10);
            list = f.adoDivisions;
        }
        // The combo shows ListField and stores BoundColumn. The record's "Division ID" value is
        // matched against the list's "Division ID" column to find the text to show.
        f.DBCombo1->ListField = "Description";
        f.DBCombo1->BoundColumn = "Division ID";
        f.DBCombo1->setRowSource(list);
        r.control->bind(f.DBCombo1, "Division ID");
        // The record first, its list after it: the value shows once the list has it.
        ASSERT_TRUE(r.control->Refresh());
        // The list has not been read yet, so the stored 'RD' has no row to show.
        EXPECT_EQ(f.DBCombo1->Text(), "");
        ASSERT_TRUE(list->Refresh());
        EXPECT_EQ(f.DBCombo1->ListCount(), 3);
        // 'RD' matches the Roads row of the three list rows.
        EXPECT_EQ(f.DBCombo1->Text(), "Roads");
        EXPECT_EQ(f.DBCombo1->BoundText(), "RD");

        // No list row has the stored value, or it is Null: the combo shows "".
        for (int id : {2, 3}) {
            // Moves the record control to another vehicle by changing its record source and
            // reading again.
            r.control->setRecordSource("SELECT * FROM Vehicles WHERE ID = " + std::to_string(id));
            ASSERT_TRUE(r.control->Refresh());
            EXPECT_EQ(f.DBCombo1->Text(), "") << id;
            EXPECT_FALSE(f.DBCombo1->MatchedWithList()) << id;
        }

        r.control->setRecordSource("SELECT * FROM Vehicles WHERE ID = 1");
        ASSERT_TRUE(r.control->Refresh());
        r.beginEdit();
        // The choice is made by shown text; the combo finds that row's bound column value.
        f.DBCombo1->setCurrentIndex(f.DBCombo1->findText("Water"));  // the user's choice
        r.update();
        // 'WT' is the bound column of the row shown as "Water".
        EXPECT_EQ(stored("SELECT [Division ID] FROM Vehicles WHERE ID = 1").toText(), "WT");
        EXPECT_EQ(f.DBCombo1->Text(), "Water");
        f.Unload();
    }
}

}  // namespace
}  // namespace fu::forms::test
