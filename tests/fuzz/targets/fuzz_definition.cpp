// libFuzzer target: any text as a report definition. It is read or refused with a
// text naming the file; nothing may crash, hang or trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/print/ReportDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto d = fu::print::parseDefinition(text, "fuzz.rpt");
        if (d.tables.empty() || d.columns.empty()) __builtin_trap();
        for (const auto& t : d.totals)
            if (t.column < 0 || static_cast<std::size_t>(t.column) >= d.columns.size()) __builtin_trap();
    } catch (const fu::print::DefinitionError& e) {
        if (std::string(e.what()).find("fuzz.rpt") == std::string::npos) __builtin_trap();
    }
    return 0;
}
