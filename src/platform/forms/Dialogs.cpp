/*
 * Shows the program's message and input boxes through a replaceable responder. MsgBox, InputBox
 * and InputBoxAnswer turn an empty title into the program title, then pass a request to the
 * installed responder, or to the Qt responder when none is installed. The Qt responder maps the
 * style bits onto a QMessageBox's icon, buttons, default and escape buttons, and maps the pressed
 * button back to an Id value. The program title and the responder are process-wide state, set by
 * setProgramTitle and installDialogResponder.
 */
#include "platform/forms/Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

#include "platform/forms/WindowFont.h"
#include "platform/forms/WindowSystemInput.h"

namespace fu::forms {
namespace {

// The boxes as the user sees them: modal to the application, owned by the active window.
class QtDialogs final : public DialogResponder {
public:
    int msgBox(const MsgBoxRequest& r) override {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(QString::fromStdString(r.title));
        box.setText(QString::fromStdString(r.prompt));
        switch (r.icon()) {
            case MbCritical:
                box.setIcon(QMessageBox::Critical);
                break;
            case MbQuestion:
                box.setIcon(QMessageBox::Question);
                break;
            case MbExclamation:
                box.setIcon(QMessageBox::Warning);
                break;
            case MbInformation:
                box.setIcon(QMessageBox::Information);
                break;
            default:
                box.setIcon(QMessageBox::NoIcon);
                break;
        }
        // Pairs each Qt button with the Id returned for it, in the order the style names them, so
        // the default-button position and the reply both index this one list.
        std::vector<std::pair<QMessageBox::StandardButton, int>> set;
        switch (r.buttons()) {
            case MbOKCancel:
                set = {{QMessageBox::Ok, IdOK}, {QMessageBox::Cancel, IdCancel}};
                break;
            case MbAbortRetryIgnore:
                set = {{QMessageBox::Abort, IdAbort}, {QMessageBox::Retry, IdRetry}, {QMessageBox::Ignore, IdIgnore}};
                break;
            case MbYesNoCancel:
                set = {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}, {QMessageBox::Cancel, IdCancel}};
                break;
            case MbYesNo:
                set = {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}};
                break;
            case MbRetryCancel:
                set = {{QMessageBox::Retry, IdRetry}, {QMessageBox::Cancel, IdCancel}};
                break;
            default:
                set = {{QMessageBox::Ok, IdOK}};
                break;
        }
        for (const auto& b : set) box.addButton(b.first);
        // The default-button bits lie from bit 8 up, so shifting gives a 0-based position: 256
        // gives 1, the second button. On MbYesNo, 512 gives 2, past the end, so the first button
        // (Yes) becomes the default.
        const std::size_t def = static_cast<std::size_t>(r.defaultButton() >> 8);
        box.setDefaultButton(set[def < set.size() ? def : 0].first);
        const bool hasCancel =
            r.buttons() == MbOKCancel || r.buttons() == MbYesNoCancel || r.buttons() == MbRetryCancel;
        // Escape answers Cancel when the set has it, and Ok when Ok is the only button; Yes/No and
        // Abort/Retry/Ignore get no escape button.
        if (hasCancel)
            box.setEscapeButton(QMessageBox::Cancel);
        else if (set.size() == 1)
            box.setEscapeButton(QMessageBox::Ok);
        // The answer closes the box: the focus goes back at once (WindowSystemInput.h).
        QObject::connect(&box, &QMessageBox::buttonClicked, &box, [&box] { focusAwayFrom(&box); });
        box.exec();
        // A box closed without a button matches no pair, so the reply is Cancel when the style has
        // it, otherwise the first button's Id.
        const auto pressed = box.standardButton(box.clickedButton());
        for (const auto& b : set)
            if (b.first == pressed) return b.second;
        return hasCancel ? IdCancel : set.front().second;
    }

    // Cancel and an empty answer both come back as "".
    std::string inputBox(const InputBoxRequest& r) override { return inputBoxOrCancel(r).value_or(std::string()); }

