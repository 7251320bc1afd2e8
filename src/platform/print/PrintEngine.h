#pragma once

// The report print engine's calls, as the reporting windows make them.
//
// A print job is a 16-bit handle, 0 meaning failure. Calls answer a 16-bit truth
// value, 0 meaning failure, after which PEGetErrorText gives the reason (job 0: the
// engine's own last error, for example after a failed PEOpenPrintJob). Counts are
// 16-bit, -1 meaning failure. A text the engine hands out comes as a 32-bit handle and
// a length and is copied out with PEGetHandleString, which releases the handle.
//
// Records (PrintEngineRecords.h) start with their size, which must be the published one
// (kPE...Size); the engine refuses a record of another size.
//
// The job's definition (see ReportDefinition.h) is read at PEOpenPrintJob; its data
// is read at PEStartPrintJob from the database file set as the tables' location.
// Definitions have no subreports: every section answers that it holds none.
#include <cstdint>
#include <string>

#include "platform/print/PrintEngineRecords.h"

namespace fu::print {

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
