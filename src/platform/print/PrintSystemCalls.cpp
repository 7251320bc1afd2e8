/*
 * Wraps the libcups calls shared by job submission and job following: the library's last error
 * text, turning off password prompts, the local scheduler's URI of a path, a get-attributes
 * request, and reading text or keyword attributes from an answer. askQueue joins these: it asks
 * about one queue, turns a failed answer into a reason sentence, fills a QueueState from a good
 * one, and frees the response on both paths.
 */
#include "platform/print/PrintSystemCalls.h"

#include "platform/print/PrintSystemWords.h"

namespace fu::print {

// cupsLastErrorString can give a null pointer; it becomes "" so callers can append it, and
// sentence() later turns "" into "no reason was given.".
std::string lastError() {
    const char* text = cupsLastErrorString();
    return text ? text : "";
}

namespace {
// Returning null from the password callback tells libcups that no password is to be had, so the
// request fails instead of waiting on a prompt.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }
}  // namespace

void askNoPassword() { cupsSetPasswordCB2(noPassword, nullptr); }

std::string schedulerUri(const std::string& path) {
    char uri[HTTP_MAX_URI];
    httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), path.c_str());
    return uri;
}

ipp_t* askAbout(http_t* http, ipp_op_t operation, const char* target, const std::string& uri,
                std::initializer_list<const char*> wanted) {
    // cupsDoRequest takes the request and frees it, so only the response returned is the caller's
    // to ippDelete.
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, target, nullptr, uri.c_str());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(wanted.size()),
                  nullptr, wanted.begin());
    return cupsDoRequest(http, request, "/");
}

std::string textOf(ipp_t* response, const char* name, ipp_tag_t tag) {
    // Only the first value is read; a multi-valued attribute gives its first text.
    if (ipp_attribute_t* a = ippFindAttribute(response, name, tag))
        if (const char* text = ippGetString(a, 0, nullptr)) return text;
    return "";
}

std::vector<std::string> keywordsOf(ipp_t* response, const char* name) {
    std::vector<std::string> words;
    if (ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_KEYWORD))
        for (int i = 0; i < ippGetCount(a); ++i)
            if (const char* word = ippGetString(a, i, nullptr)) words.emplace_back(word);
    return words;
}

bool askQueue(http_t* http, const std::string& uri, QueueState& state, std::string& reason) {
    ipp_t* response = askAbout(http, IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", uri,
                               {"printer-state", "printer-state-message", "printer-state-reasons"});
    // Read at once, before any later request overwrites the library's last status.
    const ipp_status_t status = cupsLastError();
    if (!response || failed(status)) {
        // Where the scheduler cannot be reached the library's text is only the last
        // system error, often unrelated; where it was asked says more.
        const char* server = cupsServer();
        reason = status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE
                     ? "the print system does not answer at " + std::string(server ? server : "its address") + "."
                     : sentence(lastError());
        ippDelete(response);
        return false;
    }
    // When the answer lacks "printer-state", state.state keeps what it held before (IDLE for a
    // fresh QueueState).
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
        state.state = ippGetInteger(a, 0);
    state.message = textOf(response, "printer-state-message", IPP_TAG_TEXT);
    state.reasons = keywordsOf(response, "printer-state-reasons");
    ippDelete(response);
    return true;
}

}  // namespace fu::print
