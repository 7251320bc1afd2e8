#include "platform/print/PrintJobFollower.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "platform/forms/Dialogs.h"
#include "platform/forms/LateNotices.h"
#include "platform/print/PrintSystemCalls.h"
#include "platform/print/PrintSystemWords.h"
#include "platform/system/BesideLoop.h"

namespace fu::print {
namespace {

// Jobs followed whose end has not been told yet (window thread).
int g_followed = 0;

// Where a job the print system took has ended up.
struct JobEnd {
    enum class Kind { Completed, Stopped, Cancelled, Aborted, Forgotten } kind = Kind::Completed;
    std::string reasons;  // in words: "the printer's driver failed on it"
};

// One look at the job.
struct JobLook {
    enum class Where { OnItsWay, BehindStoppedPrinter, Ended, NoAnswer } where = Where::NoAnswer;
    JobEnd end;
    std::string printerReasons;  // behind a stopped printer: why it is stopped
};

bool sameJob(const PrintJobIdentity& ours, const PrintJobIdentity& seen) {
    if (!ours.uuid.empty()) return seen.uuid == ours.uuid;
    if (!ours.printerUri.empty() && ours.createdAt != 0)
        return seen.printerUri == ours.printerUri && seen.createdAt == ours.createdAt;
    return true;  // nothing better to know it by
}

PrintJobIdentity identityIn(ipp_t* response, int id) {
    PrintJobIdentity seen;
    seen.id = id;
    seen.uuid = textOf(response, "job-uuid", IPP_TAG_URI);
    seen.printerUri = textOf(response, "job-printer-uri", IPP_TAG_URI);
    if (ipp_attribute_t* a = ippFindAttribute(response, "time-at-creation", IPP_TAG_INTEGER))
        seen.createdAt = ippGetInteger(a, 0);
    return seen;
}

// Asks the print system once where the job is, on a connection of the work's own (made
// anew after a failure, each question bounded in time so that a stop is never held up for
// long).
JobLook lookAtJob(http_t*& http, const PrintJobIdentity& job) {
    JobLook look;
    if (!http) http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http) return look;
    httpSetTimeout(
        http, 5.0, [](http_t*, void*) { return 0; }, nullptr);
    ipp_t* response =
        askAbout(http, IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", schedulerUri("/jobs/" + std::to_string(job.id)),
                 {"job-uuid", "job-printer-uri", "time-at-creation", "job-state", "job-state-reasons",
                  "job-printer-state-message"});
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        ippDelete(response);
        look.where = JobLook::Where::Ended;
        look.end.kind = JobEnd::Kind::Forgotten;
        return look;
    }
    if (!response || failed(status)) {
        ippDelete(response);
        httpClose(http);
        http = nullptr;
        return look;
    }
    const PrintJobIdentity seen = identityIn(response, job.id);
    if (!sameJob(job, seen)) {
        // The number is another job's now: ours is lost to the print system.
        ippDelete(response);
        look.where = JobLook::Where::Ended;
        look.end.kind = JobEnd::Kind::Forgotten;
        return look;
    }
    int state = IPP_JSTATE_PENDING;
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) state = ippGetInteger(a, 0);
    const std::vector<std::string> reasons = keywordsOf(response, "job-state-reasons");
    const std::string message = textOf(response, "job-printer-state-message", IPP_TAG_TEXT);
    ippDelete(response);
    look.where = JobLook::Where::Ended;
    switch (state) {
        case IPP_JSTATE_COMPLETED:
            look.end.kind = JobEnd::Kind::Completed;
            break;
        case IPP_JSTATE_STOPPED:
            look.end.kind = JobEnd::Kind::Stopped;
            break;
        case IPP_JSTATE_CANCELED:
            look.end.kind = JobEnd::Kind::Cancelled;
            break;
        case IPP_JSTATE_ABORTED:
            look.end.kind = JobEnd::Kind::Aborted;
            break;
        case IPP_JSTATE_PENDING:
        case IPP_JSTATE_HELD: {
            // Waiting: behind a printer that was stopped after it took the job, perhaps.
            look.where = JobLook::Where::OnItsWay;
            QueueState queue;
            std::string ignored;
            const bool printerStopped = std::find(reasons.begin(), reasons.end(), "printer-stopped") != reasons.end();
            if (!seen.printerUri.empty() && askQueue(http, seen.printerUri, queue, ignored) &&
                (printerStopped || queue.state == IPP_PSTATE_STOPPED)) {
                look.where = JobLook::Where::BehindStoppedPrinter;
                look.printerReasons = printerReasonWords(queue.message, queue.reasons);
            }
            return look;
        }
        default:  // processing
            look.where = JobLook::Where::OnItsWay;
            return look;
    }
    look.end.reasons = jobReasonWords(reasons, message);
    return look;
}

