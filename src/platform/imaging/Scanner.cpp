#include "platform/imaging/Scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/imaging/ImagingError.h"
#include "platform/system/BesideLoop.h"
#include "platform/system/NumberRead.h"
#include "platform/system/TextCase.h"

namespace fu::imaging {

namespace {

// ---- SANE's lifetime: initialised while anybody uses it, ended when nobody does ----

std::mutex g_saneMutex;
int g_saneUsers = 0;
bool g_saneAbandoned = false;  // a scan thread hangs in a backend: never end SANE under it

void acquireSane() {
    std::lock_guard lock(g_saneMutex);
    if (g_saneUsers++ == 0) {
        SANE_Int version = 0;
        sane_init(&version, nullptr);
    }
}

void releaseSane() {
    std::lock_guard lock(g_saneMutex);
    if (--g_saneUsers == 0 && !g_saneAbandoned) sane_exit();
}

struct SaneUse {
    SaneUse() { acquireSane(); }
    ~SaneUse() { releaseSane(); }
    SaneUse(const SaneUse&) = delete;
    SaneUse& operator=(const SaneUse&) = delete;
};

std::string statusText(SANE_Status status) {
    const char* text = sane_strstatus(status);
    return text ? text : "status " + std::to_string(static_cast<int>(status));
}

fu::sys::RuntimeError scanStatusError(SANE_Status status) {
    switch (status) {
        case SANE_STATUS_CANCELLED:
            return imagingError(err::ScanCancelled);
        case SANE_STATUS_DEVICE_BUSY:
            return imagingError(err::ScannerBusy);
        case SANE_STATUS_NO_DOCS:
            return imagingError(err::NoDocument);
        case SANE_STATUS_JAMMED:
            return imagingError(err::PaperJammed);
        case SANE_STATUS_COVER_OPEN:
            return imagingError(err::CoverOpen);
        default:
            return imagingError(err::ScanFailed, statusText(status));
    }
}

// ---- options by name ----

int findOption(SANE_Handle h, const std::string& name, const SANE_Option_Descriptor** found) {
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return -1;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (d && d->name && name == d->name) {
            *found = d;
            return i;
        }
    }
    return -1;
}

bool usable(const SANE_Option_Descriptor* d) {
    return SANE_OPTION_IS_ACTIVE(d->cap) && SANE_OPTION_IS_SETTABLE(d->cap);
}

std::vector<std::string> stringList(const SANE_Option_Descriptor* d) {
    std::vector<std::string> list;
    if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s) list.emplace_back(*s);
    return list;
}

int toDpi(const SANE_Option_Descriptor* d, SANE_Word w) {
    return d->type == SANE_TYPE_FIXED ? static_cast<int>(SANE_UNFIX(w) + 0.5) : static_cast<int>(w);
}

std::vector<int> resolutionList(const SANE_Option_Descriptor* d) {
    std::vector<int> list;
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word* w = d->constraint.word_list;
        for (SANE_Word i = 1; w && i <= w[0]; ++i) list.push_back(toDpi(d, w[i]));
    } else if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        const int lo = toDpi(d, d->constraint.range->min), hi = toDpi(d, d->constraint.range->max);
        for (int dpi : {50, 75, 100, 150, 200, 300, 400, 600, 1200, 2400})
            if (dpi >= lo && dpi <= hi) list.push_back(dpi);
        if (list.empty()) list.push_back(lo);
    }
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// ---- one scan, run beside the event loop so that a hanging backend never holds the
//      caller; everything the scan's thread touches lives here ----

struct Frame {
    SANE_Parameters params{};
    std::vector<unsigned char> data;
};

struct ScanJob {
    SANE_Handle handle = nullptr;
    std::atomic<bool> done{false};
    std::atomic<bool> cancelRequested{false};  // stop before the next read (a cancel, the stall limit)
    std::atomic<bool> userCancelled{false};    // the scan ends as cancelled, whatever the backend says
    std::atomic<long long> bytesRead{0};
    std::atomic<long long> bytesExpected{-1};
    SANE_Status status = SANE_STATUS_GOOD;  // read after done
    std::vector<Frame> frames;              // read after done
    // The scan's thread, while it is inside run(): a read that waits for a scanner that
    // sends nothing is interrupted by a signal sent to it (readInterruptSignal).
    std::mutex threadMutex;
    pthread_t thread{};
    bool inRun = false;

