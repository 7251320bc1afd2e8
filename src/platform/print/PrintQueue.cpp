#include "platform/print/PrintQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QPageSize>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/forms/Services.h"
#include "platform/print/PrintJobFollower.h"
#include "platform/print/PrintSystemCalls.h"
#include "platform/print/PrintSystemWords.h"
#include "platform/print/PrinterDialogs.h"
#include "platform/system/BesideLoop.h"
#include "platform/system/SharedFiles.h"

namespace fu::print {

namespace {

std::string refused(const std::string& printer, const std::string& reason) {
    return "The printer '" + printer + "' did not take the job: " + reason;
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

// What the hand-off came to.
struct Submission {
    bool taken = false;
    PrintJobIdentity job;
    std::string why;  // not taken: the refusal
};

// The hand-off itself, on the thread that calls it: the queue is asked first (a name the
// print system does not know, or a queue that is stopped and would hold the job
// unprinted), then the job is made, the file sent and the job closed, each judged by the
// answer. A job that was made but not completed is cancelled. A job taken is identified
// for good (its UUID), so that following it never takes another job for it.
Submission submit(const PrintSettings& settings, const std::string& pdfFile, const std::string& title) {
    askNoPassword();
    Submission s;
    const std::string queue = settings.printer.substr(0, settings.printer.find('/'));
    const std::string queueUri = schedulerUri("/printers/" + queue);
    QueueState state;
    std::string reason;
    if (!askQueue(CUPS_HTTP_DEFAULT, queueUri, state, reason)) {
        s.why = refused(settings.printer, reason);
        return s;
    }
    if (state.state == IPP_PSTATE_STOPPED) {
        s.why = refused(settings.printer,
                        withDetail("the printer is stopped", printerReasonWords(state.message, state.reasons)));
        return s;
    }
    const fu::sys::FileHandle file(::open(pdfFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        s.why = refused(settings.printer, "the print file cannot be read (" + std::string(std::strerror(errno)) + ").");
        return s;
    }

    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : optionsOf(settings))
        count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (job <= 0) {
        // A queue that refuses jobs says so here; its keeper's note says why.
        QueueState now;
        std::string ignored;
        const std::string why = lastError();
        askQueue(CUPS_HTTP_DEFAULT, queueUri, now, ignored);
        s.why = refused(settings.printer, withDetail(why, now.message));
        return s;
    }
    s.job = identifyJob(CUPS_HTTP_DEFAULT, job);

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
        s.why = refused(settings.printer, failure);
        return s;
    }
    s.taken = true;
    return s;
}

Submission submitGuarded(const PrintSettings& settings, const std::string& pdfFile, const std::string& title) {
    try {
        return submit(settings, pdfFile, title);
    } catch (const std::exception& ex) {
        Submission s;
        s.why = refused(settings.printer, sentence(ex.what()));
        return s;
    }
}

}  // namespace

bool sendToPrinter(const PrintSettings& settings, const std::string& pdfFile, const std::string& title,
                   std::string& error) {
    std::optional<Submission> answer;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread()) {
        // The print system may take its time (a server elsewhere, a large file): it is asked
        // beside the event loop, while the windows here go on painting.
        fu::sys::BesideId work = 0;
        try {
            work = fu::sys::runBeside<Submission>(
                nullptr,
                "the print system has not yet taken the job '" + title + "' for the printer '" + settings.printer + "'",
                [settings, pdfFile, title](fu::sys::BesideTask&) { return submitGuarded(settings, pdfFile, title); },
                [&answer](Submission s) { answer = std::move(s); });
        } catch (const std::exception& ex) {
            error = refused(settings.printer, sentence("the job could not be started here: " + std::string(ex.what())));
            return false;
        }
        // The answer comes as an event; a program ending meanwhile gives up the work.
        fu::forms::WaitForWindowEvents([&] { return answer.has_value() || !fu::sys::besideWorkAlive(work); });
    } else {
        answer = submitGuarded(settings, pdfFile, title);
    }
    if (!answer) {
        error = refused(settings.printer, "the program ended before the print system answered.");
        return false;
    }
    if (!answer->taken) {
        error = answer->why;
        return false;
    }
    // Taken is not printed: what the printer makes of it is followed to its end.
    followPrintJob(settings.printer, title, answer->job);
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
