/*
 * Wraps a QLineEdit or a QPlainTextEdit chosen at construction, and every accessor branches on
 * which one exists. An event filter on that editor turns key presses into KeyDown and KeyPress
 * signals and lets the window's own keys act first. The same filter passes focus changes on to the
 * Control base and enforces MaxLength for multi-line boxes. Text set from code is cut to MaxLength
 * and is ignored when it is unchanged.
 */
#include "platform/forms/TextBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include "platform/forms/Form.h"
#include "platform/forms/KeyCodes.h"

namespace fu::forms {

TextBox::TextBox(QWidget* parent, const std::string& name, Mode mode, ScrollBars scrollBars)
    : QWidget(parent), Control(this, ControlKind::TextBox, name) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only one of line_ and multi_ is ever set; methods test line_ to pick.
    if (mode == MultiLine) {
        multi_ = new QPlainTextEdit(this);
        // Tab moves the focus on instead of typing a tab character.
        multi_->setTabChangesFocus(true);
        multi_->setVerticalScrollBarPolicy((scrollBars & ScrollVertical) ? Qt::ScrollBarAlwaysOn
                                                                         : Qt::ScrollBarAlwaysOff);
        multi_->setHorizontalScrollBarPolicy((scrollBars & ScrollHorizontal) ? Qt::ScrollBarAlwaysOn
                                                                             : Qt::ScrollBarAlwaysOff);
        // Without a horizontal scroll bar a multi-line box wraps its lines.
        multi_->setLineWrapMode((scrollBars & ScrollHorizontal) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        layout->addWidget(multi_);
        // Change comes from the editor's own signal, so text set from code fires it too.
        connect(multi_, &QPlainTextEdit::textChanged, this, [this] { emit Change(); });
    } else {
        line_ = new QLineEdit(this);
        layout->addWidget(line_);
        connect(line_, &QLineEdit::textChanged, this, [this] { emit Change(); });
    }
    // Keys and focus go to the editor, not to this wrapper, so the filter watches the editor.
    editor()->installEventFilter(this);
    // The editor is what takes the focus, through the box's place in the Tab chain.
    setFocusProxy(editor());
    setFocusPolicy(Qt::StrongFocus);
}

QWidget* TextBox::editor() const { return line_ ? static_cast<QWidget*>(line_) : multi_; }

std::string TextBox::Text() const { return qText().toStdString(); }
void TextBox::setText(const std::string& text) { setQText(QString::fromStdString(text)); }

QString TextBox::qText() const { return line_ ? line_->text() : multi_->toPlainText(); }

void TextBox::setQText(const QString& text) {
    // With a limit of 5, "abcdefg" becomes "abcde"; a limit of 0 leaves the text whole.
    const QString t = maxLength_ > 0 ? text.left(maxLength_) : text;
    // Setting identical text does nothing, so no Change is emitted for it.
    if (t == qText()) return;
    if (line_)
        line_->setText(t);
    else
        multi_->setPlainText(t);
}

void TextBox::setMaxLength(int length) {
    maxLength_ = length < 0 ? 0 : length;
    // A negative length is treated as 0 (no limit), which QLineEdit gets as its 32767 maximum.
    if (line_) line_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TextBox::setPasswordChar(char c) {
    if (!line_) return;
    if (c == 0) {
        line_->setEchoMode(QLineEdit::Normal);
        line_->setStyleSheet(QString());
    } else {
        line_->setEchoMode(QLineEdit::Password);
        // Going through unsigned char makes characters above 127 give codes 128–255 rather than
        // negative numbers.
        line_->setStyleSheet(
            QString("lineedit-password-character: %1").arg(static_cast<int>(static_cast<unsigned char>(c))));
    }
}

bool TextBox::Locked() const { return line_ ? line_->isReadOnly() : multi_->isReadOnly(); }

void TextBox::setLocked(bool locked) {
    if (line_)
        line_->setReadOnly(locked);
    else
        multi_->setReadOnly(locked);
}

int TextBox::SelStart() const {
    // QLineEdit gives -1 as selectionStart when nothing is selected, so the caret position stands
    // in for it.
    if (line_) return line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
    const QTextCursor c = multi_->textCursor();
    return c.selectionStart();
}

int TextBox::SelLength() const {
    if (line_) return static_cast<int>(line_->selectedText().size());
    const QTextCursor c = multi_->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

std::string TextBox::SelText() const {
    if (line_) return line_->selectedText().toStdString();
    // Qt marks line ends inside a selection with U+2029; the program sees CR LF.
    return multi_->textCursor().selectedText().replace(QChar(0x2029), QString("\r\n")).toStdString();
}

void TextBox::setSelection(int start, int length) {
    const int n = static_cast<int>(qText().size());
    // With 10 characters, start 12 and length 5 become start 10 and length 0.
    start = std::clamp(start, 0, n);
    length = std::clamp(length, 0, n - start);
    if (line_) {
        line_->setSelection(start, length);
        // An empty selection still places the caret at start.
        if (length == 0) line_->setCursorPosition(start);
    } else {
        QTextCursor c = multi_->textCursor();
        c.setPosition(start);
        // KeepAnchor leaves the anchor at start and moves only the position, which selects the
        // span.
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        multi_->setTextCursor(c);
    }
}

void TextBox::setSelStart(int start) { setSelection(start, 0); }
// Keeps the current start and changes only the length.
void TextBox::setSelLength(int length) { setSelection(SelStart(), length); }

void TextBox::setSelText(const std::string& text) {
    const QString t = QString::fromStdString(text);
    // Both editors replace the selected text with the insertion, or insert at the caret when
    // nothing is selected.
    if (line_)
        line_->insert(t);
    else
        multi_->insertPlainText(t);
}

void TextBox::focusRequested(bool /*alreadyThere*/) {
    // A notes box keeps its caret: typing there adds to the notes.
    if (line_) line_->selectAll();
}

void TextBox::emitFocusReport(bool in) {
    if (in)
        emit GotFocus();
    else
        emit LostFocus();
}

bool TextBox::eventFilter(QObject* watched, QEvent* event) {
    // Events for any object other than the editor go to the default handling.
    if (watched != editor()) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // Focus changes are passed on together with Qt's reason for them.
            reportFocusChange(event->type() == QEvent::FocusIn, static_cast<QFocusEvent*>(event)->reason());
            break;
        }
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(event);
            int code = keyCodeOf(ke);
            // KeyDown is raised only for keys that keyCodeOf maps to a nonzero code, and before
            // the window sees the key.
            if (code != 0) emit KeyDown(code, shiftState(ke->modifiers()));
            // Enter (but in a multi-line box, where it starts a line) and Esc belong to the
            // window's OK and Cancel where it has them, so a keystroke filter never swallows them.
            const bool newLine = multi_ && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter);
            // A key the window uses (its OK or Cancel) is consumed here; Enter in a multi-line box
            // skips this so it starts a new line.
            if (Form* form = Form::of(this); form && !newLine && form->pressWindowKey(ke)) return true;
            const int original = keyAsciiOf(ke);
            // Keys without a character code go straight on to the editor.
            if (original == 0) break;
            int ascii = original;
            emit KeyPress(ascii);
            // A handler that sets the code to 0 drops the character.
            if (ascii == 0) return true;
            const bool printable = ascii >= 32;
            // Typing replaces the selection, so the check counts the text without it: with a limit
            // of 10, 10 characters and 2 selected, 8 is below 10 and the key goes through. Control
            // codes such as Backspace 8 always pass.
            if (printable && multi_ && maxLength_ > 0 && qText().size() - SelLength() >= maxLength_) return true;
            if (ascii != original) {
                // A replacement character is typed through setSelText and the original event is
                // consumed; a replacement below 32 is simply dropped.
                if (printable) setSelText(std::string(QString(QChar(ascii)).toStdString()));
                return true;
            }
            // An unchanged character reaches the editor as typed.
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace fu::forms
