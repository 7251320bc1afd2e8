/*
 * Tests the options window, which edits the Parameters row with ID 1 and the data folder saved in
 * the settings catalog. The fixture adds three vehicles whose IDs follow insertion order. options
 * returns the three stored fields as pipe-separated text, "False|Null|Null;" while untouched. OK
 * writes both the row and the folder, while Cancel and the close box write neither. The database
 * paths change only when BuildConnections runs at the next log-on.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ReferenceTestSupport.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/TextBox.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/SettingsCatalog.h"
#include "reference/frmOptions.h"

namespace reference_test {
namespace {

using namespace fu::forms;
using fu::test::HelperProcess;
namespace Catalog = fu::sys::SettingsCatalog;

class OptionsWindow : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        execute(mainPath, "INSERT INTO Vehicles ([Asset ID]) VALUES ('ZED')");      // ID 1
        execute(mainPath, "INSERT INTO Vehicles ([Asset ID]) VALUES ('ALPHA')");    // ID 2
        execute(mainPath, "INSERT INTO Vehicles ([Asset ID]) VALUES ('DELETED')");  // ID 3
    }
    frmOptions& show() {
        auto& w = Forms::get<frmOptions>();
        w.Show();
        settle();
        return w;
    }
    std::string options() {
        return rows(mainPath,
                    "SELECT Internal_Fuel_Available, [Transaction Close Out Date], [Deleted Inventory ID] "
                    "FROM [Parameters] WHERE ID = 1");
    }
};

TEST_F(OptionsWindow, WithNoSavedFolderTheLocationIsTheProgramsFolder) {
    auto& w = show();
    EXPECT_EQ(w.Caption(), "Options");
    std::string expected = fu::sys::programFolder();
    // The shown location ends in a slash, so one is appended when the program folder lacks it.
    if (expected.back() != '/') expected += "/";
    EXPECT_EQ(w.txtDBLocation->Text(), expected);
    EXPECT_TRUE(w.closeBox());
}

TEST_F(OptionsWindow, OKSavesTheThreeOptionsAndTheFolderButMovesNoDatabaseUntilTheNextLogOn) {
    const std::string mainBefore = TollbrakenGlobals::MainDBPath;
    const std::string connectBefore = TollbrakenGlobals::MainConnect;
    const std::string listsBefore = TollbrakenGlobals::ListsDBPath;
    auto& w = show();
    EXPECT_EQ(w.DBCombo1->ListCount(), 3);
    // The combo sorts by Asset ID, so ALPHA (ID 2) comes before DELETED and ZED.
    EXPECT_EQ(w.DBCombo1->itemText(0).toStdString(), "ALPHA") << "assets are offered by Asset ID";
    w.Check1->setValue(Checked);
    w.Text1->setText("1/31/2024");
    // The bound text is the vehicle ID, so 3 picks DELETED.
    w.DBCombo1->setBoundText("3");
    w.txtDBLocation->setText("/srv/fleet data");
    w.OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmOptions>(), nullptr);
    // Checked becomes True, 1/31/2024 is stored at midnight and the asset is stored as its ID, 3.
    EXPECT_EQ(options(), "True|2024-01-31 00:00:00|3;");
    // The folder is kept without the trailing slash, which the reopened window adds when it shows
    // it.
    EXPECT_EQ(Catalog::read(Catalog::DataPath), "/srv/fleet data") << "saved exactly as typed";
    EXPECT_EQ(TollbrakenGlobals::MainDBPath, mainBefore);
    EXPECT_EQ(TollbrakenGlobals::MainConnect, connectBefore);
    EXPECT_EQ(TollbrakenGlobals::ListsDBPath, listsBefore);

    // Opening the window again still changes no path: all four databases follow the
    // saved folder together at the next log-on.
    auto& again = show();
    EXPECT_EQ(again.txtDBLocation->Text(), "/srv/fleet data/");
    EXPECT_EQ(TollbrakenGlobals::MainDBPath, mainBefore);
    EXPECT_EQ(TollbrakenGlobals::MainConnect, connectBefore);
    EXPECT_EQ(again.Text1->Text(), "1/31/2024");
    EXPECT_EQ(again.DBCombo1->BoundText(), "3");
    EXPECT_EQ(again.Check1->Value(), Checked);
    again.Check1->setValue(Unchecked);
    again.Text1->setText("");
    again.OKButton_Click();
    settle();
    // The asset stays 3 because this pass left the combo alone.
    EXPECT_EQ(options(), "False|Null|3;") << "an empty earliest date is stored empty";
}

TEST_F(OptionsWindow, TheSavedFolderIsWhereTheNextLogOnFindsAllFourDatabases) {
    const std::string folder = dataPath("moved");
    std::filesystem::create_directories(folder);
    // Only the main file is copied in; the other three paths are expected under the same base name
    // KD in the folder.
    std::filesystem::copy_file(mainPath, folder + "/KD.MDB");
    auto& w = show();
    w.txtDBLocation->setText(folder);
    w.OKButton_Click();
    settle();
    EXPECT_EQ(TollbrakenGlobals::MainDBPath, mainPath) << "nothing moves while the program runs";
    // BuildConnections("KD") builds all four paths and the main connection string from the saved
    // folder.
    ASSERT_TRUE(TollbrakenGlobals::BuildConnections("KD"));  // the next log-on
    EXPECT_EQ(TollbrakenGlobals::MainDBPath, folder + "/KD.MDB");
    EXPECT_EQ(TollbrakenGlobals::UsersDBPath, folder + "/KD_USERS.MDB");
    EXPECT_EQ(TollbrakenGlobals::ListsDBPath, folder + "/KD_LISTS.MDB");
    EXPECT_EQ(TollbrakenGlobals::QueriesDBPath, folder + "/KD_SANDS.MDB");
    EXPECT_NE(TollbrakenGlobals::MainConnect.find(folder + "/KD.MDB"), std::string::npos);
}

TEST_F(OptionsWindow, AnImpossibleEarliestDateIsRefusedAndNothingIsWritten) {
    auto& w = show();
    w.Text1->setText("2/31/2024");
    w.txtDBLocation->setText("/elsewhere");
    dialogs->expectMsgBox("That is not a valid date. Please try again.", MbExclamation, IdOK);
    // The date is checked when the box loses focus and again at OK, and each refusal shows the
    // same box.
    emit w.Text1->LostFocus();
    settle();
    dialogs->expectMsgBox("That is not a valid date. Please try again.", MbExclamation, IdOK);
    w.OKButton_Click();
    settle();
    EXPECT_NE(Forms::existing<frmOptions>(), nullptr);
    // Read with an empty default: nothing was saved, even though a new location was typed.
    EXPECT_EQ(Catalog::read(Catalog::DataPath, ""), "");
    EXPECT_EQ(options(), "False|Null|Null;");
}

TEST_F(OptionsWindow, CancelAndTheCloseBoxWriteNothingAndLetTheRowGo) {
    for (bool byFrame : {false, true}) {
        auto& w = show();
        w.Check1->setValue(Checked);
        w.txtDBLocation->setText("/elsewhere");
        // One pass closes the window through its frame and the other through Cancel.
        if (byFrame)
            w.close();
        else
            w.CancelButton_Click();
        settle();
        EXPECT_EQ(Forms::existing<frmOptions>(), nullptr);
        EXPECT_EQ(options(), "False|Null|Null;");
        EXPECT_EQ(Catalog::read(Catalog::DataPath, ""), "");
    }
    HelperProcess other(fu::test::kRowHolderMode, "WS-B");
    ASSERT_EQ(other.call("open " + mainPath), "ok");
    // The helper can start an edit on row 1 only because the closed window no longer holds it.
    EXPECT_EQ(other.call("edit Parameters|ID = 1"), "ok") << "the row was let go";
}

TEST_F(OptionsWindow, ARowHeldElsewhereLeavesTheWindowWithoutOK) {
    HelperProcess other(fu::test::kRowHolderMode, "WS-B");
    ASSERT_EQ(other.call("open " + mainPath), "ok");
    ASSERT_EQ(other.call("edit Parameters|ID = 1"), "ok");
    dialogs->expectMsgBox("Record is currently locked elsewhere.", MbInformation, IdOK);
    dialogs->expectMsgBox(
        "This record is currently being updated elsewhere.\nYou will not be able to change this record now.",
        MbExclamation, IdOK);
    auto& w = show();
    // The window still opens after both messages, but with OK hidden.
    EXPECT_TRUE(w.OKButton->isHidden());
    w.CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmOptions>(), nullptr);
}

TEST_F(OptionsWindow, AMissingParametersRowClosesTheWindow) {
    execute(mainPath, "DELETE FROM [Parameters]");
    dialogs->expectMsgBox("Internal Error. Unable to read Parameters record.", MbOKOnly, IdOK);
    // The missing row is reported, and the window closes instead of staying open.
    show();
    EXPECT_EQ(Forms::existing<frmOptions>(), nullptr);
}

}  // namespace
}  // namespace reference_test
