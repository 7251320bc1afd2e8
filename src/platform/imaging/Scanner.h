#pragma once

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fu::imaging {

// A scanner SANE can reach, as its device list gives it.
struct ScannerDevice {
    std::string name;  // what open() takes, e.g. "test:0"
    std::string vendor;
    std::string model;
    std::string type;
};

// The set-up of one scan. Empty texts and a zero resolution keep the device's own value.
struct ScanSettings {
    std::string source;  // SANE option "source", e.g. "Flatbed"
    std::string mode;    // SANE option "mode", e.g. "Color", "Gray", "Lineart"
    int resolution = 0;  // SANE option "resolution", dots per inch
    bool operator==(const ScanSettings&) const = default;
};

// What the open device offers for the set-up dialog, and its present values.
struct ScannerCapabilities {
    std::vector<std::string> sources;  // empty: the device has no choice of source
    std::vector<std::string> modes;
    std::vector<int> resolutions;  // ascending
    ScanSettings current;
};

// The scanner service over SANE: lists the scanners, opens one, applies the set-up and
// scans one page into an image. Failures are thrown as fu::sys::RuntimeError with the
// numbers of ImagingError.h; after any failure the object stays usable (closed or open
// as it was) and nothing waits without end: a scanner that sends no data for longer
// than the stall limit is cancelled and reported (9405).
//
// SANE reads its configuration once per process, from SANE_CONFIG_DIR when that is
// set, else from the system's folder.
class Scanner {
public:
    Scanner();
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // The scanners SANE finds now; empty when there are none or SANE fails.
    static std::vector<ScannerDevice> devices();
    // True when at least one scanner is there.
    static bool scannerAvailable();
    // SANE_DEFAULT_DEVICE when that scanner is listed, else the first listed; "" when none.
    static std::string defaultDeviceName();

    // Opens the named scanner ("" = the default one); an open scanner is closed first.
    // Throws 9400 (none, or no such scanner), 9403 (busy), 9401 (any other failure).
    void open(const std::string& deviceName = "");
    bool isOpen() const;
    // The open scanner's name; "" when closed.
    const std::string& deviceName() const;
    // Closes the scanner; during a scan (from an event handled meanwhile) it cancels the
    // scan and closes when the scan has ended.
    void close();

    // Throws 9402 when no scanner is open.
    ScannerCapabilities capabilities() const;
    ScanSettings settings() const;
    // Applies the non-empty parts of the set-up; 9410 when the scanner refuses one.
    void apply(const ScanSettings& settings);
    // Any option by its SANE name ("test-picture", "depth", "tl-x"...), value as text:
    // "yes"/"no" for switches, numbers in decimal. 9410 when refused or unknown.
    void setOption(const std::string& name, const std::string& value);
    std::string option(const std::string& name) const;

    // Scans one page. Keeps the caller's event loop turning meanwhile (so a Cancel
    // button can call cancel()). Throws 9402, 9403, 9404 (cancelled), 9405 (no data
    // within the stall limit), 9406..9409 (the scanner's failures), 9411.
    QImage scan();
    // Cancels a running scan; safe to call from any thread and when nothing runs. The scan
    // ends once the scanner's read in progress returns; one that sends nothing more within
    // 2 s is interrupted.
    void cancel();
    bool isScanning() const;

    // How long the scanner may send nothing before the scan is given up (default 90 s:
    // a lamp warming up takes a while).
    void setStallLimitMs(int ms);
    // Called on the caller's thread while scanning: percent done, -1 when unknown.
    void setProgressHandler(std::function<void(int percent)> handler);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace fu::imaging
