#pragma once

// The laid-out pages written to a file or a printer. Every file is written in place of
// the one chosen (a work file beside it, every write and the painter's end checked,
// renamed over it when complete): a failure keeps the file that was there and says why
// ("The report could not be written to ... : the disk is full.").
#include <functional>
#include <string>

class QPageLayout;
class QPainter;
class QPdfWriter;

namespace fu::print {

class ReportDocument;
struct PrintSettings;

// Pages `from` to `to` (1-based, 0 = from the first / to the last).
struct PageRange {
    int from = 0;
    int to = 0;
};

// A PDF file of pages `paint` draws (starting a new page on the writer for every page
// after the first), on pages of `layout` at `resolution` dots per inch; `paint` answers
// whether it drew them all.
bool writePdfFile(const std::string& path, const QPageLayout& layout, int resolution, const std::string& title,
                  const std::function<bool(QPdfWriter& writer, QPainter& painter)>& paint, std::string& error);

// The pages as a PDF file, with the report fonts embedded; `qtPageSize` a
// QPageSize::PageSizeId (-1: US Letter).
bool writePdf(const ReportDocument& doc, const std::string& path, std::string& error, PageRange range = {},
              int qtPageSize = -1);

// The pages as an RTF document: each printed line one paragraph, its parts placed on
// tab stops where the page has them, a page break between pages.
std::string documentToRtf(const ReportDocument& doc);
bool writeRtf(const ReportDocument& doc, const std::string& path, std::string& error);

// A file written before (an e-mail attachment) written again under the name chosen, as
// every export is.
bool copyExport(const std::string& source, const std::string& path, std::string& error);

// Prints the pages of `range` on the printer of `settings` (its copies, collation, paper
// and sides; the orientation is the report's), through a PDF work file handed to the
// print system (PrintQueue.h); false with the reason when the print system did not take
// them.
bool printDocument(const ReportDocument& doc, const PrintSettings& settings, PageRange range, std::string& error);

// The message for a file that could not be written.
std::string reportNotWritten(const std::string& path, int error);

}  // namespace fu::print