    // On the work's thread beside the event loop. `data` is told after each read that
    // brought bytes.
    void run(fu::sys::BesideTask& task, const std::function<void(long long, long long)>& data) {
        {
            std::lock_guard lock(threadMutex);
            thread = pthread_self();
            inRun = true;
        }
        status = scanFrames(task, data);
        // Ends the scan cycle on success too, as SANE asks of every frontend.
        sane_cancel(handle);
        std::lock_guard lock(threadMutex);
        inRun = false;
        done = true;
    }

    // Interrupts the read the scan's thread may be waiting in; nothing once it has left run().
    void interruptRead(int signal) {
        std::lock_guard lock(threadMutex);
        if (inRun) pthread_kill(thread, signal);
    }

    bool stopping(const fu::sys::BesideTask& task) const { return cancelRequested || task.stopRequested(); }

    SANE_Status scanFrames(fu::sys::BesideTask& task, const std::function<void(long long, long long)>& data) {
        for (int frameNo = 0; frameNo < 3; ++frameNo) {
            if (stopping(task)) return SANE_STATUS_CANCELLED;
            SANE_Status s = sane_start(handle);
            if (s != SANE_STATUS_GOOD) return s;
            Frame frame;
            s = sane_get_parameters(handle, &frame.params);
            if (s != SANE_STATUS_GOOD) return s;
            if (frame.params.lines > 0 && frame.params.bytes_per_line > 0) {
                const long long expected = static_cast<long long>(frame.params.lines) * frame.params.bytes_per_line;
                bytesExpected = frame.params.last_frame && frameNo == 0 ? expected : expected * 3;
                frame.data.reserve(static_cast<size_t>(expected));
            }
            std::vector<unsigned char> buffer(64 * 1024);
            for (;;) {
                if (stopping(task)) return SANE_STATUS_CANCELLED;
                SANE_Int got = 0;
                s = sane_read(handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &got);
                if (s == SANE_STATUS_EOF) break;
                if (s != SANE_STATUS_GOOD) return s;
                if (stopping(task)) return SANE_STATUS_CANCELLED;
                frame.data.insert(frame.data.end(), buffer.begin(), buffer.begin() + got);
                bytesRead += got;
                if (got > 0) data(bytesRead, bytesExpected);
            }
            const bool last = frame.params.last_frame;
            frames.push_back(std::move(frame));
            if (last) return SANE_STATUS_GOOD;
        }
        return SANE_STATUS_GOOD;
    }
};

// One sample of a line as 0..255.
int sample(const unsigned char* line, int index, int depth) {
    switch (depth) {
        case 1:
            return (line[index / 8] >> (7 - index % 8)) & 1 ? 255 : 0;
        case 8:
            return line[index];
        case 16: {
            uint16_t v;
            std::memcpy(&v, line + 2 * index, 2);  // SANE sends 16-bit samples in host order
            return v >> 8;
        }
        default:
            return -1;
    }
}

