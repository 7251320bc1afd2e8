#pragma once

#include <QListWidget>

#include <string>

#include "platform/forms/Control.h"

namespace fu::forms {

// The folder list: the folders from the root down to Path, then Path's subfolders.
// Click follows the user selecting an entry (ListIndex); a double-click opens the
// entry, that is changes Path; Change follows every change of Path.
class DirList : public QListWidget, public Control {
    Q_OBJECT
public:
    DirList(QWidget* parent, const std::string& name);

    std::string Path() const { return path_; }
    // Error 76 "Path not found" when the folder does not exist.
    void setPath(const std::string& path);
    int ListCount() const { return count(); }
    std::string List(int index) const;  // the full path of an entry
    int ListIndex() const { return currentRow(); }
    void setListIndex(int index) { setCurrentRow(index); }
    void Refresh();

signals:
    void Change();
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::string path_;
};

}  // namespace fu::forms
