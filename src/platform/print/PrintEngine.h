#pragma once

// The report print engine's calls, as the reporting windows make them.
//
// A print job is a 16-bit handle, 0 meaning failure. Calls answer a 16-bit truth
// value, 0 meaning failure, after which PEGetErrorText gives the reason (job 0: the
// engine's own last error, for example after a failed PEOpenPrintJob). Counts are
// 16-bit, -1 meaning failure. A text the engine hands out comes as a 32-bit handle and
// a length and is copied out with PEGetHandleString, which releases the handle.
//
// Records start with their size, which must be the published one (kPE...Size); the
// engine refuses a record of another size.
//
// The job's definition (see ReportDefinition.h) is read at PEOpenPrintJob; its data
// is read at PEStartPrintJob from the database file set as the tables' location.
// Definitions have no subreports: every section answers that it holds none.
#include <cstdint>
#include <string>

namespace fu::print {

inline constexpr std::uint16_t kPEWindowOptionsSize = 32;
inline constexpr std::uint16_t kPEPrintOptionsSize = 522;
inline constexpr std::uint16_t kPEExportOptionsSize = 150;
inline constexpr std::uint16_t kPETableLocationSize = 1026;
inline constexpr std::uint16_t kPESubreportInfoSize = 137;
inline constexpr std::uint16_t kPESectionOptionsSize = 28;

// The preview window's controls, 1 = shown.
struct PEWindowOptions {
    std::uint16_t StructSize = kPEWindowOptionsSize;
    std::int16_t hasGroupTree = 0;
    std::int16_t canDrillDown = 0;
    std::int16_t hasNavigationControls = 1;
    std::int16_t hasCancelButton = 0;
    std::int16_t hasPrintButton = 1;
    std::int16_t hasExportButton = 1;
    std::int16_t hasZoomControl = 1;
    std::int16_t hasCloseButton = 1;
    std::int16_t hasProgressControls = 0;
    std::int16_t hasSearchButton = 0;
    std::int16_t hasPrintSetupButton = 0;
    std::int16_t hasRefreshButton = 0;
    std::int16_t showToolbarTips = 1;
    std::int16_t showDocumentTips = 0;
    std::int16_t hasLaunchButton = 0;
};

// Printing: pages from and to (1-based; 0 = the first / the last page), copies (0 = as
// the printer output and the printer were given, see PEOutputToPrinter), collation (0 =
// as the printer was set up, 1 collated, 2 not collated), and an output file (a PDF
// written instead of printing; "" = the printer).
struct PEPrintOptions {
    std::uint16_t StructSize = kPEPrintOptionsSize;
    std::uint16_t startPageN = 0;
    std::uint16_t stopPageN = 0;
    std::uint16_t nReportCopies = 0;
    std::uint16_t collation = 0;
    std::string outputFileName;  // at most 511 characters
};

// Export: format "crxf_rtf" (RTF) or "crxf_pdf" (PDF); destination "u2dmapi" (a new
// e-mail with the file attached, in the desktop's mail program) or "u2ddisk" (the
// file named in destinationOptions).
struct PEExportOptions {
    std::uint16_t StructSize = kPEExportOptionsSize;
    std::string formatDLLName;  // at most 63 characters
    std::uint32_t formatType = 0;
    std::string formatOptions;
    std::string destinationDLLName;  // at most 63 characters
    std::uint32_t destinationType = 0;
    std::string destinationOptions;
    std::uint16_t nFormatOptionsBytes = 0;
    std::uint16_t nDestinationOptionsBytes = 0;
};

// Where a table is read: Location the database file; SubLocation the table or view in
// it (empty when set: keep the definition's); ConnectBufferString unused.
struct PETableLocation {
    std::uint16_t StructSize = kPETableLocationSize;
    std::string Location;     // at most 255 characters
    std::string SubLocation;  // at most 255 characters
    std::string ConnectBufferString;
};

struct PESubreportInfo {
    std::uint16_t StructSize = kPESubreportInfoSize;
    std::string name;  // at most 127 characters
    std::int16_t NLinks = 0;
    std::int16_t IsOnDemand = 0;
};

struct PESectionOptions {
    std::uint16_t StructSize = kPESectionOptionsSize;
    std::int16_t visible = 1;
    std::int16_t newPageBefore = 0;
    std::int16_t newPageAfter = 0;
    std::int16_t keepTogether = 0;
    std::int16_t suppressBlankSection = 0;
    std::int16_t resetPageNAfter = 0;
    std::int16_t printAtBottomOfPage = 0;
    std::int32_t backgroundColor = 0;
    std::int16_t underlaySection = 0;
    std::int16_t showArea = 1;
    std::int16_t freeFormPlacement = 0;
};

// The printer handed to a job: name, orientation, paper, copies, collation and sides.
struct PEDeviceMode {
    std::string dmDeviceName;
    std::int16_t dmOrientation = 1;  // 1 portrait, 2 landscape
    std::int16_t dmPaperSize = 1;    // 1 Letter, 5 Legal, 9 A4
    std::int16_t dmCopies = 1;
    std::int16_t dmDuplex = 0;   // 0 the printer's own, 1 one side, 2 long edge, 3 short edge
    std::int16_t dmCollate = 1;  // 1 copies collated, 0 not
};

// --- Engine
std::int16_t PEOpenEngine();  // safe to repeat
void PECloseEngine();         // closes every open job first

// --- Jobs
std::int16_t PEOpenPrintJob(const std::string& reportFilePath);
std::int16_t PEClosePrintJob(std::int16_t job);
std::int16_t PEDiscardSavedData(std::int16_t job);
std::int16_t PEStartPrintJob(std::int16_t job, std::int16_t waitUntilDone);
std::int16_t PEGetErrorText(std::int16_t job, std::int32_t& textHandle, std::int16_t& textLength);
// Copies at most `length` characters of the text into the start of `buffer` (which
// grows to `length` when shorter) and releases the handle.
std::int16_t PEGetHandleString(std::int32_t textHandle, std::string& buffer, std::int16_t length);

// --- Output
std::int16_t PESetWindowOptions(std::int16_t job, const PEWindowOptions& options);
std::int16_t PEOutputToWindow(std::int16_t job, const std::string& title, std::int32_t left, std::int32_t top,
                              std::int32_t width, std::int32_t height, std::uint32_t style, std::int32_t parentWindow);
std::int16_t PEShowPrintControls(std::int16_t job, std::int16_t show);
std::int16_t PEPrintControlsShowing(std::int16_t job, std::int16_t& showing);
// The preview window's handle; 0 once it is closed (or when there is none).
std::int32_t PEGetWindowHandle(std::int16_t job);
// Waits, handling the program's window events, until the job's preview window is
// closed; returns at once when there is none. The report window waits on the preview
// with it instead of polling PEGetWindowHandle in a loop.
std::int16_t PEWaitForWindowClose(std::int16_t job);
// Printing on the printer handed to the job (else the system's default), through the
// print system, judged by its answer (PrintQueue.h). Copies: the print options' when
// they give some, else these when more than 1, else the printer's (its device mode).
std::int16_t PEOutputToPrinter(std::int16_t job, std::int16_t copies);
std::int16_t PESetPrintOptions(std::int16_t job, const PEPrintOptions& options);
// A printer of the system's list (its name without regard to case), or kPdfFilePrinter
// with the PDF file as the port.
std::int16_t PESelectPrinter(std::int16_t job, const std::string& driverName, const std::string& printerName,
                             const std::string& portName, const PEDeviceMode* mode);
std::int16_t PEExportTo(std::int16_t job, const PEExportOptions& options);

// --- Formulas, selection and sort
std::int16_t PESetFormula(std::int16_t job, const std::string& formulaName, const std::string& formulaText);
std::int16_t PESetSelectionFormula(std::int16_t job, const std::string& formulaText);
std::int16_t PEGetSelectionFormula(std::int16_t job, std::int32_t& textHandle, std::int16_t& textLength);
// field "{Table.Field}"; direction 1 ascending, 0 descending.
std::int16_t PESetNthSortField(std::int16_t job, std::int16_t sortFieldN, const std::string& name,
                               std::int16_t direction);

// --- Tables
std::int16_t PEGetNTables(std::int16_t job);
std::int16_t PEGetNthTableLocation(std::int16_t job, std::int16_t tableN, PETableLocation& location);
std::int16_t PESetNthTableLocation(std::int16_t job, std::int16_t tableN, const PETableLocation& location);

// --- Sections and subreports (section codes: 4000 the details, 5000 + n the footer
// of group n, 3000 + n its header, 1000/8000 report header/footer, 2000/7000 page
// header/footer).
std::int16_t PEGetNSections(std::int16_t job);
std::int16_t PEGetSectionCode(std::int16_t job, std::int16_t sectionN);  // -1 on failure
std::int16_t PEGetNSubreportsInSection(std::int16_t job, std::int16_t sectionCode);
std::int32_t PEGetNthSubreportInSection(std::int16_t job, std::int16_t sectionCode, std::int16_t subreportN);
std::int16_t PEGetSubreportInfo(std::int16_t job, std::int32_t subreportHandle, PESubreportInfo& info);
std::int16_t PEOpenSubreport(std::int16_t parentJob, const std::string& subreportName);
std::int16_t PEGetNGroups(std::int16_t job);
std::int16_t PEGetSectionFormat(std::int16_t job, std::int16_t sectionCode, PESectionOptions& options);
std::int16_t PESetSectionFormat(std::int16_t job, std::int16_t sectionCode, const PESectionOptions& options);

// The engine-level text of a failed start.
inline constexpr const char* kEngineNotAvailable = "Report print engine is not available.";

}  // namespace fu::print