QImage assemble(const std::vector<Frame>& frames) {
    if (frames.empty()) throw imagingError(err::ScanFailed, "the scanner sent no picture");
    const SANE_Parameters& p0 = frames.front().params;
    const int width = p0.pixels_per_line;
    const int bpl = p0.bytes_per_line;
    if (width <= 0 || bpl <= 0 || (p0.depth != 1 && p0.depth != 8 && p0.depth != 16))
        throw imagingError(err::ScanFormatUnsupported);
    // A hand scanner does not know its height beforehand: the data tell it.
    const int height = static_cast<int>(frames.front().data.size() / static_cast<size_t>(bpl));
    if (height <= 0) throw imagingError(err::ScanFailed, "the scanner sent no picture");

    const bool gray = p0.format == SANE_FRAME_GRAY;
    const bool rgb = p0.format == SANE_FRAME_RGB;
    QImage image(width, height, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (gray) {
        for (int y = 0; y < height; ++y) {
            const unsigned char* line = frames[0].data.data() + static_cast<size_t>(y) * bpl;
            uchar* out = image.scanLine(y);
            for (int x = 0; x < width; ++x) {
                const int v = sample(line, x, p0.depth);
                // In a one-bit grey scan a set bit is black.
                out[x] = static_cast<uchar>(p0.depth == 1 ? 255 - v : v);
            }
        }
    } else if (rgb) {
        for (int y = 0; y < height; ++y) {
            const unsigned char* line = frames[0].data.data() + static_cast<size_t>(y) * bpl;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(sample(line, 3 * x, p0.depth), sample(line, 3 * x + 1, p0.depth),
                              sample(line, 3 * x + 2, p0.depth));
        }
    } else {
        // Three-pass colour: one frame per channel.
        const std::vector<unsigned char>* channel[3] = {nullptr, nullptr, nullptr};
        for (const Frame& f : frames) {
            if (f.params.pixels_per_line != width || f.params.bytes_per_line != bpl)
                throw imagingError(err::ScanFormatUnsupported);
            if (f.params.format == SANE_FRAME_RED)
                channel[0] = &f.data;
            else if (f.params.format == SANE_FRAME_GREEN)
                channel[1] = &f.data;
            else if (f.params.format == SANE_FRAME_BLUE)
                channel[2] = &f.data;
        }
        for (auto* c : channel)
            if (!c || c->size() < static_cast<size_t>(height) * bpl) throw imagingError(err::ScanFormatUnsupported);
        for (int y = 0; y < height; ++y) {
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            const size_t at = static_cast<size_t>(y) * bpl;
            for (int x = 0; x < width; ++x)
                out[x] =
                    qRgb(sample(channel[0]->data() + at, x, p0.depth), sample(channel[1]->data() + at, x, p0.depth),
                         sample(channel[2]->data() + at, x, p0.depth));
        }
    }
    return image;
}

// How long a scanner may send nothing once the scan is cancelled, before its read is
// interrupted.
constexpr long long kCancelledScanStallMs = 2000;

// A read that waits for a scanner that sends nothing is interrupted on the scan thread
// itself: a signal with a handler that does nothing (and no restart) ends the system
// call the backend waits in, its sane_read returns a failure, and the scan thread cancels
// the scan in the backend as after any failure. The backend is never cancelled under a
// read running on another thread: backends that read a pipe from their own reader thread
// tear it down in sane_cancel and again when the interrupted read returns, both at once,
// closing file descriptors twice (another scan's pipe read as this one's picture, a crash
// later). A real-time signal nothing else in the program uses.
int readInterruptSignal() {
    static const int signal = [] {
        const int number = SIGRTMIN + 4;
        struct sigaction action {};
        action.sa_handler = +[](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(number, &action, nullptr);
        return number;
    }();
    return signal;
}

}  // namespace

struct Scanner::Impl {
    SANE_Handle handle = nullptr;
    std::string name;
    int stallLimitMs = 90000;
    std::function<void(int)> progress;
    std::shared_ptr<ScanJob> job;  // set while a scan runs
    bool closePending = false;     // close() came while the scan ran: closed when it ends
    mutable std::mutex jobMutex;
    // While a scan runs, on the scan's own thread: what learns of a cancel (cancel() may come
    // from any thread) and what it does then.
    QObject* cancelNotice = nullptr;
    std::function<void()> onCancel;

    void requireOpen() const {
        if (!handle) throw imagingError(err::ScannerNotOpen);
    }

    void setValue(const std::string& optName, const std::string& value) {
        requireOpen();
        const SANE_Option_Descriptor* d = nullptr;
        const int index = findOption(handle, optName, &d);
        if (index < 0) throw imagingError(err::ScanSettingRefused, optName + " is not offered");
        if (!usable(d)) throw imagingError(err::ScanSettingRefused, optName + " cannot be set now");
        SANE_Status s = SANE_STATUS_INVAL;
        SANE_Int info = 0;
        switch (d->type) {
            case SANE_TYPE_BOOL: {
                const std::string v = fu::sys::lowerAscii(value);
                SANE_Bool b = (v == "yes" || v == "true" || v == "1" || v == "on") ? SANE_TRUE : SANE_FALSE;
                s = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &b, &info);
                break;
            }
            case SANE_TYPE_INT: {
                const auto number = fu::sys::readWholeNumber(value, fu::sys::kLongMin, fu::sys::kLongMax);
                if (!number) throw imagingError(err::ScanSettingRefused, optName + " = " + value);
                std::vector<SANE_Word> words(std::max<size_t>(1, d->size / sizeof(SANE_Word)),
                                             static_cast<SANE_Word>(*number));
                s = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, words.data(), &info);
                break;
            }
            case SANE_TYPE_FIXED: {
                // A fixed-point word holds 16 bits of whole number.
                const auto number = fu::sys::readNumber(value);
                if (!number || *number <= -32768.0 || *number >= 32768.0)
                    throw imagingError(err::ScanSettingRefused, optName + " = " + value);
                std::vector<SANE_Word> words(std::max<size_t>(1, d->size / sizeof(SANE_Word)), SANE_FIX(*number));
                s = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, words.data(), &info);
                break;
            }
            case SANE_TYPE_STRING: {
                // The device's own spelling of a listed value, whatever the case given.
                std::string chosen = value;
                for (const std::string& offered : stringList(d))
                    if (fu::sys::equalsIgnoringAsciiCase(offered, value)) chosen = offered;
                std::vector<char> text(std::max<size_t>(static_cast<size_t>(d->size), chosen.size() + 1), '\0');
                std::memcpy(text.data(), chosen.data(), chosen.size());
                s = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, text.data(), &info);
                break;
            }
            case SANE_TYPE_BUTTON:
                s = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, nullptr, &info);
                break;
            default:
                break;
        }
        if (s != SANE_STATUS_GOOD)
            throw imagingError(err::ScanSettingRefused, optName + " = " + value + " (" + statusText(s) + ")");
    }

    std::string value(const std::string& optName) const {
        requireOpen();
        const SANE_Option_Descriptor* d = nullptr;
        const int index = findOption(handle, optName, &d);
        if (index < 0 || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0) return "";
        std::vector<unsigned char> buffer(static_cast<size_t>(d->size) + 1, 0);
        if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
            return "";
        SANE_Word w = 0;
        std::memcpy(&w, buffer.data(), std::min<size_t>(sizeof w, buffer.size()));
        switch (d->type) {
            case SANE_TYPE_BOOL:
                return w ? "yes" : "no";
            case SANE_TYPE_INT:
                return std::to_string(w);
            case SANE_TYPE_FIXED: {
                const double v = SANE_UNFIX(w);
                const long whole = static_cast<long>(v);
                return v == static_cast<double>(whole) ? std::to_string(whole) : std::to_string(v);
            }
            case SANE_TYPE_STRING:
                return reinterpret_cast<const char*>(buffer.data());
            default:
                return "";
        }
    }
};

