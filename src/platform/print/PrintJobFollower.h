#pragma once

// A job the print system took, followed to its end beside the event loop (BesideLoop.h).
#include <cups/cups.h>

#include <string>

namespace fu::print {

// What identifies a job for good. Its number alone does not: a print system that lost its
// jobs (killed and started again) gives the number to the next job it takes, anyone's.
struct PrintJobIdentity {
    int id = 0;
    std::string uuid;        // job-uuid, unique for ever
    std::string printerUri;  // job-printer-uri and time-at-creation: where the print system
    int createdAt = 0;       // gives no UUID
};

// Asks the print system, right after it made the job, what identifies it; the number alone
// when it cannot say.
PrintJobIdentity identifyJob(http_t* http, int id);

// Follows the job from now on, while the windows stay free, until the print system says
// how it ended; the end is told as a late notice (LateNotices.h) unless it completed:
// "'Inventory' has not been printed on the printer 'Office': the print system stopped the
// job (the printer's driver failed on it)." A job that waits behind a printer stopped after
// it took the job is told once, after kBehindStoppedPrinterNotice, and followed on.
void followPrintJob(const std::string& printer, const std::string& title, const PrintJobIdentity& job);

// How long a job may wait behind a stopped printer before the user is told.
inline constexpr int kBehindStoppedPrinterNoticeSeconds = 10;

// How many jobs taken by the print system are being followed now, until their end has
// been told.
int printJobsFollowed();

}  // namespace fu::print
