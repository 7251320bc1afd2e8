#pragma once

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>

#include "HelperProcess.h"
#include "RowHolderMode.h"
#include "TestEnvironment.h"
#include "platform/forms/ScriptedDialogs.h"

class frmTransactionMaint;
class frmTransactionList;

namespace ledger_test {

// Lets queued window-system events (activation, focus, deferred deletes) run.
void settle();
// Runs SQL on the test's main database through a session of its own.
void execute(const std::string& path, const std::string& sql);
// The first column of the first row ("Null" for Null, "" for no row).
std::string scalar(const std::string& path, const std::string& sql);
// Every row of a query, columns joined by "|", rows by ";".
std::string rows(const std::string& path, const std::string& sql);
// Types one character into a box as the keyboard would.
void typeKey(QWidget* box, char c);

// The "ledger reader" helper process (another workstation) reads the database:
//   open PATH     -> "ok" or "error N"
//   scalar SQL    -> the first column of the first row, "Null" or "" as scalar() gives
extern const char* const kReaderMode;

// The delivered demonstration databases in the test's data folder (reference date
// 14 December 2026, fiscal year 2026 = the calendar year, close-out date 1 January
// 2026), the login's globals pointing at them as the log-on leaves them (user "ann" on
// WS-A), the fake clock at 15 June 2026 9:00, scripted boxes that fail the test when
// not expected, and no window left loaded afterwards.
class LedgerTest : public fu::test::FuTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The transaction window as the asset window opens it: loaded, then its properties
    // set, then shown.
    frmTransactionMaint& openTransaction(const std::string& assetId, bool addMode, long dataId);
    frmTransactionList& showList();
    // Gives the box the focus, then moves it on to `next` so the box's focus-loss work runs.
    void leave(QWidget* box, QWidget* next);
    // The first demonstration asset that has a fuel type, and its fuel type.
    std::string fuelledAsset(long* fuelType = nullptr);
    long transactions();
    std::string nowIso();

    std::string mainPath;
    std::shared_ptr<fu::forms::ScriptedDialogs> dialogs;
    const std::string lockedNotice =
        "This record is currently being updated elsewhere.\nYou will not be able to change this record now.";
};

}  // namespace ledger_test