Scanner::Scanner() : d_(std::make_unique<Impl>()) {}

Scanner::~Scanner() { close(); }

std::vector<ScannerDevice> Scanner::devices() {
    SaneUse sane;
    std::vector<ScannerDevice> list;
    const SANE_Device** found = nullptr;
    if (sane_get_devices(&found, SANE_FALSE) != SANE_STATUS_GOOD || !found) return list;
    for (const SANE_Device** d = found; *d; ++d) {
        const SANE_Device* dev = *d;
        list.push_back({dev->name ? dev->name : "", dev->vendor ? dev->vendor : "", dev->model ? dev->model : "",
                        dev->type ? dev->type : ""});
    }
    return list;
}

bool Scanner::scannerAvailable() { return !devices().empty(); }

std::string Scanner::defaultDeviceName() {
    const auto list = devices();
    if (list.empty()) return "";
    if (const char* preferred = std::getenv("SANE_DEFAULT_DEVICE"))
        for (const auto& dev : list)
            if (dev.name == preferred) return dev.name;
    return list.front().name;
}

void Scanner::open(const std::string& deviceName) {
    close();
    const std::string name = deviceName.empty() ? defaultDeviceName() : deviceName;
    if (name.empty()) throw imagingError(err::NoScanner);
    acquireSane();
    SANE_Handle h = nullptr;
    const SANE_Status s = sane_open(name.c_str(), &h);
    if (s != SANE_STATUS_GOOD || !h) {
        releaseSane();
        if (s == SANE_STATUS_DEVICE_BUSY) throw imagingError(err::ScannerBusy, name);
        if (s == SANE_STATUS_INVAL) throw imagingError(err::NoScanner, name);
        throw imagingError(err::ScannerOpenFailed, name + " (" + statusText(s) + ")");
    }
    d_->handle = h;
    d_->name = name;
}

bool Scanner::isOpen() const { return d_->handle != nullptr; }

const std::string& Scanner::deviceName() const { return d_->name; }

void Scanner::close() {
    if (!d_->handle) return;
    if (isScanning()) {
        // The scan's thread still uses the handle: stop it, and close when it is done.
        d_->closePending = true;
        cancel();
        return;
    }
    sane_close(d_->handle);
    d_->handle = nullptr;
    d_->name.clear();
    releaseSane();
}

