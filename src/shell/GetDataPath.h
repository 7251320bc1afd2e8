#pragma once

#include <QString>

#include <string>
#include <vector>

#include "shared/PatternForm.h"

namespace fu::forms {
class Label;
class DriveList;
class DirList;
class FileList;
class TextBox;
class CommandButton;
}  // namespace fu::forms

// The data-location window: asks where a database file is when the program cannot
// find it. The user points at the folder with the drive and folder lists, lets the
// program search the drives for a folder holding the product's databases (Locate), or
// installs the initial databases from the release medium (CD Install). OK and a
// successful install set the data location of the whole program; Cancel ends the
// program, because nothing works without the data.
class GetDataPath : public PatternForm {
    Q_OBJECT
    Q_PROPERTY(QString dbFile READ dbFileQ WRITE setDbFileQ)
    Q_PROPERTY(QString dbApp READ dbAppQ WRITE setDbAppQ)
public:
    GetDataPath();

    // How the last showing of the window ended.
    enum class Outcome { None, Located, Cancelled, Ended };
    static Outcome lastOutcome();

    // Loads the window, gives it the file looked for and shows it modal. True when a
    // data location was set; false after Cancel (the program has then ended).
    static bool locate(const std::string& dbFile);

    // The file looked for (a path is accepted; the folder is dropped at the first
    // activation) and the product code of the databases located ("KD" when empty at Load).
    std::string dbFile() const { return dbFile_; }
    void setdbFile(const std::string& file) { dbFile_ = file; }
    std::string dbApp() const { return dbApp_; }
    void setdbApp(const std::string& app) { dbApp_ = app; }

    fu::forms::Label* Label1;
    fu::forms::Label* Label2;
    fu::forms::Label* Label3;
    fu::forms::Label* Label4;
    fu::forms::Label* Label5;
    fu::forms::DriveList* Drive1;
    fu::forms::DirList* Dir1;
    fu::forms::FileList* File1;
    fu::forms::TextBox* txtDataPath;
    fu::forms::CommandButton* cmdOK;
    fu::forms::CommandButton* cmdCancel;
    fu::forms::CommandButton* cmdLocate;
    fu::forms::CommandButton* cmdCDInstall;

protected:
    void Form_Initialize() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(bool& cancel, fu::forms::UnloadMode mode) override;

private:
    QString dbFileQ() const { return QString::fromStdString(dbFile_); }
    void setDbFileQ(const QString& v) { dbFile_ = v.toStdString(); }
    QString dbAppQ() const { return QString::fromStdString(dbApp_); }
    void setDbAppQ(const QString& v) { dbApp_ = v.toStdString(); }

    void Drive1_Change();
    void Dir1_Change();
    void File1_PathChange();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdLocate_Click();
    void cmdCDInstall_Click();

    // Runs a click's work; the program's End inside it (a test's recorded End) stops
    // the work without leaving through the window system.
    template <class F>
    void guarded(F&& work);
    void setButtonsEnabled(bool on);
    void showDataPathOf(const std::string& folder);
    void chooseFolder(const std::string& folder);
    // The product's whole data location in the folder, its files made writable.
    void setProductFolder(const std::string& folder);

    bool CopyInitialDataFiles(const std::string& source);
    // Creates the install's folder when needed; false (said with its reason) when it
    // cannot be made or written to.
    bool targetFolderUsable(const std::string& folder);
    // One copy of the install; true when the file is in place. `cancelled` is set when
    // the user cancelled the copy.
    bool copyOne(const std::string& source, const std::string& target, bool& cancelled);
    int SearchDriveForDatabase(const std::string& root);
    void ListSubfolders(std::vector<std::string>& folders, const std::string& root);

    std::string dbFile_;
    std::string dbApp_;
    bool activated_ = false;
    bool busy_ = false;  // a search or an install is running
};
