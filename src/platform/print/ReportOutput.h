#pragma once

// The laid-out pages written to a file or a printer.
#include <string>

class QPrinter;

namespace fu::print {

struct ReportDocument;

// The pages as a PDF file, with the report fonts embedded.
bool writePdf(const ReportDocument& doc, const std::string& path, std::string& error);

// The pages as an RTF document: each printed line one paragraph, its parts placed on
// tab stops where the page has them, a page break between pages.
std::string documentToRtf(const ReportDocument& doc);
bool writeRtf(const ReportDocument& doc, const std::string& path, std::string& error);

// Prints pages `from` to `to` (1-based, 0 = from the first / to the last) on the
// printer as it is set up (its copies, paper and orientation are the printer's).
bool printDocument(const ReportDocument& doc, QPrinter& printer, int from, int to, std::string& error);

}  // namespace fu::print