ScannerCapabilities Scanner::capabilities() const {
    d_->requireOpen();
    ScannerCapabilities caps;
    const SANE_Option_Descriptor* d = nullptr;
    if (findOption(d_->handle, SANE_NAME_SCAN_SOURCE, &d) >= 0 && usable(d)) caps.sources = stringList(d);
    if (findOption(d_->handle, SANE_NAME_SCAN_MODE, &d) >= 0 && usable(d)) caps.modes = stringList(d);
    if (findOption(d_->handle, SANE_NAME_SCAN_RESOLUTION, &d) >= 0 && usable(d)) caps.resolutions = resolutionList(d);
    caps.current = settings();
    return caps;
}

ScanSettings Scanner::settings() const {
    d_->requireOpen();
    ScanSettings s;
    s.source = d_->value(SANE_NAME_SCAN_SOURCE);
    s.mode = d_->value(SANE_NAME_SCAN_MODE);
    const std::string dpi = d_->value(SANE_NAME_SCAN_RESOLUTION);
    s.resolution = static_cast<int>(fu::sys::readNumber(dpi).value_or(0) + 0.5);
    return s;
}

void Scanner::apply(const ScanSettings& settings) {
    d_->requireOpen();
    // Mode first: on many scanners it changes which resolutions are offered.
    if (!settings.mode.empty()) d_->setValue(SANE_NAME_SCAN_MODE, settings.mode);
    if (!settings.source.empty()) d_->setValue(SANE_NAME_SCAN_SOURCE, settings.source);
    if (settings.resolution > 0) d_->setValue(SANE_NAME_SCAN_RESOLUTION, std::to_string(settings.resolution));
}

void Scanner::setOption(const std::string& name, const std::string& value) { d_->setValue(name, value); }

std::string Scanner::option(const std::string& name) const { return d_->value(name); }

QImage Scanner::scan() {
    d_->requireOpen();
    if (isScanning()) throw imagingError(err::ScannerBusy);
    auto job = std::make_shared<ScanJob>();
    job->handle = d_->handle;
    readInterruptSignal();

    // The scan runs beside the event loop, and what it does comes here as events: its data
    // (progress, and the stall limit started again), its end. A scanner that sends nothing
    // within the stall limit has the scan's read interrupted; after a cancel the scan's
    // thread ends the scan itself once its read returns, and a scanner that sends nothing
    // more by then gets the short limit. The interrupting signal is sent again every tenth
    // of a second until the scan has ended (one that lands just before the thread enters
    // its read is no loss: nothing tells when it has); a backend that retries its read even
    // so is cancelled under that read after 5 s, the last resort, and one that ignores even
    // that is given up after 10 s and left behind on its thread.
    std::unique_ptr<QEventLoop> loop;
    if (QCoreApplication::instance()) loop = std::make_unique<QEventLoop>();
    QTimer stall, resend, lastResort, giveUp;
    for (QTimer* t : {&stall, &lastResort, &giveUp}) t->setSingleShot(true);
    bool finished = false;
    bool cancelNoticed = false;
    bool interrupted = false;
    bool timedOut = false;
    bool abandoned = false;
    long long lastBytes = 0;
    int lastPercent = -2;
    fu::sys::BesideId work = 0;
    auto startStall = [&] {
        stall.start(cancelNoticed ? std::min<long long>(d_->stallLimitMs, kCancelledScanStallMs) : d_->stallLimitMs);
    };
    auto onData = [&](long long bytes, long long expected) {
        if (bytes != lastBytes && !interrupted && loop) startStall();
        lastBytes = bytes;
        if (d_->progress) {
            const int percent = expected > 0 ? static_cast<int>(std::min(100LL, bytes * 100 / expected)) : -1;
            if (percent != lastPercent) d_->progress(lastPercent = percent);
        }
    };
    QObject::connect(&stall, &QTimer::timeout, [&] {
        interrupted = true;
        timedOut = !cancelNoticed;
        job->cancelRequested = true;
        job->interruptRead(readInterruptSignal());
        resend.start(100);
        lastResort.start(5000);
        giveUp.start(10000);
    });
    QObject::connect(&resend, &QTimer::timeout, [&] { job->interruptRead(readInterruptSignal()); });
    QObject::connect(&lastResort, &QTimer::timeout, [&] { sane_cancel(job->handle); });
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        abandoned = true;
        fu::sys::abandonBeside(work);
        if (loop) loop->quit();
    });
    auto cancelNotice = std::make_unique<QObject>();
    {
        std::lock_guard lock(d_->jobMutex);
        d_->job = job;
        d_->cancelNotice = cancelNotice.get();
        d_->onCancel = [&] {
            if (cancelNoticed || interrupted) return;
            cancelNoticed = true;
            startStall();
        };
    }
    if (loop) startStall();
    work = fu::sys::runBeside<bool>(
        loop.get(), "",
        [job, tellData = loop != nullptr,
         direct = std::function<void(long long, long long)>(onData)](fu::sys::BesideTask& task) {
            job->run(task, [&task, tellData, &direct](long long bytes, long long expected) {
                if (tellData)
                    task.tell([bytes, expected, direct] { direct(bytes, expected); });
                else
                    direct(bytes, expected);
            });
            return true;
        },
        [&](bool) {
            finished = true;
            if (loop) loop->quit();
        });
    if (loop && !finished) loop->exec();
    for (QTimer* t : {&stall, &resend, &lastResort, &giveUp}) t->stop();
    {
        std::lock_guard lock(d_->jobMutex);
        d_->job.reset();
        d_->cancelNotice = nullptr;
        d_->onCancel = nullptr;
    }
    const bool closeNow = d_->closePending;
    d_->closePending = false;
    if (abandoned || !finished) {
        fu::sys::abandonBeside(work);
        {
            std::lock_guard lock(g_saneMutex);
            g_saneAbandoned = true;
        }
        // The handle belongs to the hanging thread now; closing it could hang us too.
        d_->handle = nullptr;
        d_->name.clear();
        releaseSane();
        throw imagingError(err::ScannerNotResponding);
    }
    if (closeNow) close();
    // A cancelled scan is reported as such whatever the backend's interrupted read said.
    if (job->userCancelled) throw imagingError(err::ScanCancelled);
    if (timedOut) throw imagingError(err::ScannerNotResponding);
    if (job->status != SANE_STATUS_GOOD) throw scanStatusError(job->status);
    if (d_->progress && lastPercent != 100) d_->progress(100);
    QImage image = assemble(job->frames);
    const std::string dpi = d_->value(SANE_NAME_SCAN_RESOLUTION);
    if (!dpi.empty()) {
        const int dotsPerMeter = static_cast<int>(fu::sys::readNumber(dpi).value_or(0) / 0.0254 + 0.5);
        if (dotsPerMeter > 0) {
            image.setDotsPerMeterX(dotsPerMeter);
            image.setDotsPerMeterY(dotsPerMeter);
        }
    }
    return image;
}

