#pragma once

#include <QComboBox>

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/Control.h"

namespace fu::forms {

// Where the drive list takes its roots from: the program installs the system
// services' drive list at start-up; tests install a list of their own.
void setDriveRootsProvider(std::function<std::vector<std::string>()> provider);
std::vector<std::string> driveRoots();

// The drive list: one entry per root. Change follows every change of Drive.
class DriveList : public QComboBox, public Control {
    Q_OBJECT
public:
    DriveList(QWidget* parent, const std::string& name);

    std::string Drive() const { return currentText().toStdString(); }
    // Selects the root that matches without regard to case, or the root that holds
    // the given path; error 68 "Device unavailable" when none does.
    void setDrive(const std::string& drive);
    int ListCount() const { return count(); }
    std::string List(int index) const { return itemText(index).toStdString(); }
    int ListIndex() const { return currentIndex(); }
    void setListIndex(int index) { setCurrentIndex(index); }
    // Reads the roots again.
    void Refresh();

signals:
    void Change();
};

}  // namespace fu::forms
