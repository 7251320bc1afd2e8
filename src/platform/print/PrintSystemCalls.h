#pragma once

// The print system's requests that submission and the job follower share (libcups).
#include <cups/cups.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace fu::print {

// Whether a request's status is a failure.
inline bool failed(ipp_status_t status) { return status > IPP_STATUS_OK_CONFLICTING; }

// The library's text for the last request's failure.
std::string lastError();

// A printer that wants a password is not asked from a terminal nobody looks at: the job is
// refused with the print system's reason instead. Installed on the calling thread.
void askNoPassword();

// The scheduler's URI of a path ("/printers/Office", "/jobs/12").
std::string schedulerUri(const std::string& path);

// Asks the print system for the attributes named of a queue ("printer-uri") or a job
// ("job-uri") at `uri`; its answer (cupsLastError() says how it went), to be freed with
// ippDelete.
ipp_t* askAbout(http_t* http, ipp_op_t operation, const char* target, const std::string& uri,
                std::initializer_list<const char*> wanted);

// An attribute's text ("" when absent) and its keywords (empty when absent).
std::string textOf(ipp_t* response, const char* name, ipp_tag_t tag);
std::vector<std::string> keywordsOf(ipp_t* response, const char* name);

// The queue as the print system sees it.
struct QueueState {
    int state = IPP_PSTATE_IDLE;
    std::string message;               // what the keeper wrote (cupsdisable -r, cupsreject -r)
    std::vector<std::string> reasons;  // the state's keywords
};

// Asks the print system about the queue at `uri` on `http`; false with the reason when it
// cannot say (no such queue, no print system).
bool askQueue(http_t* http, const std::string& uri, QueueState& state, std::string& reason);

}  // namespace fu::print