void Scanner::cancel() {
    std::lock_guard lock(d_->jobMutex);
    if (!d_->job || d_->job->done) return;
    // The scan thread ends the scan before its next read and cancels it in the backend
    // itself. SANE allows sane_cancel while another thread is inside sane_read, but some
    // backends tear the transfer down under that read, which then fails as if the scanner
    // had (see readInterruptSignal).
    d_->job->userCancelled = true;
    d_->job->cancelRequested = true;
    // The scan's wait learns it on its own thread, as an event: the short stall limit.
    if (d_->cancelNotice)
        QMetaObject::invokeMethod(
            d_->cancelNotice,
            [d = d_.get()] {
                if (d->onCancel) d->onCancel();
            },
            Qt::QueuedConnection);
}

bool Scanner::isScanning() const {
    std::lock_guard lock(d_->jobMutex);
    return d_->job != nullptr;
}

void Scanner::setStallLimitMs(int ms) { d_->stallLimitMs = std::max(1, ms); }

void Scanner::setProgressHandler(std::function<void(int)> handler) { d_->progress = std::move(handler); }

}  // namespace fu::imaging

// SANE's thread helper, under every backend that reads its device on a thread of its own
// (the test backend among them), switches that reader thread to asynchronous cancellation
// and cancels it when the scan ends, inside the very sane_read that received the last
// bytes, and then waits for it. The reader may then still be freeing its buffer or
// leaving: killed there, it dies holding the allocator's or the dynamic loader's lock, so
// that its own exit, and with it the wait in sane_read, never ends (the scan stalls until
// the stall limit), or a later sane_exit hangs the program. Nothing in this program
// cancels a thread asynchronously, so such a request is served as deferred cancellation:
// the reader still ends at its next cancellation point (its pipe write, a sleep), where
// it holds no lock, or ends of itself. Defined in the program, this overrides the C library's
// function for every library the program loads.
extern "C" int pthread_setcanceltype(int type, int* oldType) {
    using Function = int (*)(int, int*);
    static const Function cLibrary = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    if (!cLibrary) return EINVAL;
    return cLibrary(type == PTHREAD_CANCEL_ASYNCHRONOUS ? PTHREAD_CANCEL_DEFERRED : type, oldType);
}
