#pragma once

// Printing on the computer's printers: the pages go into a PDF work file, which is handed
// to the print system (CUPS) as one job, and the hand-off is judged by the print
// system's own answer. A printer that is not there (any more), a queue that is stopped
// or refuses jobs, a print system that does not answer: each is reported with the
// printer's name and the print system's reason, and nothing is taken for a printout.
// A job the print system took is followed to its end beside the event loop, by its
// identity (a job number the print system gives again after losing its jobs is never taken
// for ours): one it stops, cancels or aborts (a filter that fails, say) is reported then, as
// a late notice, in a message naming the job and the printer with the print system's reason
// in words; one that waits behind a printer stopped after it took the job is reported once,
// and followed on. (Qt's print support hands its pages over the same way but keeps the
// answer to itself.)
#include <functional>
#include <string>

namespace fu::print {

// What the printer set-up chose for a job.
struct PrintSettings {
    std::string printer;  // a queue of the print system, "Name" or "Name/instance"
    int copies = 1;
    bool collate = true;  // copies of the whole document one after another
    int paperSize = 1;    // as the device mode numbers it: 1 Letter, 5 Legal, 9 A4 ...
    bool landscape = false;
    int duplex = 0;  // as the device mode numbers it: 0 the printer's own, 1 one side,
                     // 2 both sides turned on the long edge, 3 on the short edge
};

// Hands the PDF file to the printer's queue as one job named `title`. True once the
// print system has taken the whole job; otherwise false with `error`
// ("The printer 'Office' did not take the job: <the print system's reason>"), and no
// job is left in the queue. A job taken is followed from then on, while the windows
// stay free, until the print system says it completed (nothing is shown) or stopped,
// cancelled or aborted it: "'Inventory' has not been printed on the printer 'Office':
// the print system stopped the job (the printer's driver failed on it).""
bool sendToPrinter(const PrintSettings& settings, const std::string& pdfFile, const std::string& title,
                   std::string& error);

// Has `write` make the PDF under the name it is given (in a private temporary folder)
// and sends it as above; the work file goes either way. The program's windows go on
// painting while the print system answers, but take no input (what is typed waits).
// Called on the window thread (elsewhere the print system is asked in the call).
bool printThroughPdf(const PrintSettings& settings, const std::string& title,
                     const std::function<bool(const std::string& pdfFile, std::string& error)>& write,
                     std::string& error);

}  // namespace fu::print
