#pragma once

// The records the report print engine's calls (PrintEngine.h) take and give, with the
// size each must give (kPE...Size). In a header of their own: the preview window takes
// its options in one of them, below the calls that open it.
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

}  // namespace fu::print
