#pragma once

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>

#include "DatabaseProbe.h"
#include "EventLoop.h"
#include "HelperProcess.h"
#include "ProgramWindowTest.h"
#include "RowHolderMode.h"

class frmTransactionMaint;
class frmTransactionList;

namespace ledger_test {

using fu::test::execute;
using fu::test::rows;
using fu::test::scalar;
using fu::test::settle;
using fu::test::typeKey;

// The "ledger reader" helper process (another workstation) reads the database:
//   open PATH     -> "ok" or "error N"
//   scalar SQL    -> the first column of the first row, "Null" or "" as scalar() gives
extern const char* const kReaderMode;

// The delivered demonstration databases in the test's data folder (reference date
// 14 December 2026, fiscal year 2026 = the calendar year, close-out date 1 January
// 2026), the login's globals pointing at them as the log-on leaves them (user "ann" on
// WS-A), the fake clock at 15 June 2026 9:00, scripted boxes that fail the test when
// not expected, and no window left loaded afterwards.
class LedgerTest : public fu::test::ProgramWindowTest {
protected:
    void SetUp() override;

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
    const std::string lockedNotice =
        "This record is currently being updated elsewhere.\nYou will not be able to change this record now.";
};

}  // namespace ledger_test
