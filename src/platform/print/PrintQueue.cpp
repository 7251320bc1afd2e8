#include "platform/print/PrintQueue.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QObject>
#include <QPageSize>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/print/PrinterDialogs.h"
#include "platform/system/SharedFiles.h"

namespace fu::print {

namespace {

bool failed(ipp_status_t status) { return status > IPP_STATUS_OK_CONFLICTING; }

// A reason as a sentence's end: ends with a full stop.
std::string sentence(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    if (text.empty()) text = "no reason was given";
    if (text.back() != '.' && text.back() != '!' && text.back() != '?') text += '.';
    return text;
}

// The print system's reason with what the printer's keeper wrote about it, if anything:
// "Destination "Office" is not accepting jobs (Out of toner)."
std::string withDetail(std::string reason, const std::string& detail) {
    reason = sentence(std::move(reason));
    if (detail.empty()) return reason;
    reason.pop_back();
    return reason + " (" + detail + ").";
}

std::string refused(const std::string& printer, const std::string& reason) {
    return "The printer '" + printer + "' did not take the job: " + reason;
}

std::string lastError() {
    const char* text = cupsLastErrorString();
    return text ? text : "";
}

// The queue as the print system sees it.
struct QueueState {
    int state = IPP_PSTATE_IDLE;
    std::string message;  // what the keeper wrote (cupsdisable -r, cupsreject -r)
    std::string reasons;  // the state's keywords, "none" when there are none
};

// Asks the print system for the attributes named of a queue ("printer-uri",
// "/printers/Office") or a job ("job-uri", "/jobs/12"); its answer (cupsLastError() says
// how it went).
ipp_t* askAbout(http_t* http, ipp_op_t operation, const char* target, const std::string& path,
                std::initializer_list<const char*> wanted) {
    char uri[HTTP_MAX_URI];
    httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), path.c_str());
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, target, nullptr, uri);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(wanted.size()),
                  nullptr, wanted.begin());
    return cupsDoRequest(http, request, "/");
}

// Asks the print system about the queue; false with the reason when it cannot say (no
// such queue, no print system).
bool askQueue(const std::string& queue, QueueState& state, std::string& reason) {
    ipp_t* response = askAbout(CUPS_HTTP_DEFAULT, IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", "/printers/" + queue,
                               {"printer-state", "printer-state-message", "printer-state-reasons"});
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
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
        state.state = ippGetInteger(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
        if (const char* text = ippGetString(a, 0, nullptr)) state.message = text;
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD))
        for (int i = 0; i < ippGetCount(a); ++i)
            if (const char* word = ippGetString(a, i, nullptr))
                state.reasons += (state.reasons.empty() ? "" : ", ") + std::string(word);
    ippDelete(response);
    return true;
}

std::vector<std::pair<std::string, std::string>> optionsOf(const PrintSettings& s) {
    std::vector<std::pair<std::string, std::string>> out;
    const int copies = std::max(1, s.copies);
    out.emplace_back("copies", std::to_string(copies));
    if (copies > 1)
        out.emplace_back("multiple-document-handling",
                         s.collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies");
    // The paper's name as the printer's own description names it ("A4", "Letter").
    out.emplace_back("media",
                     QPageSize(static_cast<QPageSize::PageSizeId>(qtPageSizeOf(s.paperSize))).key().toStdString());
    // The pages are laid out on paper of that shape already; the queue is told so that a
    // printer of its own mind does not turn them back.
    if (s.landscape) out.emplace_back("orientation-requested", "4");
    switch (s.duplex) {
        case 1:
            out.emplace_back("sides", "one-sided");
            break;
        case 2:
            out.emplace_back("sides", "two-sided-long-edge");
            break;
        case 3:
            out.emplace_back("sides", "two-sided-short-edge");
            break;
        default:
            break;
    }
    return out;
}

// A printer that wants a password is not asked from a terminal nobody looks at: the
// job is refused with the print system's reason instead.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// The hand-off itself, on the thread that calls it: the queue is asked first (a name the
// print system does not know, or a queue that is stopped and would hold the job
// unprinted), then the job is made, the file sent and the job closed, each judged by the
// answer. A job that was made but not completed is cancelled. `job` is the print
// system's number for the job it took.
bool submit(const PrintSettings& settings, const std::string& pdfFile, const std::string& title, int& job,
            std::string& error) {
    cupsSetPasswordCB2(noPassword, nullptr);
    const std::string queue = settings.printer.substr(0, settings.printer.find('/'));
    QueueState state;
    std::string reason;
    if (!askQueue(queue, state, reason)) {
        error = refused(settings.printer, reason);
        return false;
    }
    if (state.state == IPP_PSTATE_STOPPED) {
        error = refused(settings.printer,
                        withDetail("the printer is stopped", state.message.empty() ? state.reasons : state.message));
        return false;
    }
    const fu::sys::FileHandle file(::open(pdfFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        error = refused(settings.printer, "the print file cannot be read (" + std::string(std::strerror(errno)) + ").");
        return false;
    }

    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : optionsOf(settings))
        count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
    job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (job <= 0) {
        // A queue that refuses jobs says so here; its keeper's note says why.
        QueueState now;
        std::string ignored;
        const std::string why = lastError();
        askQueue(queue, now, ignored);
        error = refused(settings.printer, withDetail(why, now.message));
        return false;
    }

    std::string failure;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        failure = sentence(lastError());
    } else {
        std::vector<char> buffer(1 << 16);
        bool sent = true;
        for (;;) {
            const ssize_t n = ::read(file.get(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                failure = "the print file cannot be read (" + std::string(std::strerror(errno)) + ").";
                break;
            }
            if (n == 0) break;
            if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer.data(), static_cast<std::size_t>(n)) !=
                HTTP_STATUS_CONTINUE) {
                sent = false;
                break;
            }
        }
        const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
        if (failure.empty() && (!sent || failed(finished))) failure = sentence(lastError());
    }
    if (!failure.empty()) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
        error = refused(settings.printer, failure);
        return false;
    }
    return true;
}

