// The printer set-up: the default printer at creation (or the dialog, with its
// messages), the dialog on request, the printer kept and handed to print jobs.
#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "platform/print/PrintEngine.h"
#include "platform/print/ReportPrinters.h"

namespace fu::print::test {
namespace {

using fu::forms::IdNo;
using fu::forms::IdOK;
using fu::forms::IdYes;
using fu::forms::MbOKOnly;
using fu::forms::MbYesNo;

// Each test starts with two installed printers and "Office Laser" as the system default; a test
// that needs another set replaces it before its first ReportPrinters() call, which is where the
// default is looked up.
class PrinterSetupTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        printers_->setPrinters({{"Office Laser", "HP LaserJet 4", "Room 12"}, {"Shop Printer", "Epson FX", "Shop"}},
                               "Office Laser");
    }
    // Builds the PrinterChoice the set-up dialog is expected to return; unless given, the
    // orientation is portrait and the paper size is 1.
    static PrinterChoice choice(const std::string& name, bool landscape = false, int paper = 1) {
        PrinterChoice c;
        c.printerName = name;
        c.landscape = landscape;
        c.paperSize = paper;
        return c;
    }
    // Queues the two message boxes that creation shows, in this order, when the system has no
    // default printer: the dialog's error name, then the failure notice, each answered OK.
    void expectNoDefaultPrinterMessages() {
        dialogs_->expectMsgBox("PDERR_NODEFAULTPRN", MbOKOnly, IdOK);
        dialogs_->expectMsgBox("CRW Failed to Get Default Printer Information.", MbOKOnly, IdOK, "Failure");
    }
};

TEST_F(PrinterSetupTest, CreationTakesTheDefaultPrinterWithoutADialog) {
    ReportPrintersClass& p = ReportPrinters();
    EXPECT_TRUE(p.holdsPrinter());
    EXPECT_EQ(p.deviceName(), "Office Laser");
    EXPECT_EQ(p.driverName(), "HP LaserJet 4");
    EXPECT_EQ(p.port(), "Room 12");
    EXPECT_EQ(&ReportPrinters(), &p);  // one object for the program's run
    // No set-up request recorded means the dialog was never opened.
    EXPECT_TRUE(printers_->setupRequests().empty());
}

// The first creation's dialog is cancelled, so the object holds no printer and a "Cancelled"
// notice follows the two no-default messages; after ReleaseReportPrinters the next
// ReportPrinters() builds a new object, which repeats the no-default messages and takes the
// dialog's choice.
TEST_F(PrinterSetupTest, WithoutADefaultPrinterCreationReportsItAndShowsTheDialog) {
    printers_->setPrinters({{"Shop Printer", "Epson FX", "Shop"}}, std::nullopt);
    expectNoDefaultPrinterMessages();
    printers_->expectPrintSetupCancelled();
    dialogs_->expectMsgBox("No Printer has been selected. Default Report Settings will be used.", MbOKOnly, IdOK,
                           "Cancelled");
    // Every expectation above is queued before this call, because creation shows them all in that
    // order.
    EXPECT_FALSE(ReportPrinters().holdsPrinter());
    ReleaseReportPrinters();
    expectNoDefaultPrinterMessages();
    printers_->expectPrintSetup(choice("Shop Printer"));
    EXPECT_EQ(ReportPrinters().deviceName(), "Shop Printer");
}

TEST_F(PrinterSetupTest, WithNoPrinterInstalledItOffersAPdfFileAndPrintsToIt) {
    printers_->setPrinters({}, std::nullopt);
    expectNoDefaultPrinterMessages();
    PrinterChoice pdf;
    pdf.printerName = kPdfFilePrinter;
    pdf.outputFile = dataPath("printed.pdf");
    printers_->expectPrintSetup(pdf);
    ReportPrintersClass& p = ReportPrinters();
    // Exactly one dialog opens, and it offers an empty printer list because none is installed.
    ASSERT_EQ(printers_->setupRequests().size(), 1u);
    EXPECT_TRUE(printers_->setupRequests()[0].printers.empty());
    const auto job = openJob("grouped.rpt");
    ASSERT_TRUE(p.SelectPrinter(job));
    ASSERT_EQ(PEOutputToPrinter(job, 1), 1);
    // Both engine calls return 1 on success; if printing fails, the engine's error text is
    // streamed with the failure.
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    const auto text = pdfText(dataPath("printed.pdf"));
    // The check on the PDF's text needs pdftotext; without it the test ends as skipped, not
    // failed.
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_NE(text->find("Fleet total"), std::string::npos);
}

