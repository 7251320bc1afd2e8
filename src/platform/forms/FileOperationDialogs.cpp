/*
 * Supplies the file operations' user interface: yes/no questions go through the program's message
 * box, and progress is shown by a modal QProgressDialog. installFileOperationDialogs hands a
 * shared instance to the system layer. Each window from openProgress is owned solely by its
 * caller, and its dialog lasts exactly as long as that object.
 */
#include "platform/forms/FileOperationDialogs.h"

#include <QApplication>
#include <QProgressDialog>

#include "platform/forms/Dialogs.h"

namespace fu::forms {
namespace {

class ProgressDialogWindow final : public fu::sys::ProgressWindow {
public:
    ProgressDialogWindow(const std::string& title, const std::string& text)
        : dialog_(QString::fromStdString(text), QStringLiteral("Cancel"), 0, 1000, QApplication::activeWindow()) {
        dialog_.setObjectName("FileOperationProgress");
        dialog_.setWindowTitle(QString::fromStdString(title));
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(0);
        // With autoClose and autoReset off, reaching 1000 neither hides nor resets the dialog, so
        // it stays until the window object is destroyed.
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setValue(0);
    }

    bool update(std::int64_t done, std::int64_t total) override {
        // Scales to per mille, capped at 1000: 3 done of 8 shows 375. A total of zero or less
        // shows 0.
        const int permille = total > 0 ? static_cast<int>(std::min<std::int64_t>(1000, done * 1000 / total)) : 0;
        dialog_.setValue(permille);
        // Lets the user's Cancel through while the copy runs on this thread.
        QCoreApplication::processEvents();
        // False once Cancel was pressed, telling the caller to stop.
        return !dialog_.wasCanceled();
    }

private:
    QProgressDialog dialog_;
};

}  // namespace

bool FileOperationDialogs::askYesNo(const std::string& title, const std::string& question) {
    return MsgBox(question, MbYesNo | MbQuestion, title) == IdYes;
}

std::unique_ptr<fu::sys::ProgressWindow> FileOperationDialogs::openProgress(const std::string& title,
                                                                            const std::string& text) {
    return std::make_unique<ProgressDialogWindow>(title, text);
}

void installFileOperationDialogs() { fu::sys::installFileOperationUi(std::make_shared<FileOperationDialogs>()); }

}  // namespace fu::forms