    std::optional<std::string> inputBoxOrCancel(const InputBoxRequest& r) override {
        QInputDialog box(QApplication::activeWindow());
        const QString title = QString::fromStdString(r.title);
        box.setWindowTitle(title);
        box.setLabelText(QString::fromStdString(r.prompt));
        box.setTextValue(QString::fromStdString(r.defaultText));
        // The box is made as narrow as its prompt: wide enough for its whole title too. Its
        // layout sizes it by its contents, so the text box is given the width.
        if (auto* edit = box.findChild<QLineEdit*>()) {
            // A layout-less box counts its margins as zero, so the text box alone spans the
            // title's width.
            const QMargins m = box.layout() ? box.layout()->contentsMargins() : QMargins();
            edit->setMinimumWidth(titleBarWidth(title) - m.left() - m.right());
        }
        QObject::connect(&box, &QDialog::finished, &box, [&box] { focusAwayFrom(&box); });
        // Every result other than Accepted, closing the window included, counts as Cancel.
        if (box.exec() != QDialog::Accepted) return std::nullopt;
        return box.textValue().toStdString();
    }
};

// Empty until setProgramTitle is called; programTitle then falls back to the application's name.
std::string g_title;

// A function-local static, so the slot exists on first use; empty means the Qt dialogs answer.
std::shared_ptr<DialogResponder>& responder() {
    static std::shared_ptr<DialogResponder> r;
    return r;
}

DialogResponder& current() {
    // The Qt responder is built on the first call that finds no installed responder and lives
    // until exit.
    static QtDialogs real;
    auto& r = responder();
    return r ? *r : static_cast<DialogResponder&>(real);
}

}  // namespace

void setProgramTitle(const std::string& title) { g_title = title; }

std::string programTitle() {
    if (!g_title.empty()) return g_title;
    return QCoreApplication::applicationName().toStdString();
}

void installDialogResponder(std::shared_ptr<DialogResponder> r) { responder() = std::move(r); }

int MsgBox(const std::string& prompt, int style, const std::string& title) {
    // Keep the responder alive for the whole call even if it is replaced meanwhile.
    auto keep = responder();
    MsgBoxRequest r{prompt, style, title.empty() ? programTitle() : title};
    return keep ? keep->msgBox(r) : current().msgBox(r);
}

std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) {
    auto keep = responder();
    InputBoxRequest r{prompt, title.empty() ? programTitle() : title, defaultText};
    return keep ? keep->inputBox(r) : current().inputBox(r);
}

std::optional<std::string> InputBoxAnswer(const std::string& prompt, const std::string& title,
                                          const std::string& defaultText) {
    auto keep = responder();
    InputBoxRequest r{prompt, title.empty() ? programTitle() : title, defaultText};
    return keep ? keep->inputBoxOrCancel(r) : current().inputBoxOrCancel(r);
}

std::string describeStyle(int style) {
    // Indexed by the button bits; a value of 6 or more is reported by its number instead.
    static const char* buttons[] = {"OK", "OK/Cancel", "Abort/Retry/Ignore", "Yes/No/Cancel", "Yes/No", "Retry/Cancel"};
    const int b = style & MbButtonsMask;
    std::string s = b < 6 ? buttons[b] : "buttons " + std::to_string(b);
    switch (style & MbIconMask) {
        case 0:
            s += ", no icon";
            break;
        case MbCritical:
            s += ", critical";
            break;
        case MbQuestion:
            s += ", question";
            break;
        case MbExclamation:
            s += ", exclamation";
            break;
        case MbInformation:
            s += ", information";
            break;
        default:
            s += ", icon " + std::to_string(style & MbIconMask);
            break;
    }
    // Reported 1-based: default bits of 512 give "default button 3".
    if (style & MbDefaultMask) s += ", default button " + std::to_string(((style & MbDefaultMask) >> 8) + 1);
    return s;
}

}  // namespace fu::forms
