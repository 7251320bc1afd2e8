/*
 * Keeps a list widget filled with the names of the files in one directory that match a
 * semicolon-separated wildcard pattern, sorted without regard to case. setPath and setPattern both
 * rebuild the list through Refresh, which clears and refills it with the list's signals blocked
 * and leaves no row current. setPath also emits PathChange when the cleaned absolute path differs
 * from the one before. Mouse releases and double-clicks over an item emit Click and DblClick after
 * the list's own handling.
 */
#include "platform/forms/FileList.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalBlocker>

#include "platform/system/RuntimeError.h"

namespace fu::forms {

FileList::FileList(QWidget* parent, const std::string& name)
    : QListWidget(parent), Control(this, ControlKind::FileList, name) {}

// Each part between semicolons is trimmed and tried on its own. "*.*" and "*" accept any name,
// even one without a dot, which the wildcard "*.*" alone would refuse. For example, "*.bmp; *.JPG"
// matches "photo.jpg" through its second part. An empty pattern has no parts and matches nothing.
bool FileList::matchesPattern(const std::string& fileName, const std::string& pattern) {
    const QString name = QString::fromStdString(fileName);
    for (QString p : QString::fromStdString(pattern).split(';', Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (p == "*.*" || p == "*") return true;
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(name).hasMatch()) return true;
    }
    return false;
}

void FileList::setPath(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    if (!info.isDir()) throw fu::sys::RuntimeError(76, "Path not found");
    const std::string clean = QDir::cleanPath(info.absoluteFilePath()).toStdString();
    // Compared before path_ is overwritten, so setting the same directory again, even written
    // another way, refreshes the list but emits no PathChange.
    const bool changed = clean != path_;
    path_ = clean;
    Refresh();
    if (changed) emit PathChange();
}

void FileList::setPattern(const std::string& pattern) {
    pattern_ = pattern.empty() ? "*.*" : pattern;
    Refresh();
}

std::string FileList::FileName() const {
    auto* i = currentItem();
    // A current item that is not selected, as after Refresh, gives "".
    return i && i->isSelected() ? i->text().toStdString() : std::string();
}

void FileList::setFileName(const std::string& name) {
    // The whole name is compared without regard to case; a name not in the list leaves no current
    // item.
    const auto found = findItems(QString::fromStdString(name), Qt::MatchFixedString);
    setCurrentItem(found.isEmpty() ? nullptr : found.front());
}

std::string FileList::List(int index) const {
    auto* i = item(index);
    return i ? i->text().toStdString() : std::string();
}

void FileList::Refresh() {
    QSignalBlocker block(this);
    clear();
    // Before any successful setPath the list stays empty.
    if (path_.empty()) return;
    QStringList names;
    // Lists files only, hidden ones included; directories are left out.
    for (const QFileInfo& f : QDir(QString::fromStdString(path_)).entryInfoList(QDir::Files | QDir::Hidden))
        if (matchesPattern(f.fileName().toStdString(), pattern_)) names << f.fileName();
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    addItems(names);
    setCurrentRow(-1);
}

void FileList::mouseReleaseEvent(QMouseEvent* e) {
    QListWidget::mouseReleaseEvent(e);
    // Only a left-button release over an item emits Click, after the base class has updated the
    // selection.
    if (e->button() == Qt::LeftButton && itemAt(e->position().toPoint())) emit Click();
}

void FileList::mouseDoubleClickEvent(QMouseEvent* e) {
    QListWidget::mouseDoubleClickEvent(e);
    if (itemAt(e->position().toPoint())) emit DblClick();
}

}  // namespace fu::forms
