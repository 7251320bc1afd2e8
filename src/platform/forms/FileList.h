#pragma once

#include <QListWidget>

#include <string>

#include "platform/forms/Control.h"

namespace fu::forms {

// The file list: the files of Path whose names match Pattern ("*.bmp;*.wmf;*.jpg",
// matched without regard to case), sorted by name. Click follows the user selecting
// a file, DblClick a double-click on one.
class FileList : public QListWidget, public Control {
    Q_OBJECT
public:
    FileList(QWidget* parent, const std::string& name);

    std::string Path() const { return path_; }
    void setPath(const std::string& path);  // error 76 "Path not found" when missing
    std::string Pattern() const { return pattern_; }
    void setPattern(const std::string& pattern);
    // The selected file's name ("" when none); setting it selects the file of that name.
    std::string FileName() const;
    void setFileName(const std::string& name);
    int ListCount() const { return count(); }
    std::string List(int index) const;
    int ListIndex() const { return currentRow(); }
    void setListIndex(int index) { setCurrentRow(index); }
    void Refresh();

    static bool matchesPattern(const std::string& fileName, const std::string& pattern);

signals:
    void Click();
    void DblClick();
    void PathChange();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    std::string path_;
    std::string pattern_ = "*.*";
};

}  // namespace fu::forms
