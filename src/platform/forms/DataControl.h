#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/DataSource.h"

namespace fu::forms {

class FieldBinding;
class RecordSourceRows;

// What the two data controls (ADO and DAO) share: a record source run on the
// control's own session, a current row that bound controls show, a lazy reader of
// the rows for grids and lists, and the Error event (DataSource: what the controls
// that read it see of it). The control itself is never seen; it sits on its window
// only to be found by name.
//
// Window code:
//   adoDivisions->setRecordSource("SELECT * FROM Divisions ORDER BY Description");
//   adoDivisions->Refresh();                     // grids and bound boxes follow
//   adoData1->bind(Text1, "Description");        // Text1 shows and edits the field
//   connect(adoDivisions, &DataControl::Error, this,
//           [](long number, const std::string&, bool& cancelDisplay) {
//               cancelDisplay = IsIgnoredAdodcError(number);
//           });
//
// Bound controls show the current row after every Refresh and UpdateControls. A
// change the user makes in a bound control goes into the row's pending edit (the
// one AddNew, Edit or the lock probe's first field write began) and is written by
// the recordset's Update, dropped by CancelUpdate; while no edit is pending a change
// stays in the control and nothing is written or locked.
class DataControl : public DataSource, public Control {
    Q_OBJECT
public:
    DataControl(QWidget* parent, const std::string& name);
    ~DataControl() override;

    const std::string& RecordSource() const { return recordSource_; }
    void setRecordSource(const std::string& source) { recordSource_ = source; }

    // Runs the record source again on the control's session (opened now when it is
    // not open, or open on another file); the first row becomes current, bound
    // controls show it, bound grids and lists read the new rows. A failure is
    // reported through Error (and shown unless cancelled) and leaves the control
    // without rows; then false.
    bool Refresh();
    // Bound controls show the current row again (after a move or a cancelled edit).
    void UpdateControls();
    // Rows of the recordset (0 without one), for services that work on either kind.
    virtual long RecordCount() = 0;
    // The same, counted no further than limit (only the keys up to there are read):
    // whether a list has rows, or enough rows to place one, over any number of rows.
    virtual long RecordCountUpTo(long limit) = 0;

    // Binds a text box, masked box, check box, label, image box or data combo to a
    // field of the current row. A name that differs only in case finds the field;
    // "Table.Field" finds a joined column. Binding again moves the control.
    void bind(QWidget* control, const std::string& dataField);
    void unbind(QWidget* control);

    // The first bound text or masked box whose text its number field cannot take: not
    // empty, and no number to the program's number reader (amounts as shown, "$1,234.50",
    // included). Nothing when every bound number box holds a number or nothing.
    struct UnreadableNumber {
        QWidget* control;
        std::string field;
        bool wholeNumber;  // the field takes whole numbers only
    };
    std::optional<UnreadableNumber> firstUnreadableNumber();

    // The text the record source runs ("SELECT * FROM [T]" for a bare table name).
    std::string recordSql() const;
    std::shared_ptr<RowSource> rows() const override;

protected:
    // Opens the session when needed and the recordset; throws on failure.
    virtual void openRecordset() = 0;
    // Drops the recordset (its pending edit is discarded).
    virtual void closeRecordset() = 0;

private:
    std::string recordSource_;
    std::shared_ptr<RecordSourceRows> rows_;
    std::vector<std::unique_ptr<FieldBinding>> bindings_;
};

}  // namespace fu::forms
