#pragma once

// The print system's answers in a clerk's words. CUPS gives its reasons as IPP keywords
// ("job-canceled-by-user", "media-jam-error") and, beside them, a message of its own or of
// the printer's driver ("Filter failed"); the program's messages say what they mean instead.
#include <string>
#include <vector>

namespace fu::print {

// A reason as a sentence's end: ends with a full stop; "no reason was given" when empty.
std::string sentence(std::string text);

// The reason with what explains it in brackets, if anything: "the printer is stopped
// (the paper is jammed)."
std::string withDetail(std::string reason, const std::string& detail);

// Why a job has not been printed, from its state's keywords and the message the print
// system or the printer's driver gave with it, in words, "; " between two: "the printer's
// driver failed on it". Keywords that only say where the job is (queued, printing,
// completed) say nothing; one the program does not know is given with blanks for its
// hyphens. Empty when nothing is said.
std::string jobReasonWords(const std::vector<std::string>& keywords, const std::string& message);

// Why a printer is stopped or not ready: the message its keeper gave when stopping it
// (cupsdisable -r) as it is, else its state's keywords in words ("the paper is jammed").
// Empty when nothing is said.
std::string printerReasonWords(const std::string& message, const std::vector<std::string>& keywords);

}  // namespace fu::print