// ---- After the hand-off: the job followed to its end ----

// Where a job the print system took has ended up.
struct JobEnd {
    enum class Kind { Completed, Stopped, Cancelled, Aborted, Forgotten } kind = Kind::Completed;
    std::string detail;  // the printer's message and the state's keywords, "Filter failed; ..."
};

struct FollowedJob {
    std::string printer;  // as the user chose it, for the message
    std::string title;
    int id = 0;
};

// What a follow and the thread that asks for it share: the thread's stop, and its wait
// between two questions.
struct FollowStop {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
};

// Asks the print system once where the job is, on a connection of the thread's own
// (made anew after a failure, each question bounded in time so that a stop is never held
// up for long): true with `end` once the job has reached an end, false while it is still
// on its way or the print system does not answer now.
bool askJobEnd(http_t*& http, int job, JobEnd& end) {
    if (!http) http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http) return false;
    httpSetTimeout(
        http, 5.0, [](http_t*, void*) { return 0; }, nullptr);
    ipp_t* response = askAbout(http, IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", "/jobs/" + std::to_string(job),
                               {"job-state", "job-state-reasons", "job-printer-state-message"});
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        ippDelete(response);
        end.kind = JobEnd::Kind::Forgotten;
        return true;
    }
    if (!response || failed(status)) {
        ippDelete(response);
        httpClose(http);
        http = nullptr;
        return false;
    }
    int state = IPP_JSTATE_PENDING;
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) state = ippGetInteger(a, 0);
    std::string detail;
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT))
        if (const char* text = ippGetString(a, 0, nullptr)) detail = text;
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD))
        for (int i = 0; i < ippGetCount(a); ++i)
            if (const char* word = ippGetString(a, i, nullptr); word && std::strcmp(word, "none") != 0)
                detail += (detail.empty() ? "" : "; ") + std::string(word);
    ippDelete(response);
    switch (state) {
        case IPP_JSTATE_COMPLETED:
            end.kind = JobEnd::Kind::Completed;
            break;
        case IPP_JSTATE_STOPPED:
            end.kind = JobEnd::Kind::Stopped;
            break;
        case IPP_JSTATE_CANCELED:
            end.kind = JobEnd::Kind::Cancelled;
            break;
        case IPP_JSTATE_ABORTED:
            end.kind = JobEnd::Kind::Aborted;
            break;
        default:  // pending, held, processing: on its way
            return false;
    }
    end.detail = detail;
    return true;
}

// Asks after the job, more seldom as it goes on (from a fifth of a second to every two
// seconds), until it has reached an end or the follow is stopped; nothing then.
std::optional<JobEnd> followToEnd(int job, FollowStop& stop) {
    cupsSetPasswordCB2(noPassword, nullptr);
    http_t* http = nullptr;
    std::optional<JobEnd> result;
    auto pause = std::chrono::milliseconds(200);
    for (;;) {
        JobEnd end;
        if (askJobEnd(http, job, end)) {
            result = end;
            break;
        }
        std::unique_lock<std::mutex> hold(stop.lock);
        if (stop.wake.wait_for(hold, pause, [&stop] { return stop.stop; })) break;
        pause = std::min<std::chrono::milliseconds>(pause * 2, std::chrono::seconds(2));
    }
    if (http) httpClose(http);
    return result;
}

