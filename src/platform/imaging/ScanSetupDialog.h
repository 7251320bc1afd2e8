#pragma once

#include <QDialog>

#include "platform/imaging/Scanner.h"

class QComboBox;

namespace fu::imaging {

// Our set-up dialog shown before a scan when the caller asks for it: the source, the
// colour mode and the resolution, each offered as the open scanner offers them (a
// choice the scanner does not offer is disabled). Controls: cboSource, cboMode,
// cboResolution, cmdOK, cmdCancel.
class ScanSetupDialog : public QDialog {
    Q_OBJECT
public:
    ScanSetupDialog(const ScannerCapabilities& capabilities, QWidget* parent = nullptr);

    // The chosen set-up; a choice that is disabled stays empty (0 for the resolution).
    ScanSettings settings() const;
    // Selects the given values where offered.
    void setSettings(const ScanSettings& settings);

private:
    QComboBox* source_;
    QComboBox* mode_;
    QComboBox* resolution_;
};

}  // namespace fu::imaging
