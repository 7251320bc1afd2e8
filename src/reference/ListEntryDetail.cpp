/*
 * Edits one lookup-list entry through a DAO recordset that selects the row by list name and
 * position. In add mode, FirstActivation first saves a new row at the list's next position and
 * reads it back, so OK and Cancel always work on a stored row. showEntry fills the boxes, and
 * showParts hides the parts the list's definition does not use, reading it over a separate ADO
 * connection. OK writes every box back and saves; Cancel removes a row this window added.
 */
#include "reference/ListEntryDetail.h"

#include "platform/db/ado/Ado.h"
#include "platform/db/dao/Dao.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/RuntimeError.h"
#include "shared/DaoRecordHold.h"
#include "shared/DetailControls.h"
#include "shared/FieldTable.h"
#include "shared/FieldValues.h"
#include "shared/GenericADO.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

std::string entrySql(const std::string& list, int position) {
    // The list name goes through SqlQuote; the position is an int and needs no quoting.
    return "SELECT * FROM [Lists] WHERE [Table Name] = '" + GenericTools::SqlQuote(list) +
           "' AND [Position] = " + std::to_string(position);
}

// A number box's value for the row: empty is Null, a number is stored as one, anything
// else is handed to the engine as typed, which refuses it with its own error.
fu::db::Variant numberValue(const std::string& text) {
    if (text.empty()) return {};
    // A text that TypedNumber refuses is stored as text, so the engine reports the mismatch.
    if (auto n = FieldValues::TypedNumber(text)) return fu::db::Variant(*n);
    return fu::db::Variant(text);
}

// The number boxes (Position, Numeric Code Value) stay out of the table: what they store
// (numberValue) is no kind's.
// clang-format off
constexpr FieldLine kFields[] = {
    // control  column          kind
    {"Text3",   "Description",  FieldKind::Text()},
    {"Text4",   "Abbreviation", FieldKind::Text()},
};

constexpr Place kPlaces[] = {
    DetailControls::OKButtonPlace(),
    DetailControls::CancelButtonPlace(),
    TabStop("Text1"),
    TabStop("Text2"),
    TabStop("Text3"),
    TabStop("Text4"),
};
// clang-format on

}  // namespace

ListEntryDetail::ListEntryDetail() : DetailFormBase("ListEntryDetail") {
    setCaption("List Entry Detail");
    resize(520, 260);
    DetailControls::CreateButtons(*this, OKButton, CancelButton);
    Text1 = DetailControls::AddRowBox(*this, "Text1", "Position", 0, 2);
    Text2 = DetailControls::AddRowBox(*this, "Text2", "Numeric Code Value", 1, 2);
    Text3 = DetailControls::AddRowBox(*this, "Text3", "Description", 2, 50);
    Text4 = DetailControls::AddRowBox(*this, "Text4", "Abbreviated Value", 3, 50);
    int index = 0;
    // The prompts are collected in box order, so lblPrompts[1] is Text2's and lblPrompts[3] is
    // Text4's, the indices showParts relies on.
    for (auto* box : {Text1, Text2, Text3, Text4}) {
        auto* prompt = qobject_cast<Label*>(control("lbl" + box->Name()));
        prompt->setIndex(index++);
        lblPrompts.push_back(prompt);
        WatchTextField(box);
    }
    // Only Text3 and Text4 go through kFields; the number boxes are shown and stored by hand.
    SetFields(kFields);
    placeControls(*this, kPlaces);
    SetDetailButtons(OKButton, CancelButton);
}

ListEntryDetail::~ListEntryDetail() { CloseRecordQuietly(); }

void ListEntryDetail::Form_Load() {
    DetailFormBase::Form_Load();
    OKButton->setFocus();
}

int ListEntryDetail::GetNextPosition(const std::string& listName) {
    GenericTools::DaoObjects objects;
    auto& db = objects.db;
    auto& rs = objects.rs;
    int next = 1;
    // When the database does not open, the answer is 1, the same as for an empty list.
    if (!GenericDAO::OpenDatabaseRetry(TollbrakenGlobals::ListsDBPath, true, objects)) return next;
    rs = db->OpenRecordset("SELECT * FROM [Lists] WHERE [Table Name] = '" + GenericTools::SqlQuote(listName) +
                               "' ORDER BY [Position] DESC",
                           fu::dao::dbOpenDynaset, fu::dao::dbReadOnly);
    // Descending order puts the highest position first, so positions 1, 2 and 5 give 6; no rows or
    // a Null position give 1.
    if (!rs->Eof() && !rs->value("Position").isNull()) next = static_cast<int>(rs->value("Position").toLong()) + 1;
    return next;
}

bool ListEntryDetail::loadEntry() {
    setScreenPointer(PointerHourglass);
    // The previous recordset is closed before the new query, but db_ is opened once and kept, so a
    // second call after an add reuses it.
    if (rs_ && rs_->isOpen()) rs_->Close();
    rs_.reset();
    if (!db_ && !GenericDAO::OpenDatabaseRetry(TollbrakenGlobals::ListsDBPath, false, TollbrakenGlobals::DBUserID,
                                               TollbrakenGlobals::DBPassword, ws_, db_)) {
        setScreenPointer(PointerDefault);
        return false;
    }
    rs_ = db_->OpenRecordset(entrySql(TableID, PositionID), fu::dao::dbOpenDynaset);
    setScreenPointer(PointerDefault);
    return true;
}

