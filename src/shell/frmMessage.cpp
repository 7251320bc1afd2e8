/*
 * Provides the wait window and the adapter through which shared code shows and closes it. show
 * fetches or creates the single frmMessage through Forms, sets its caption and text and forces a
 * paint. close unloads it only when one exists and is loaded, so a close without a show does
 * nothing.
 */
#include "shell/frmMessage.h"

#include <QApplication>
#include <QStyle>

#include "platform/forms/Form.h"
#include "platform/forms/ImageBox.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "platform/forms/StatusBar.h"

namespace {

// clang-format off
constexpr fu::forms::Place kPlaces[] = {
    // control       left   top  width height
    {"Image1",        240,   240,   480,   480},
    {"lblMessage",    960,   240,  3600,   720},
};
// clang-format on

}  // namespace

frmMessage::frmMessage() : PatternForm("frmMessage") {
    setCaption("");
    Move(0, 0, 4800, 1800);
    Image1 = add<fu::forms::ImageBox>("Image1");
    Image1->setStretch(true);
    QIcon icon = QApplication::windowIcon();
    // Without an application window icon, the style's information icon is used; either one is
    // drawn at 32 by 32 into the stretching image box.
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
    Image1->setPicture(icon.pixmap(32, 32).toImage());
    lblMessage = add<fu::forms::Label>("lblMessage");
    lblMessage->setWordWrap(true);
    stsBar = new fu::forms::StatusBar(this, "stsBar");
    setStatusBar(stsBar);
    fu::forms::placeControls(*this, kPlaces);
}

void frmMessageWaitWindow::show(const std::string& caption, const std::string& text) {
    auto& w = fu::forms::Forms::get<frmMessage>();
    w.Show(fu::forms::Modeless);
    w.setCaption(caption);
    w.lblMessage->setCaption(text);
    // Painted now: the work that follows keeps the user interface from painting it.
    w.Refresh();
    fu::forms::ProcessWindowEvents();
}

void frmMessageWaitWindow::close() {
    auto* w = fu::forms::Forms::existing<frmMessage>();
    if (w && w->isLoaded()) w->Unload();
}

void InstallWaitWindow() { SharedHooks::installWaitWindow(std::make_shared<frmMessageWaitWindow>()); }
