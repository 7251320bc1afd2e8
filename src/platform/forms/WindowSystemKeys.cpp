/*
 * Turns an X key code and modifier state into the key, text and modifiers Qt would give, for keys
 * the kit reads from the server itself. XKeyboardMap holds the server's symbols as one flat table
 * that set fills and replaces whole. read asks symbol which column of the key's row applies,
 * passes that symbol to keyOfSymbol, then adds the modifier flags and any control character. Until
 * set has filled the map, every lookup finds no symbol, and read returns key 0.
 */
#include "platform/forms/WindowSystemKeys.h"

#include <QChar>

#include <utility>

namespace fu::forms {
namespace {

// The X protocol's modifier bits and the key symbols the kit reads (X11/keysymdef.h).
constexpr std::uint16_t kShift = 1, kLock = 2, kControl = 4, kMod1 = 8, kMod4 = 64;
// at returns this for anything outside the map, and symbol treats it as "the key has nothing in
// that column".
constexpr std::uint32_t kNoSymbol = 0;

bool isKeypad(std::uint32_t s) { return s >= 0xff80 && s <= 0xffbd; }

// A Latin-1 letter's other case, as the protocol pairs a key's two symbols.
std::uint32_t upper(std::uint32_t s) {
    // Only symbols below 0x100 change case; others come back as they are. For example 0x61 ('a')
    // gives 0x41 ('A').
    if (s < 0x100) return QChar(static_cast<char16_t>(s)).toUpper().unicode();
    return s;
}

// One row for each symbol that is not a plain character; keypad rows also carry
// Qt::KeypadModifier.
struct Special {
    std::uint32_t symbol;
    int key;
    const char* text;
    bool keypad;
};

// Searched in order, and only after the character, keypad-digit and function-key ranges; a symbol
// in none of them reads as key 0. Several symbols share one Qt key, such as both Shift rows.
constexpr Special kSpecials[] = {
    {0xff08, Qt::Key_Backspace, "\b", false}, {0xff09, Qt::Key_Tab, "\t", false},
    {0xfe20, Qt::Key_Backtab, "", false},  // ISO_Left_Tab: Shift+Tab
    {0xff0d, Qt::Key_Return, "\r", false},    {0xff1b, Qt::Key_Escape, "\x1b", false},
    {0xffff, Qt::Key_Delete, "\x7f", false},  {0xff50, Qt::Key_Home, "", false},
    {0xff51, Qt::Key_Left, "", false},        {0xff52, Qt::Key_Up, "", false},
    {0xff53, Qt::Key_Right, "", false},       {0xff54, Qt::Key_Down, "", false},
    {0xff55, Qt::Key_PageUp, "", false},      {0xff56, Qt::Key_PageDown, "", false},
    {0xff57, Qt::Key_End, "", false},         {0xff63, Qt::Key_Insert, "", false},
    {0xff7f, Qt::Key_NumLock, "", false},     {0xff8d, Qt::Key_Enter, "\r", true},
    {0xff95, Qt::Key_Home, "", true},         {0xff96, Qt::Key_Left, "", true},
    {0xff97, Qt::Key_Up, "", true},           {0xff98, Qt::Key_Right, "", true},
    {0xff99, Qt::Key_Down, "", true},         {0xff9a, Qt::Key_PageUp, "", true},
    {0xff9b, Qt::Key_PageDown, "", true},     {0xff9c, Qt::Key_End, "", true},
    {0xff9e, Qt::Key_Insert, "", true},       {0xff9f, Qt::Key_Delete, "", true},
    {0xffaa, Qt::Key_Asterisk, "*", true},    {0xffab, Qt::Key_Plus, "+", true},
    {0xffad, Qt::Key_Minus, "-", true},       {0xffae, Qt::Key_Period, ".", true},
    {0xffaf, Qt::Key_Slash, "/", true},       {0xffe1, Qt::Key_Shift, "", false},
    {0xffe2, Qt::Key_Shift, "", false},       {0xffe3, Qt::Key_Control, "", false},
    {0xffe4, Qt::Key_Control, "", false},     {0xffe5, Qt::Key_CapsLock, "", false},
    {0xffe7, Qt::Key_Meta, "", false},        {0xffe8, Qt::Key_Meta, "", false},
    {0xffe9, Qt::Key_Alt, "", false},         {0xffea, Qt::Key_Alt, "", false},
    {0xffeb, Qt::Key_Super_L, "", false},     {0xffec, Qt::Key_Super_R, "", false},
    {0xfe03, Qt::Key_AltGr, "", false},
};

}  // namespace

ReadKey keyOfSymbol(std::uint32_t s) {
    ReadKey k;
    // Printable ASCII and the upper Latin-1 half: the key is the capital and the text the
    // character as typed, so 'a' gives key 0x41 and text "a".
    if ((s >= 0x20 && s <= 0x7e) || (s >= 0xa0 && s <= 0xff)) {
        const QChar c(static_cast<char16_t>(s));
        k.key = c.toUpper().unicode();
        k.text = QString(c);
        return k;
    }
    if (s >= 0xffb0 && s <= 0xffb9) {  // the keypad's digits
        // For example 0xffb3 gives Qt::Key_3 with text "3".
        k.key = Qt::Key_0 + static_cast<int>(s - 0xffb0);
        k.text = QString(QChar(static_cast<char16_t>('0' + (s - 0xffb0))));
        k.modifiers = Qt::KeypadModifier;
        return k;
    }
    if (s >= 0xffbe && s <= 0xffc9) {  // F1 to F12
        k.key = Qt::Key_F1 + static_cast<int>(s - 0xffbe);
        return k;
    }
    for (const Special& special : kSpecials)
        if (special.symbol == s) {
            k.key = special.key;
            k.text = QString::fromLatin1(special.text);
            if (special.keypad) k.modifiers = Qt::KeypadModifier;
            return k;
        }
    return k;
}

void XKeyboardMap::set(std::uint8_t minCode, int perCode, std::vector<std::uint32_t> symbols, std::uint16_t numLockMask,
                       std::uint16_t level3Mask) {
    minCode_ = minCode;
    perCode_ = perCode;
    symbols_ = std::move(symbols);
    numLockMask_ = numLockMask;
    level3Mask_ = level3Mask;
}

std::uint32_t XKeyboardMap::at(std::uint8_t code, int column) const {
    // A code below the map or a column past perCode has no symbol; a code past the table's end is
    // caught by the size check below.
    if (code < minCode_ || perCode_ <= column) return kNoSymbol;
    // Rows are perCode wide: with minCode 8 and perCode 7, code 10 in column 1 is index 15.
    const std::size_t i = static_cast<std::size_t>(code - minCode_) * static_cast<std::size_t>(perCode_) +
                          static_cast<std::size_t>(column);
    return i < symbols_.size() ? symbols_[i] : kNoSymbol;
}

std::uint32_t XKeyboardMap::symbol(std::uint8_t code, std::uint16_t state) const {
    // The protocol's rule within a group: the shifted symbol where the key has one (a
    // letter's capital where it has none), caps lock capitalising letters, and num lock
    // choosing the keypad's digits. The group is the state's (bits 13 and 14); AltGr
    // takes the key's third and fourth symbol of its first group, where it has them.
    int column = ((state >> 13) & 3) == 1 ? 2 : 0;
    // With AltGr held, the third level wins over the group, but only when the key has a symbol
    // there.
    if (level3Mask_ != 0 && (state & level3Mask_) != 0 && at(code, 4) != kNoSymbol) column = 4;
    // A key lacking the chosen column falls back to the first group.
    if (column != 0 && at(code, column) == kNoSymbol) column = 0;
    const std::uint32_t plain = at(code, column);
    std::uint32_t shifted = at(code, column + 1);
    if (shifted == kNoSymbol) shifted = upper(plain);
    const bool shift = (state & kShift) != 0;
    // Num lock makes the keypad's shifted symbol the default, and Shift then gives the plain one
    // instead.
    if ((state & numLockMask_) != 0 && numLockMask_ != 0 && isKeypad(shifted)) return shift ? plain : shifted;
    if (shift) return shifted;
    if ((state & kLock) != 0) return upper(plain);
    return plain;
}

ReadKey XKeyboardMap::read(std::uint8_t code, std::uint16_t state) const {
    ReadKey k = keyOfSymbol(symbol(code, state));
    if (state & kShift) k.modifiers |= Qt::ShiftModifier;
    if (state & kControl) k.modifiers |= Qt::ControlModifier;
    if (state & kMod1) k.modifiers |= Qt::AltModifier;
    if (state & kMod4) k.modifiers |= Qt::MetaModifier;
    // Ctrl with a letter types its control character.
    if ((state & kControl) && k.text.size() == 1) {
        const char16_t c = QChar(k.text.at(0)).toUpper().unicode();
        // Only characters 0x40 to 0x5f after uppercasing qualify: Ctrl+c becomes 'C' (0x43), and
        // masking gives 0x03.
        if (c >= 0x40 && c <= 0x5f) k.text = QString(QChar(static_cast<char16_t>(c & 0x1f)));
    }
    return k;
}

}  // namespace fu::forms