std::string jobName(const std::string& title) { return title.empty() ? "The print job" : "'" + title + "'"; }

// Tells the user how a job that did not print ended: the report and the printer named, with
// the print system's reason in words. A completed job says nothing.
void tellEnd(const std::string& printer, const std::string& title, const JobEnd& end) {
    const char* how = nullptr;
    switch (end.kind) {
        case JobEnd::Kind::Completed:
            return;
        case JobEnd::Kind::Stopped:
            how = "the print system stopped the job";
            break;
        case JobEnd::Kind::Cancelled:
            how = "the job was cancelled";
            break;
        case JobEnd::Kind::Aborted:
            how = "the print system gave the job up";
            break;
        case JobEnd::Kind::Forgotten:
            break;
    }
    const std::string on = "the printer '" + printer + "'";
    const std::string text =
        how ? jobName(title) + " has not been printed on " + on + ": " + withDetail(how, end.reasons)
            : jobName(title) + " may not have been printed on " + on +
                  ": the print system no longer knows the job, so what became of it is not known.";
    fu::forms::MsgBox(text, fu::forms::MbOKOnly | fu::forms::MbExclamation);
}

void tellBehindStoppedPrinter(const std::string& printer, const std::string& title, const std::string& reasons) {
    const std::string text = jobName(title) + " has not been printed yet: it waits behind the stopped printer '" +
                             printer + "'" + (reasons.empty() ? "" : " (" + reasons + ")") +
                             ". It prints once the printer is started again.";
    fu::forms::MsgBox(text, fu::forms::MbOKOnly | fu::forms::MbExclamation);
}

// Asks after the job, more seldom as it goes on (from a fifth of a second to every two
// seconds), until it has reached an end or the work is asked to stop (nothing then). A wait
// behind a stopped printer is told once, once it has lasted a while.
std::optional<JobEnd> followToEnd(fu::sys::BesideTask& task, const std::string& printer, const std::string& title,
                                  const PrintJobIdentity& job) {
    askNoPassword();
    http_t* http = nullptr;
    std::optional<JobEnd> result;
    auto pause = std::chrono::milliseconds(200);
    bool behind = false;  // behind a stopped printer since behindSince
    auto behindSince = std::chrono::steady_clock::now();
    bool toldBehind = false;
    for (;;) {
        const JobLook look = lookAtJob(http, job);
        if (look.where == JobLook::Where::Ended) {
            result = look.end;
            break;
        }
        if (look.where == JobLook::Where::BehindStoppedPrinter) {
            const auto now = std::chrono::steady_clock::now();
            if (!behind) behindSince = now;
            behind = true;
            if (!toldBehind && now - behindSince >= std::chrono::seconds(kBehindStoppedPrinterNoticeSeconds)) {
                toldBehind = true;
                task.tell([printer, title, reasons = look.printerReasons] {
                    fu::forms::showLateNotice(
                        [printer, title, reasons] { tellBehindStoppedPrinter(printer, title, reasons); });
                });
            }
        } else if (look.where == JobLook::Where::OnItsWay) {
            behind = false;
        }
        if (task.waitForStop(pause)) break;
        pause = std::min<std::chrono::milliseconds>(pause * 2, std::chrono::seconds(2));
    }
    if (http) httpClose(http);
    return result;
}

}  // namespace

PrintJobIdentity identifyJob(http_t* http, int id) {
    PrintJobIdentity job;
    job.id = id;
    ipp_t* response = askAbout(http, IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", schedulerUri("/jobs/" + std::to_string(id)),
                               {"job-uuid", "job-printer-uri", "time-at-creation"});
    if (response && !failed(cupsLastError())) job = identityIn(response, id);
    ippDelete(response);
    return job;
}

void followPrintJob(const std::string& printer, const std::string& title, const PrintJobIdentity& job) {
    ++g_followed;
    const std::string pending = "the print system has not finished " +
                                (title.empty() ? std::string("a print job") : "the job '" + title + "'") +
                                " on the printer '" + printer + "' yet";
    fu::sys::runBeside<std::optional<JobEnd>>(
        nullptr, pending,
        [printer, title, job](fu::sys::BesideTask& task) { return followToEnd(task, printer, title, job); },
        [printer, title](std::optional<JobEnd> end) {
            if (!end || end->kind == JobEnd::Kind::Completed) {
                --g_followed;
                return;
            }
            fu::forms::showLateNotice([printer, title, end = *end] {
                tellEnd(printer, title, end);
                --g_followed;
            });
        });
}

int printJobsFollowed() { return g_followed; }

}  // namespace fu::print