// Tells the user how a job that did not print ended: the report and the printer named,
// with the print system's reason. A completed job says nothing.
void tellEnd(const FollowedJob& job, const JobEnd& end) {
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
            how = "the print system aborted the job";
            break;
        case JobEnd::Kind::Forgotten:
            break;
    }
    const std::string what = job.title.empty() ? "The print job" : "'" + job.title + "'";
    const std::string printer = "the printer '" + job.printer + "'";
    const std::string text = how ? what + " has not been printed on " + printer + ": " + withDetail(how, end.detail)
                                 : what + " may not have been printed on " + printer +
                                       ": the print system no longer knows the job, so what became of it is not known.";
    fu::forms::MsgBox(text, fu::forms::MbOKOnly | fu::forms::MbExclamation);
}

// The jobs being followed, each by a thread of its own that asks the print system; the
// answer is told from the event loop. The follower goes with the application object:
// the threads are stopped and waited for then (a question in flight ends within its
// time limit), and what the print system does with the job from then on is its own.
class JobFollower final : public QObject {
public:
    JobFollower() : QObject(QCoreApplication::instance()) {}
    ~JobFollower() override {
        for (auto& [id, f] : follows_) {
            {
                std::lock_guard<std::mutex> hold(f.stop->lock);
                f.stop->stop = true;
            }
            f.stop->wake.notify_all();
        }
        for (auto& [id, f] : follows_)
            if (f.thread.joinable()) f.thread.join();
    }

    void follow(const FollowedJob& job) {
        const int key = ++next_;
        Follow& f = follows_[key];
        f.stop = std::make_shared<FollowStop>();
        f.thread = std::thread([this, key, job, stop = f.stop] {
            const std::optional<JobEnd> end = followToEnd(job.id, *stop);
            if (!end) return;
            QMetaObject::invokeMethod(
                this, [this, key, job, end = *end] { ended(key, job, end); }, Qt::QueuedConnection);
        });
    }

    int following() const { return static_cast<int>(follows_.size()); }

private:
    struct Follow {
        std::shared_ptr<FollowStop> stop;
        std::thread thread;
    };

    void ended(int key, const FollowedJob& job, const JobEnd& end) {
        auto it = follows_.find(key);
        if (it == follows_.end()) return;
        if (it->second.thread.joinable()) it->second.thread.join();
        follows_.erase(it);
        tellEnd(job, end);
    }

    std::map<int, Follow> follows_;
    int next_ = 0;
};

QPointer<JobFollower>& follower() {
    static QPointer<JobFollower> f;
    return f;
}

// Follows the job the print system took, in the background: the windows stay free.
void followJob(const FollowedJob& job) {
    if (!QCoreApplication::instance()) {
        // No event loop to tell the end from: the job is followed here.
        FollowStop never;
        if (const auto end = followToEnd(job.id, never)) tellEnd(job, *end);
        return;
    }
    if (!follower()) follower() = new JobFollower;
    follower()->follow(job);
}

}  // namespace

int printJobsFollowed() { return follower() ? follower()->following() : 0; }

bool sendToPrinter(const PrintSettings& settings, const std::string& pdfFile, const std::string& title,
                   std::string& error) {
    // The print system may take its time (a server elsewhere, a large file): it is
    // asked from a thread of its own, with its own connection, while the windows here
    // go on painting.
    struct Answer {
        bool ok = false;
        int job = 0;
        std::string why;
    };
    std::future<Answer> answer;
    try {
        answer = std::async(std::launch::async, [settings, pdfFile, title] {
            Answer a;
            try {
                a.ok = submit(settings, pdfFile, title, a.job, a.why);
            } catch (const std::exception& ex) {
                a.why = refused(settings.printer, sentence(ex.what()));
            }
            return a;
        });
    } catch (const std::exception& ex) {
        error = refused(settings.printer, sentence("the job could not be started here: " + std::string(ex.what())));
        return false;
    }
    QCoreApplication* app = QCoreApplication::instance();
    const bool mainThread = app && app->thread() == QThread::currentThread();
    while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        if (mainThread) fu::forms::ProcessWindowEvents(10);
    const Answer taken = answer.get();
    if (!taken.ok) {
        error = taken.why;
        return false;
    }
    // Taken is not printed: what the printer makes of it is followed to its end.
    followJob(FollowedJob{settings.printer, title, taken.job});
    return true;
}

bool printThroughPdf(const PrintSettings& settings, const std::string& title,
                     const std::function<bool(const std::string& pdfFile, std::string& error)>& write,
                     std::string& error) {
    QTemporaryDir folder(QDir::tempPath() + "/fleet-upkeep-print-XXXXXX");
    if (!folder.isValid()) {
        error = "No temporary folder can be made for the print job.";
        return false;
    }
    const std::string pdfFile = folder.filePath(QStringLiteral("print.pdf")).toStdString();
    return write(pdfFile, error) && sendToPrinter(settings, pdfFile, title, error);
}

}  // namespace fu::print
