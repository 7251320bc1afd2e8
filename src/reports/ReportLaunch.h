#pragma once

#include <string>

// How a request reaches the report window: the launchers and the prompt windows call
// Launch, which writes the request (ReportRequest.h) and shows the window. Kept apart from
// the request, which the report window includes.
namespace ReportRequest {

// One request as a launcher writes it.
struct Request {
    std::string title;
    std::string file;
    std::string tables;
    std::string selection;
    std::string sortFields;
};

// Whether a new request can be shown now. An open report window that is not busy is
// closed first (which deletes a temporary query it used), so the new request starts
// with no query of an earlier one; a report window waiting on its preview is left as
// it is and its preview is brought to the front: false then, and nothing may change.
bool PrepareForNewRequest();

// Writes the request in the launchers' order (title, file, tables, spare, selection,
// sort list) and shows a new report window, modeless; false (nothing written) while
// the open report window waits on its preview.
bool Launch(const Request& request);

}  // namespace ReportRequest
