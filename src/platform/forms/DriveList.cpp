/*
 * Fills a combo box with root paths from a replaceable provider, or with a single "/" when no
 * provider is installed. Refresh keeps the old selection while its text is still a root. setDrive
 * takes an exact root, or else the longest root that starts the given path.
 */
#include "platform/forms/DriveList.h"

#include <QSignalBlocker>

#include "platform/forms/ListBoxKeys.h"

#include "platform/system/RuntimeError.h"

namespace fu::forms {
namespace {

std::function<std::vector<std::string>()>& provider() {
    static std::function<std::vector<std::string>()> p;
    return p;
}

}  // namespace

void setDriveRootsProvider(std::function<std::vector<std::string>()> p) { provider() = std::move(p); }

std::vector<std::string> driveRoots() { return provider() ? provider()() : std::vector<std::string>{"/"}; }

DriveList::DriveList(QWidget* parent, const std::string& name)
    : QComboBox(parent), Control(this, ControlKind::DriveList, name) {
    Refresh();
    ListBoxKeys::install(this);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) { emit Change(); });
}

void DriveList::Refresh() {
    const QString keep = currentText();
    QSignalBlocker block(this);
    clear();
    for (const auto& r : driveRoots()) addItem(QString::fromStdString(r));
    // MatchFixedString compares without case; if the old root is gone, the first root is chosen,
    // or none when the list is empty. Signals are blocked, so no Change is emitted here.
    const int i = findText(keep, Qt::MatchFixedString);
    setCurrentIndex(i >= 0 ? i : (count() > 0 ? 0 : -1));
}

void DriveList::setDrive(const std::string& drive) {
    const QString d = QString::fromStdString(drive);
    int best = findText(d, Qt::MatchFixedString);
    if (best < 0) {
        // The longest root that holds the path.
        int bestLen = -1;
        for (int i = 0; i < count(); ++i) {
            const QString root = itemText(i);
            // With roots "/" and "/mnt" and the path "/mnt/data", both match as prefixes and
            // "/mnt" wins as the longer.
            if (d.startsWith(root, Qt::CaseInsensitive) && root.size() > bestLen) {
                best = i;
                bestLen = static_cast<int>(root.size());
            }
        }
    }
    if (best < 0) throw fu::sys::RuntimeError(68, "Device unavailable");
    // Change follows through currentIndexChanged only when the index actually moves.
    setCurrentIndex(best);
}

}  // namespace fu::forms
