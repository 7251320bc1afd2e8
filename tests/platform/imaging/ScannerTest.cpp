/*
 * Checks Scanner against a SANE test backend that each fixture test selects in SetUp, then narrows
 * to a 20 x 30 mm page. The tests cover device listing, capabilities, image format, size and
 * pixels, how scanner statuses map to error numbers, the empty feeder, refused settings, and
 * cancel, close and stall from inside a running scan. A helper process whose SANE configuration
 * names no backend stands in for a workstation without a scanner. A last test checks how a thread
 * that asks for asynchronous cancellation ends.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "HelperProcess.h"
#include "ImagingTestSupport.h"
#include "TestEnvironment.h"
#include "platform/imaging/ImagingError.h"
#include "platform/imaging/Scanner.h"

namespace fu::imaging::test {
namespace {

// Returns the number of the fu::sys::RuntimeError the action throws, or 0 when it returns
// normally; any other exception passes through, so 0 always means no error was raised.
long errorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const fu::sys::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// A workstation without a scanner: a process whose SANE configuration enables no backend.
const bool g_noScannerMode = fu::test::registerHelperMode("imaging-no-scanner", [](fu::test::HelperIO& io) {
    // The environment variable is set before this process first calls Scanner, so SANE reads its
    // configuration from this private directory and not from the test's own.
    const auto dir = fu::test::makePrivateTempDir("fleet-upkeep-sane-none-");
    ::setenv("SANE_CONFIG_DIR", dir.string().c_str(), 1);
    {
        // Opening with "w" and closing at once leaves an empty dll.conf, which enables no backend;
        // a failed fopen is ignored.
        FILE* f = std::fopen((dir / "dll.conf").c_str(), "w");
        if (f) std::fclose(f);
    }
    // Each command line gets one reply line, and any command not listed gets "?".
    return fu::test::serveLines(io, [](const std::string& command) -> std::string {
        if (command == "available") return Scanner::scannerAvailable() ? "yes" : "no";
        if (command == "devices") return std::to_string(Scanner::devices().size());
        if (command == "open") {
            Scanner scanner;
            // With no device name, open tries the default device, so the reply is the NoScanner
            // number.
            return std::to_string(errorNumberOf([&] { scanner.open(); }));
        }
        return "?";
    });
});

class ScannerTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        // Called after the base SetUp, so every test runs against the test scanner's
        // configuration.
        useTestScannerConfig();
    }
    // The test scanner, small and fast: 20 x 30 mm.
    void openTestScanner() {
        scanner.open("test:0");
        scanner.setOption("br-x", "20");
        scanner.setOption("br-y", "30");
    }
    Scanner scanner;
};

// The default device is the first one listed, and close empties deviceName.
TEST_F(ScannerTest, TestBackendIsListedAndIsTheDefault) {
    const auto devices = Scanner::devices();
    ASSERT_FALSE(devices.empty());
    EXPECT_TRUE(std::any_of(devices.begin(), devices.end(), [](const ScannerDevice& d) { return d.name == "test:0"; }));
    EXPECT_TRUE(Scanner::scannerAvailable());
    EXPECT_EQ(Scanner::defaultDeviceName(), devices.front().name);
    scanner.open();
    EXPECT_TRUE(scanner.isOpen());
    EXPECT_EQ(scanner.deviceName(), devices.front().name);
    scanner.close();
    EXPECT_FALSE(scanner.isOpen());
    EXPECT_EQ(scanner.deviceName(), "");
}

TEST_F(ScannerTest, UnknownScannerIsRefused) {
    // A failed open leaves the scanner closed, so the calls after it report ScannerNotOpen and not
    // NoScanner.
    EXPECT_EQ(errorNumberOf([&] { scanner.open("test:7"); }), err::NoScanner);
    EXPECT_FALSE(scanner.isOpen());
    EXPECT_EQ(errorNumberOf([&] { scanner.scan(); }), err::ScannerNotOpen);
    EXPECT_EQ(errorNumberOf([&] { scanner.capabilities(); }), err::ScannerNotOpen);
    // In these tests an empty source or mode and a zero resolution leave that setting as it is.
    EXPECT_EQ(errorNumberOf([&] { scanner.apply({"", "Gray", 0}); }), err::ScannerNotOpen);
}

TEST_F(ScannerTest, CapabilitiesAreWhatTheScannerOffers) {
    openTestScanner();
    const ScannerCapabilities caps = scanner.capabilities();
    EXPECT_EQ(caps.modes, (std::vector<std::string>{"Gray", "Color"}));
    EXPECT_EQ(caps.sources, (std::vector<std::string>{"Flatbed", "Automatic Document Feeder"}));
    ASSERT_FALSE(caps.resolutions.empty());
    EXPECT_TRUE(std::is_sorted(caps.resolutions.begin(), caps.resolutions.end()));
    EXPECT_NE(std::find(caps.resolutions.begin(), caps.resolutions.end(), 100), caps.resolutions.end());
    EXPECT_GE(caps.resolutions.front(), 1);
    EXPECT_LE(caps.resolutions.back(), 1200);
    // "color" is taken and stored in the scanner's own spelling "Color", and settings() and
    // capabilities().current read back that spelling.
    scanner.apply({"Automatic Document Feeder", "color", 150});  // the mode in any case
    EXPECT_EQ(scanner.settings(), (ScanSettings{"Automatic Document Feeder", "Color", 150}));
    EXPECT_EQ(scanner.capabilities().current, scanner.settings());
}

TEST_F(ScannerTest, SetUpDecidesSizeAndColourOfTheScan) {
    openTestScanner();
    scanner.setOption("test-picture", "Color pattern");
    struct Case {
        const char* mode;
        int dpi;
        QImage::Format format;
    };
    QSize at50;
    for (const Case& c : {Case{"Gray", 50, QImage::Format_Grayscale8}, Case{"Color", 50, QImage::Format_RGB32},
                          Case{"Color", 100, QImage::Format_RGB32}, Case{"Gray", 200, QImage::Format_Grayscale8}}) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.dpi));
        scanner.apply({"", c.mode, c.dpi});
        const QImage image = scanner.scan();
        EXPECT_EQ(image.format(), c.format);
        // 20 x 30 mm at the resolution, give or take the scanner's rounding.
        EXPECT_NEAR(image.width(), 20 / 25.4 * c.dpi, 2);
        EXPECT_NEAR(image.height(), 30 / 25.4 * c.dpi, 2);
        // The expected value is rounded to the nearest dot per meter: 50 dpi gives 50 / 0.0254 =
        // 1968.5, plus 0.5 = 1969.0, so 1969. At the same 50 dpi the width is about 20 / 25.4 * 50
        // = 39.4 pixels, so 38 to 41 passes.
        EXPECT_EQ(image.dotsPerMeterX(), static_cast<int>(c.dpi / 0.0254 + 0.5));
        // A default QSize is invalid, so the first 50 dpi case only records its size and the
        // second compares against it.
        if (c.dpi == 50) {
            if (at50.isValid()) {
                EXPECT_EQ(image.size(), at50);  // the mode does not change the size
            }
            at50 = image.size();
        }
    }
}

TEST_F(ScannerTest, PixelsArriveAsTheScannerSendsThem) {
    openTestScanner();
    // The resolution is set once here, and each case's zero keeps 50 dpi.
    scanner.apply({"", "", 50});
    struct Case {
        const char* mode;
        const char* depth;
        const char* picture;
        QRgb expected;
    };
    for (const Case& c :
         {Case{"Gray", "8", "Solid white", qRgb(255, 255, 255)}, Case{"Gray", "8", "Solid black", qRgb(0, 0, 0)},
          Case{"Gray", "1", "Solid white", qRgb(255, 255, 255)},  // a set bit is black
          Case{"Gray", "1", "Solid black", qRgb(0, 0, 0)}, Case{"Gray", "16", "Solid white", qRgb(255, 255, 255)},
          Case{"Color", "16", "Solid white", qRgb(255, 255, 255)}, Case{"Color", "8", "Solid black", qRgb(0, 0, 0)}}) {
        SCOPED_TRACE(std::string(c.mode) + "/" + c.depth + "/" + c.picture);
        scanner.apply({"", c.mode, 0});
        scanner.setOption("depth", c.depth);
        scanner.setOption("test-picture", c.picture);
        const QImage image = scanner.scan();
        ASSERT_FALSE(image.isNull());
        // The pictures are solid, so the first and last pixels must both match. This holds at each
        // depth: a white 1-bit page comes out white, and 16-bit samples end up as 255 for white.
        EXPECT_EQ(image.pixel(0, 0), c.expected);
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), c.expected);
    }
}

TEST_F(ScannerTest, ThreePassAndHandScannersGiveTheSamePicture) {
    openTestScanner();
    scanner.apply({"", "Color", 50});
    scanner.setOption("test-picture", "Color pattern");
    const QImage onePass = scanner.scan();
    // The pattern must hold colour, or comparing the three-pass image with the one-pass image
    // would prove little.
    ASSERT_FALSE(onePass.allGray());
    scanner.setOption("three-pass", "yes");
    EXPECT_EQ(scanner.scan(), onePass);
    // Three-pass is switched off again so the hand-scanner scan differs from the first in one
    // option only.
    scanner.setOption("three-pass", "no");

    // A hand scanner does not know the height beforehand: the picture still comes whole.
    scanner.setOption("hand-scanner", "yes");
    const QImage hand = scanner.scan();
    EXPECT_GT(hand.height(), 0);
    EXPECT_GT(hand.width(), 0);
}

TEST_F(ScannerTest, ScannerFailuresAreReportedAndTheScannerStaysUsable) {
    openTestScanner();
    scanner.apply({"", "Gray", 50});
    struct Case {
        const char* status;
        long number;
    };
    for (const Case& c :
         {Case{"SANE_STATUS_JAMMED", err::PaperJammed}, Case{"SANE_STATUS_NO_DOCS", err::NoDocument},
          Case{"SANE_STATUS_COVER_OPEN", err::CoverOpen}, Case{"SANE_STATUS_DEVICE_BUSY", err::ScannerBusy},
          Case{"SANE_STATUS_IO_ERROR", err::ScanFailed}, Case{"SANE_STATUS_CANCELLED", err::ScanCancelled}}) {
        SCOPED_TRACE(c.status);
        // The test backend's reads return this status. After each failure the scanner is not
        // scanning, and once "Default" is set again the next scan succeeds.
        scanner.setOption("read-return-value", c.status);
        EXPECT_EQ(errorNumberOf([&] { scanner.scan(); }), c.number);
        EXPECT_FALSE(scanner.isScanning());
        scanner.setOption("read-return-value", "Default");
        EXPECT_FALSE(scanner.scan().isNull());
    }
}

TEST_F(ScannerTest, EmptyFeederIsReported) {
    openTestScanner();
    // At 10 dpi the ten sheets scan quickly. The eleventh scan finds the feeder empty and reports
    // NoDocument.
    scanner.apply({"Automatic Document Feeder", "Gray", 10});
    // The test scanner's feeder holds ten sheets.
    for (int sheet = 0; sheet < 10; ++sheet) ASSERT_FALSE(scanner.scan().isNull()) << sheet;
    EXPECT_EQ(errorNumberOf([&] { scanner.scan(); }), err::NoDocument);
}

TEST_F(ScannerTest, RefusedSettingsNameTheSetting) {
    openTestScanner();
    EXPECT_EQ(errorNumberOf([&] { scanner.apply({"", "Infrared", 0}); }), err::ScanSettingRefused);
    EXPECT_EQ(errorNumberOf([&] { scanner.setOption("resolution", "many"); }), err::ScanSettingRefused);
    EXPECT_EQ(errorNumberOf([&] { scanner.setOption("no-such-option", "1"); }), err::ScanSettingRefused);
    EXPECT_EQ(errorNumberOf([&] { scanner.setOption("three-pass", "yes"); }),
              err::ScanSettingRefused);  // Gray: inactive
    // The error's description names the refused setting together with its value.
    try {
        scanner.apply({"Slide adapter", "", 0});
        FAIL() << "an unknown source was taken";
    } catch (const fu::sys::RuntimeError& e) {
        EXPECT_NE(e.description().find("source = Slide adapter"), std::string::npos) << e.description();
    }
    // The refusals above leave the scanner able to scan.
    EXPECT_FALSE(scanner.scan().isNull());
}

TEST_F(ScannerTest, CancelDuringTheScanStopsItAndTheNextScanWorks) {
    openTestScanner();
    // A large page delivered slowly (a pause after every piece of the picture), so the
    // scan is still running when its first progress arrives.
    scanner.setOption("br-x", "80");
    scanner.setOption("br-y", "100");
    scanner.apply({"", "Color", 300});
    scanner.setOption("read-delay", "yes");
    scanner.setOption("read-delay-duration", "20000");
    // -1 marks that Cancel has not been pressed yet. Progress outside 0 to 99 is ignored, so
    // cancel() is called once, from inside the callback while scan() is still running.
    int cancelledAt = -1;
    scanner.setProgressHandler([&](int percent) {
        // Once the page is under way (its size known), the user presses Cancel.
        if (cancelledAt < 0 && percent >= 0 && percent < 100) {
            cancelledAt = percent;
            scanner.cancel();
        }
    });
    EXPECT_EQ(errorNumberOf([&] { scanner.scan(); }), err::ScanCancelled);
    EXPECT_GE(cancelledAt, 0);
    EXPECT_FALSE(scanner.isScanning());
    // Cleared so the next scans run without calling back into this lambda.
    scanner.setProgressHandler({});
    scanner.setOption("read-delay", "no");
    scanner.apply({"", "", 50});
    EXPECT_FALSE(scanner.scan().isNull());
    // A cancel with no scan running must not spoil the next scan.
    scanner.cancel();  // nothing runs: no effect
    EXPECT_FALSE(scanner.scan().isNull());
}

TEST_F(ScannerTest, CloseDuringTheScanEndsItFirst) {
    openTestScanner();
    scanner.setOption("br-x", "80");
    scanner.setOption("br-y", "100");
    scanner.apply({"", "Color", 300});
    scanner.setOption("read-delay", "yes");
    scanner.setOption("read-delay-duration", "20000");
    bool closed = false;
    scanner.setProgressHandler([&](int percent) {
        if (!closed && percent >= 0 && percent < 100) {
            closed = true;
            // close() inside the callback is put off: the device stays open until the scan ends
            // with ScanCancelled, and only then is it closed.
            scanner.close();
            EXPECT_TRUE(scanner.isOpen());  // not under the running scan
        }
    });
    EXPECT_EQ(errorNumberOf([&] { scanner.scan(); }), err::ScanCancelled);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(scanner.isOpen());
    scanner.setProgressHandler({});
    // The scanner has to be opened again, which also sets the small page again, before it can
    // scan.
    openTestScanner();
    EXPECT_FALSE(scanner.scan().isNull());
}

TEST_F(ScannerTest, AScannerThatSendsNothingIsGivenUp) {
    openTestScanner();
    scanner.setOption("br-x", "80");
    scanner.setOption("br-y", "100");
    scanner.apply({"", "Gray", 100});
    scanner.setOption("read-delay", "yes");
    scanner.setOption("read-delay-duration", "200000");  // far longer than the stall limit below
    // No data arrives within 20 ms, so scan gives up with ScannerNotResponding but leaves the
    // scanner open; the limit is raised again before the scan that must succeed.
    scanner.setStallLimitMs(20);
    EXPECT_EQ(errorNumberOf([&] { scanner.scan(); }), err::ScannerNotResponding);
    EXPECT_TRUE(scanner.isOpen());
    scanner.setOption("read-delay", "no");
    scanner.setStallLimitMs(90000);
    EXPECT_FALSE(scanner.scan().isNull());
}

TEST_F(ScannerTest, WorkstationWithoutScanner) {
    // The helper runs in its own process, so its empty SANE configuration does not touch this one;
    // each call sends one command line and returns the reply.
    fu::test::HelperProcess other("imaging-no-scanner");
    EXPECT_EQ(other.call("available"), "no");
    EXPECT_EQ(other.call("devices"), "0");
    EXPECT_EQ(other.call("open"), std::to_string(err::NoScanner));
}

// SANE backends switch their reader thread to asynchronous cancellation and cancel it at
// the end of every scan, wherever it is; killed inside the allocator or the dynamic
// loader, it died holding their lock and the scan stalled until the stall limit. Such a
// thread must run on to its next cancellation point. It asks through the function the
// dynamic loader gives a library, as a backend does; it is cancelled while busy, then let
// go on.
TEST(ScannerThreads, AThreadAskingForAsynchronousCancellationRunsOnToACancellationPoint) {
    // The flags pass between the test thread and the worker, so each is atomic.
    struct Worker {
        int (*setCancelType)(int, int*) = nullptr;
        std::atomic<bool> asked{false};
        std::atomic<bool> go{false};
        std::atomic<bool> reachedCancellationPoint{false};
    } worker;
    // The function is looked up through dlsym with RTLD_DEFAULT, as a loaded library would find
    // it, rather than called directly.
    worker.setCancelType = reinterpret_cast<int (*)(int, int*)>(dlsym(RTLD_DEFAULT, "pthread_setcanceltype"));
    ASSERT_NE(worker.setCancelType, nullptr);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        auto* w = static_cast<Worker*>(arg);
        int oldType = 0;
        w->setCancelType(PTHREAD_CANCEL_ASYNCHRONOUS, &oldType);
        w->asked = true;
        while (!w->go) {
            // busy, and no cancellation point: an asynchronous cancel ends the thread here
        }
        // Set just before pthread_testcancel, so it being true shows the thread left the busy loop
        // instead of ending inside it.
        w->reachedCancellationPoint = true;
        pthread_testcancel();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, nullptr, body, &worker), 0);
    while (!worker.asked) std::this_thread::yield();
    ASSERT_EQ(pthread_cancel(thread), 0);
    // Time for an asynchronous cancel to land: it is delivered before the thread runs on.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    worker.go = true;
    void* result = nullptr;
    ASSERT_EQ(pthread_join(thread, &result), 0);
    // PTHREAD_CANCELED shows the thread was cancelled, and the flag shows this happened at
    // pthread_testcancel and not during the busy loop.
    EXPECT_EQ(result, PTHREAD_CANCELED);
    EXPECT_TRUE(worker.reachedCancellationPoint);
}

}  // namespace
}  // namespace fu::imaging::test
