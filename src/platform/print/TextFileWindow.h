#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace fu::print {

// The program's own window on a text file, for when the desktop has no program that
// shows it: the text read only, in a monospaced font, scrollable both ways; the file's
// name in the title and its full path above the text; Print (through the printer
// set-up dialog) and Save As. Modeless; it deletes itself when closed.
class TextFileWindow : public QWidget {
    Q_OBJECT
public:
    // The file's bytes as they were when it was read.
    TextFileWindow(const std::string& path, std::string bytes);

    const std::string& path() const { return path_; }
    QString text() const;
    QPlainTextEdit* textView() const { return view_; }

    // The two buttons' work; each reports its own failure in a message box.
    void print();
    void saveAs();

    // Every text window open now.
    static std::vector<TextFileWindow*> openWindows();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::string path_;
    std::string bytes_;
    QPlainTextEdit* view_ = nullptr;
};

// Shows a text file to the user: in the desktop's own program for text files, and
// where the desktop has none (or it fails, however late) in a TextFileWindow; where the
// desktop does not answer at all, the user is asked whether to see it there. Returns at
// once: the desktop's answer comes later, while the windows go on working, and what it
// brings to the screen waits its turn (a late notice, LateNotices.h). A file that cannot be
// read is reported in a message box.
void showTextFile(const std::string& path);

}  // namespace fu::print
