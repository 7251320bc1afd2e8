// fu-release-builder: writes the delivered databases with their schema and
// demonstration data.
//
//   fu-release-builder <folder> [yyyy-mm-dd]          the five files into <folder>
//   fu-release-builder --media <root> [yyyy-mm-dd]    the release-medium tree below <root>
//
// The reference date, from which every demonstration date follows, is today when
// not given. An existing file is never overwritten: the run then fails and writes
// nothing.
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "builder/DeliveredFiles.h"
#include "platform/system/Clock.h"
#include "platform/system/DateTime.h"
#include "platform/system/Heap.h"

namespace {

int usage() {
    std::cerr << "usage: fu-release-builder [--media] <folder> [yyyy-mm-dd]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fu::sys::keepFreedHeap();
    std::vector<std::string> args(argv + 1, argv + argc);
    bool media = false;
    if (!args.empty() && args.front() == "--media") {
        media = true;
        args.erase(args.begin());
    }
    if (args.empty() || args.size() > 2 || args.front().empty()) return usage();

    fu::sys::DateTime reference = fu::sys::clock().now().date();
    if (args.size() == 2) {
        const std::optional<fu::sys::DateTime> given = fu::sys::DateTime::fromIso(args[1]);
        if (!given || args[1].size() != 10) {
            std::cerr << "fu-release-builder: not a date (yyyy-mm-dd): " << args[1] << "\n";
            return 2;
        }
        reference = *given;
    }

    try {
        const std::vector<std::string> written = media ? fu::release::writeReleaseMedium(args[0], reference)
                                                       : fu::release::writeDeliveredDatabases(args[0], reference);
        for (const std::string& path : written) std::cout << path << "\n";
    } catch (const std::exception& e) {
        std::cerr << "fu-release-builder: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