TEST_F(PrinterSetupTest, ASecondSetupOpensOnTheFirstChoiceAndACancelKeepsIt) {
    ReportPrintersClass& p = ReportPrinters();
    // The name is typed in lower case, with landscape and paper 9, so the test can show that
    // matching it against the installed printers ignores case.
    printers_->expectPrintSetup(choice("shop printer", true, 9));
    long flags = kPdPrintSetup;
    ASSERT_TRUE(p.SetupPrinter(flags));
    // A name that differs from the system's only in case still gets its driver and port.
    EXPECT_EQ(p.driverName(), "Epson FX");
    EXPECT_EQ(p.port(), "Shop");
    // Landscape in the choice shows up as dmOrientation 2, the DEVMODE value for landscape.
    EXPECT_EQ(p.deviceMode().dmOrientation, 2);
    printers_->expectPrintSetupCancelled();
    // A cancelled second dialog returns false and leaves the first choice in place.
    EXPECT_FALSE(p.SetupPrinter(flags));
    ASSERT_EQ(printers_->setupRequests().size(), 2u);
    // The second request carried the first choice as its starting point, so the dialog opened on
    // it.
    const auto& opened = printers_->setupRequests()[1].current;
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->printerName, "shop printer");
    EXPECT_TRUE(opened->landscape);
    EXPECT_EQ(opened->paperSize, 9);
    // The device name keeps the spelling the user chose, not the system's.
    EXPECT_EQ(p.deviceName(), "shop printer");
    const auto job = openJob("listing.rpt");
    EXPECT_TRUE(p.SelectPrinter(job));
    EXPECT_EQ(errorText(job), "No error.");
}

// Job 0 is turned away before any engine call, so the engine's error text stays at "No error.".
TEST_F(PrinterSetupTest, SelectPrinterWithJobZeroAsksNothingOfTheEngine) {
    ReportPrintersClass& p = ReportPrinters();
    EXPECT_FALSE(p.SelectPrinter(0));
    EXPECT_EQ(errorText(0), "No error.");
}

// The held "Office Laser" is no longer installed, so the engine refuses it and each attempt asks
// the question once: Yes returns true and the job goes on with the default, No returns false.
TEST_F(PrinterSetupTest, APrinterTheEngineRefusesAsksWhetherToGoOnWithTheDefault) {
    ReportPrintersClass& p = ReportPrinters();
    const auto job = openJob("listing.rpt");
    // The chosen printer is removed from the system after it was chosen.
    printers_->setPrinters({{"Shop Printer", "Epson FX", "Shop"}}, "Shop Printer");
    const std::string question =
        "CRW Failed to Select Printer.\r\n\r\nDo you want to continue with the Default Printer?";
    dialogs_->expectMsgBox(question, MbYesNo, IdYes, "Printer Change Failed");
    EXPECT_TRUE(p.SelectPrinter(job));
    dialogs_->expectMsgBox(question, MbYesNo, IdNo, "Printer Change Failed");
    EXPECT_FALSE(p.SelectPrinter(job));
}

// Codes map to their common-dialog constant names; a code with no name, such as 0 or 13, gives an
// empty text.
TEST(PrintDialogErrorNames, AreTheCommonDialogConstants) {
    EXPECT_EQ(printDialogErrorName(1), "CDERR_STRUCTSIZE");
    EXPECT_EQ(printDialogErrorName(12), "CDERR_REGISTERMSGFAIL");
    EXPECT_EQ(printDialogErrorName(4096), "PDERR_PRINTERCODES");
    EXPECT_EQ(printDialogErrorName(4104), "PDERR_NODEFAULTPRN");
    EXPECT_EQ(printDialogErrorName(4108), "PDERR_DEFAULTDIFFERENT");
    EXPECT_EQ(printDialogErrorName(0), "");
    EXPECT_EQ(printDialogErrorName(13), "");
}

}  // namespace
}  // namespace fu::print::test
