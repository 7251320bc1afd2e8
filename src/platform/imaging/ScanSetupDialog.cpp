/*
 * Builds the modal set-up dialog shown before a scan, with one combo box each for source, colour
 * mode and resolution, filled from the scanner's capabilities. Source and mode items carry their
 * own text as data and resolution items carry the dpi number, so selecting and reading back go by
 * data, not label. The constructor fills the boxes, then preselects the scanner's current values
 * through setSettings; settings() reads the choices back.
 */
#include "platform/imaging/ScanSetupDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/forms/ListBoxKeys.h"

namespace fu::imaging {

namespace {

// An empty list leaves the box disabled, which settings() reads as "no choice" rather than as an
// empty selection.
QComboBox* makeCombo(QWidget* parent, const char* name, const std::vector<std::string>& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    fu::forms::ListBoxKeys::install(box);
    for (const auto& item : items) box->addItem(QString::fromStdString(item), QString::fromStdString(item));
    box->setEnabled(!items.empty());
    return box;
}

// A value the box does not offer leaves the current selection as it is.
void selectData(QComboBox* box, const QVariant& value) {
    const int at = box->findData(value);
    if (at >= 0) box->setCurrentIndex(at);
}

}  // namespace

ScanSetupDialog::ScanSetupDialog(const ScannerCapabilities& caps, QWidget* parent) : QDialog(parent) {
    setObjectName("ScanSetupDialog");
    setWindowTitle("Scanner Set-up");
    setModal(true);

    source_ = makeCombo(this, "cboSource", caps.sources);
    mode_ = makeCombo(this, "cboMode", caps.modes);
    resolution_ = new QComboBox(this);
    resolution_->setObjectName("cboResolution");
    fu::forms::ListBoxKeys::install(resolution_);
    // The label reads "300 dpi" but the data is the integer 300, so settings() returns a number.
    for (int dpi : caps.resolutions) resolution_->addItem(QString("%1 dpi").arg(dpi), dpi);
    resolution_->setEnabled(!caps.resolutions.empty());

    auto* form = new QFormLayout;
    form->addRow("&Source:", source_);
    form->addRow("Colour &mode:", mode_);
    form->addRow("&Resolution:", resolution_);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("cmdOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cmdCancel");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Must run after every box is filled, or nothing could be selected.
    setSettings(caps.current);
}

ScanSettings ScanSetupDialog::settings() const {
    ScanSettings s;
    // A disabled box leaves its field empty (0 for resolution), which Scanner::apply skips.
    if (source_->isEnabled() && source_->currentIndex() >= 0)
        s.source = source_->currentData().toString().toStdString();
    if (mode_->isEnabled() && mode_->currentIndex() >= 0) s.mode = mode_->currentData().toString().toStdString();
    if (resolution_->isEnabled() && resolution_->currentIndex() >= 0) s.resolution = resolution_->currentData().toInt();
    return s;
}

void ScanSetupDialog::setSettings(const ScanSettings& s) {
    if (!s.source.empty()) selectData(source_, QString::fromStdString(s.source));
    if (!s.mode.empty()) selectData(mode_, QString::fromStdString(s.mode));
    if (s.resolution > 0) {
        // The nearest offered resolution when the scanner's own value is not in the list.
        int best = -1;
        // Example: offered 75, 150, 300 and scanner value 200 give distances 125, 50, 100, so 150
        // is chosen. A tie keeps the earlier, lower item. An empty list leaves best at -1.
        for (int i = 0; i < resolution_->count(); ++i)
            if (best < 0 || std::abs(resolution_->itemData(i).toInt() - s.resolution) <
                                std::abs(resolution_->itemData(best).toInt() - s.resolution))
                best = i;
        if (best >= 0) resolution_->setCurrentIndex(best);
    }
}

}  // namespace fu::imaging
