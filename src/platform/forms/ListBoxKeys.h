#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QComboBox;
class QKeyEvent;

namespace fu::forms {

// How every list box of the program takes the keyboard, the data combos, the plain combo
// boxes, the drive list and the drop-downs of the program's own dialogs alike:
//
// - A drop-down list (a box whose text is one of its entries) takes an entry's name as it
//   is typed, blanks included: each character goes on from the letters typed before it
//   and selects the first entry whose name begins with them (without regard to case),
//   and the list stays closed. A character no name goes on with starts over from it,
//   at the next entry that begins with it. Leaving the box, or a key that is no
//   character (Shift and the other modifier keys aside), starts over. Qt would open the
//   list on a blank, and the list would then take the Tab and the keys meant for the
//   boxes after it.
// - The list opens only on F4 or Alt+Down (or a click on the box); in a drop-down combo,
//   whose text is typed, Down opens it too (ComboBox.h). In the open list, characters
//   move the highlight the same way, and Tab and Shift+Tab keep the highlighted entry,
//   close the list and go on to the next or the previous box.
//
// The rules live on the box itself: install() them once, when the box is made.
class ListBoxKeys final : public QObject {
    Q_OBJECT
public:
    // refuses: whether the box takes no choice now (a locked box); none: it always may.
    static void install(QComboBox* box, std::function<bool()> refuses = {});

    // The letters typed so far into the box's name search ("" when it starts over).
    static QString typedSoFar(const QComboBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    ListBoxKeys(QComboBox* box, std::function<bool()> refuses);
    bool boxKey(QKeyEvent* e);
    bool listKey(QKeyEvent* e);
    // Moves to the entry the character leads to, from the row shown now; the row moved
    // to, or -1 when no entry's name goes on so.
    int search(const QString& character, int current);

    QComboBox* box_;
    std::function<bool()> refuses_;
    QString typed_;
};

}  // namespace fu::forms
