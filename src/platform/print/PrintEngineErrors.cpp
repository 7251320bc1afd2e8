/*
 * Fetches a job's print engine error text and shows it as an exclamation box, skipping texts that
 * are too short or that say "No error.".
 */
#include "platform/print/PrintEngineErrors.h"

#include "platform/forms/Dialogs.h"
#include "platform/print/PrintEngine.h"

namespace fu::print {

std::string GetPrintEngineErrorText(std::int16_t& Job) {
    std::int32_t handle = 0;
    std::int16_t length = 0;
    PEGetErrorText(Job, handle, length);
    // A negative length counts as 0, so a 12-character text gets a 13-blank buffer.
    std::string buffer(static_cast<std::size_t>(std::max<std::int16_t>(length, 0)) + 1, ' ');
    PEGetHandleString(handle, buffer, length);
    return buffer;
}

void ShowPrintEngineError(std::int16_t& Job) {
    std::string text = GetPrintEngineErrorText(Job);
    if (text.size() < 9 || text.compare(0, 9, "No error.") == 0) return;
    // The buffer's spare character is not part of the engine's text.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    // Checked again because trimming the trailing blanks and nulls can shorten the text below 9
    // characters.
    if (text.size() < 9) return;
    fu::forms::MsgBox(text, fu::forms::MbOKOnly | fu::forms::MbExclamation);
}

}  // namespace fu::print