void ListEntryDetail::FirstActivation() {
    try {
        if (!loadEntry()) {
            AbandonRecord();
            return;
        }
        // In add mode, the first read serves only as the recordset to add to. The new row is saved
        // at once and then read back by its new position.
        if (AddMode) {
            if (!GenericDAO::DaoAddNew(*rs_)) {
                AbandonRecord();
                return;
            }
            rs_->Fields("Table Name").setValue(fu::db::Variant(TableID));
            // The position is taken after AddNew, from whatever the list holds at that moment.
            PositionID = GetNextPosition(TableID);
            rs_->Fields("Position").setValue(fu::db::Variant(PositionID));
            if (!GenericDAO::DaoUpdate(*rs_)) {
                // A failed save cancels the pending add before the window gives up.
                rs_->CancelUpdate();
                AbandonRecord();
                return;
            }
            if (!loadEntry()) {
                AbandonRecord();
                return;
            }
        }
        if (rs_->Eof()) {
            MsgBox("Internal Error. Unable to re-read List '" + TableID + "' position #" + std::to_string(PositionID) +
                       "'s record.",
                   MbOKOnly);
            AbandonRecord();
            return;
        }
        // When the lock cannot be taken, the entry is still shown after the held-elsewhere notice.
        if (!DaoRecordHold::TakeLock(*rs_)) ShowHeldElsewhere();
        showEntry();
        showParts();
        if (!OKButton->isHidden()) OKButton->setFocus();
    } catch (const fu::sys::RuntimeError& e) {
        AbandonRecord(e);
    }
}

void ListEntryDetail::showEntry() {
    Text1->setText(FieldValues::NumberText(rs_->value("Position"), 4));
    Text2->setText(FieldValues::NumberText(rs_->value("Value"), 4));
    Fields().Show(*rs_);
}

void ListEntryDetail::showParts() {
    GenericTools::AdoObjects objects;
    objects.conn = std::make_shared<fu::ado::Connection>();
    // Without a connection, the boxes keep their current visibility.
    if (!GenericADO::OpenConnection(objects.conn, TollbrakenGlobals::ListsConnect, false)) return;
    auto& def = objects.rs;
    def = std::make_shared<fu::ado::Recordset>();
    const fu::db::Variant name = rs_->value("Table Name");
    def->Open("SELECT * FROM [List Definitions] WHERE [Name] = '" +
                  GenericTools::SqlQuote(name.isNull() ? "" : name.toText()) + "'",
              objects.conn, fu::ado::adOpenKeyset, fu::ado::adLockReadOnly);
    long type = 0;
    // A missing definition or a Null Type leaves type 0, which shows both parts.
    if (def->Eof()) {
        MsgBox("Could not re-read list definition. This should never occur.", MbCritical);
    } else {
        const fu::db::Variant t = def->Fields("Type").Value();
        type = t.isNull() ? 0 : static_cast<long>(t.toLong());
    }
    // Type 2 hides the numeric code and its prompt, and type 1 hides the abbreviation and its
    // prompt; any other type shows both.
    Text2->setVisible(type != 2);
    lblPrompts[1]->setVisible(type != 2);
    Text4->setVisible(type != 1);
    lblPrompts[3]->setVisible(type != 1);
}

void ListEntryDetail::OKButton_Click() {
    if (!rs_) return;
    const bool saved = Reported([this] {
        // In add mode the list name is written again before the save.
        if (AddMode) rs_->Fields("Table Name").setValue(fu::db::Variant(TableID));
        rs_->Fields("Position").setValue(numberValue(Text1->Text()));
        rs_->Fields("Value").setValue(numberValue(Text2->Text()));
        Fields().Store(*rs_);
        // A save that failed keeps the window, and what was typed, for a correction.
        if (!GenericDAO::DaoUpdate(*rs_)) return false;
        CloseRecord();
        return true;
    });
    // The window closes only when the lambda returned true.
    if (saved) Unload();
}

void ListEntryDetail::CancelButton_Click() {
    Reported([this] {
        if (rs_ && rs_->isOpen()) {
            // In add mode the row was already saved in FirstActivation, so Cancel deletes it
            // rather than only dropping the edit.
            if (AddMode) {
                DaoRecordHold::CancelEdit(*rs_);
                if (!rs_->Eof()) GenericDAO::DaoDelete(*rs_);
            } else if (okUsable()) {
                DaoRecordHold::CancelEdit(*rs_);
            }
        }
        CloseRecord();
        return true;
    });
    // The window unloads whatever Reported returned.
    Unload();
}

// Recordset, database and workspace are released together.
void ListEntryDetail::CloseRecord() { DaoRecordHold::Close(rs_, db_, ws_); }
