#pragma once

#include <QString>
#include <Qt>

#include <cstdint>
#include <vector>

namespace fu::forms {

// A key as the kit reads it from the X server itself, for the keys that wait (TypeAhead.h)
// and those Qt would drop (given to a window a modal window blocks): the key's symbol by
// the server's keyboard map (shift, caps lock, num lock, the second group and the third
// level of a layout with AltGr applied) and from it Qt's key, its text and modifiers. The
// keys the program is worked with (letters, digits, marks, blanks, Enter, Tab, Escape,
// Backspace, the arrows and the editing keys, the function keys, the keypad and the
// modifier keys themselves, Latin-1 letters with their accents) read as Qt reads them; a
// dead key composes nothing.
struct ReadKey {
    int key = 0;  // Qt::Key, 0 when the kit does not know the symbol
    Qt::KeyboardModifiers modifiers;
    QString text;
};

class XKeyboardMap {
public:
    // The map: for each key code from minCode on, perCode symbols (the first group's
    // plain and shifted symbols, the second group's, then the first group's third and
    // fourth level); the modifier bits that num lock and AltGr set.
    void set(std::uint8_t minCode, int perCode, std::vector<std::uint32_t> symbols, std::uint16_t numLockMask,
             std::uint16_t level3Mask);
    bool empty() const { return symbols_.empty(); }
    // The key of code pressed with the X modifier state.
    ReadKey read(std::uint8_t code, std::uint16_t state) const;
    // The key symbol alone.
    std::uint32_t symbol(std::uint8_t code, std::uint16_t state) const;

private:
    std::uint32_t at(std::uint8_t code, int column) const;
    std::uint8_t minCode_ = 0;
    int perCode_ = 0;
    std::vector<std::uint32_t> symbols_;
    std::uint16_t numLockMask_ = 0;
    std::uint16_t level3Mask_ = 0;
};

// Qt's key and text for an X key symbol (text empty for a key that types nothing).
ReadKey keyOfSymbol(std::uint32_t symbol);

}  // namespace fu::forms
