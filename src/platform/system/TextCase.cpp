#include "platform/system/TextCase.h"

#include <QString>

namespace fu::sys {

std::string upperCase(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUpper().toStdString();
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) { return upperCase(a) == upperCase(b); }

}  // namespace fu::sys
