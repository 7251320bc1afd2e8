#pragma once

#include <string>

#include "platform/system/RuntimeError.h"

namespace fu::imaging {

// Error numbers raised by the imaging layer, as fu::sys::RuntimeError(number, description).
// Picture files and property values use the numbers the program's windows already
// report for those faults; the scanner has a range of its own.
namespace err {
inline constexpr long InvalidPropertyValue = 380;  // a setting the control does not offer
inline constexpr long FileNotFound = 53;           // a picture file that does not exist
inline constexpr long FileAccess = 75;             // a picture file that cannot be read or written
inline constexpr long InvalidPicture = 481;        // bytes or a file that are no readable picture

inline constexpr long NoScanner = 9400;             // no scanner attached, or the named one is absent
inline constexpr long ScannerOpenFailed = 9401;     // the scanner is there but cannot be opened
inline constexpr long ScannerNotOpen = 9402;        // a scan or setting without OpenScanner
inline constexpr long ScannerBusy = 9403;           // another program is using the scanner
inline constexpr long ScanCancelled = 9404;         // the user cancelled (set-up dialog or during the scan)
inline constexpr long ScannerNotResponding = 9405;  // no data for longer than the stall limit
inline constexpr long ScanFailed = 9406;            // any other failure the scanner reports
inline constexpr long NoDocument = 9407;            // the document feeder is empty
inline constexpr long PaperJammed = 9408;
inline constexpr long CoverOpen = 9409;
inline constexpr long ScanSettingRefused = 9410;     // the scanner refuses a source, mode or resolution
inline constexpr long ScanFormatUnsupported = 9411;  // the scanner sends pixels in a form we cannot read
inline constexpr long NoDestination = 9412;          // ScanTo asks for a display control that is not there
inline constexpr long NoImageFile = 9413;            // ScanTo asks for a file but Image is empty
}  // namespace err

// The description belonging to an error number; detail, when given, follows it after
// ": " (the file name, the scanner's own words).
std::string errorDescription(long number, const std::string& detail = "");

// The error to throw: RuntimeError(number, errorDescription(number, detail)).
fu::sys::RuntimeError imagingError(long number, const std::string& detail = "");

}  // namespace fu::imaging
