/*
 * Keeps a folder list whose entries store their full paths as UserRole data and show indented
 * names as labels. setPath checks and cleans the path, rebuilds the list through Refresh and emits
 * Change only when the cleaned path differs from the old one. A double-click feeds an entry's
 * stored path back into setPath.
 */
#include "platform/forms/DirList.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSignalBlocker>

#include "platform/system/RuntimeError.h"

namespace fu::forms {

DirList::DirList(QWidget* parent, const std::string& name)
    : QListWidget(parent), Control(this, ControlKind::DirList, name) {
    // Double-clicking the current folder re-reads the list but emits no Change.
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { setPath(item->data(Qt::UserRole).toString().toStdString()); });
}

std::string DirList::List(int index) const {
    auto* i = item(index);
    return i ? i->data(Qt::UserRole).toString().toStdString() : std::string();
}

void DirList::setPath(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    // The check comes before path_ is touched, so on this error the list keeps its previous
    // folder.
    if (!info.isDir()) throw fu::sys::RuntimeError(76, "Path not found");
    const std::string clean = QDir::cleanPath(info.absoluteFilePath()).toStdString();
    const bool changed = clean != path_;
    path_ = clean;
    Refresh();
    if (changed) emit Change();
}

void DirList::Refresh() {
    // Blocks signals so that clearing and re-selecting rows while rebuilding emit nothing.
    QSignalBlocker block(this);
    clear();
    if (path_.empty()) return;
    // The chain of folders from the root down to the current one, indented.
    QStringList chain;
    QDir d(QString::fromStdString(path_));
    for (;;) {
        chain.prepend(d.absolutePath());
        // Stops at the root, or when cdUp fails; /usr/lib gives the chain /, /usr, /usr/lib.
        if (d.isRoot() || !d.cdUp()) break;
    }
    int depth = 0;
    int currentRowIndex = 0;
    for (const QString& p : chain) {
        const QString label = QString(depth * 2, ' ') + (QDir(p).isRoot() ? p : QFileInfo(p).fileName());
        auto* it = new QListWidgetItem(label, this);
        it->setData(Qt::UserRole, p);
        // Ends as the row of the last chain entry, the current folder, which is then selected.
        currentRowIndex = count() - 1;
        ++depth;
    }
    QDir here(QString::fromStdString(path_));
    auto subs = here.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& s : subs) {
        // Subfolders are indented one level deeper than the current folder.
        auto* it = new QListWidgetItem(QString(depth * 2, ' ') + s, this);
        it->setData(Qt::UserRole, QDir::cleanPath(here.absoluteFilePath(s)));
    }
    setCurrentRow(currentRowIndex);
}

void DirList::mouseReleaseEvent(QMouseEvent* e) {
    QListWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && itemAt(e->position().toPoint())) emit Click();
}

}  // namespace fu::forms
