/*
 * Turns an imaging error number into the message text and the RuntimeError that carries both.
 * errorDescription picks a fixed sentence for each known number and appends the caller's detail,
 * and imagingError wraps number and text together so every imaging function throws errors of the
 * same shape.
 */
#include "platform/imaging/ImagingError.h"

namespace fu::imaging {

std::string errorDescription(long number, const std::string& detail) {
    std::string text;
    // Each err constant has its own sentence; the number is matched exactly, so a number near a
    // known one gets no special text.
    switch (number) {
        case err::InvalidPropertyValue:
            text = "Invalid property value";
            break;
        case err::FileNotFound:
            text = "File not found";
            break;
        case err::FileAccess:
            text = "Path/File access error";
            break;
        case err::InvalidPicture:
            text = "Invalid picture";
            break;
        case err::NoScanner:
            text = "No scanner is available";
            break;
        case err::ScannerOpenFailed:
            text = "The scanner could not be opened";
            break;
        case err::ScannerNotOpen:
            text = "The scanner is not open";
            break;
        case err::ScannerBusy:
            text = "The scanner is busy";
            break;
        case err::ScanCancelled:
            text = "The scan was cancelled";
            break;
        case err::ScannerNotResponding:
            text = "The scanner stopped responding";
            break;
        case err::ScanFailed:
            text = "The scan failed";
            break;
        case err::NoDocument:
            text = "There is no paper in the document feeder";
            break;
        case err::PaperJammed:
            text = "The paper is jammed in the scanner";
            break;
        case err::CoverOpen:
            text = "The scanner's cover is open";
            break;
        case err::ScanSettingRefused:
            text = "The scanner refused a setting";
            break;
        case err::ScanFormatUnsupported:
            text = "The scanner sent a picture in a form that cannot be read";
            break;
        case err::NoDestination:
            text = "The control that should show the scan was not found";
            break;
        case err::NoImageFile:
            text = "No file name was given for the scanned image";
            break;
        // Any number not listed above, known or not, still gets a readable sentence instead of an
        // empty one.
        default:
            text = "Imaging error";
            break;
    }
    // For example, FileNotFound with detail "a.bmp" gives "File not found: a.bmp"; an empty detail
    // leaves the sentence alone, with no trailing ": ".
    if (!detail.empty()) text += ": " + detail;
    return text;
}

// The number is passed on unchanged even when it is unknown, so callers can still test it while
// the text is the generic one.
fu::sys::RuntimeError imagingError(long number, const std::string& detail) {
    return fu::sys::RuntimeError(number, errorDescription(number, detail));
}

}  // namespace fu::imaging
