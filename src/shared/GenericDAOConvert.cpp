/*
 * Rebuilds a database file in the version-3.0 format by copying it through a work file.
 * CopyConvertDatabase clears any earlier kept copy and renames the database to the kept name, with
 * retryWhileInUse and oldFashionedWay handling a file in use or a failed shell operation. It then
 * copies each non-system table and the relations from the kept copy into a new work file, which
 * takes the database's name. A failure during the copy runs undo, which closes both files, deletes
 * the work file and renames the kept copy back, and the program ends.
 */
#include <filesystem>
#include <functional>

#include "platform/db/dao/DBEngine.h"
#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/db/dao/Workspace.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Services.h"
#include "platform/system/FileNames.h"
#include "platform/system/FileOperations.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/SharedHooks.h"

namespace GenericDAO {
namespace detail {
std::string uniqueWorkName(const std::string& path, const std::string& prefix);
void replaceWith(const std::string& work, const std::string& dbPath);
}  // namespace detail

namespace {

namespace fs = std::filesystem;
using namespace fu::forms;

// A row that could not be copied: its own message has been shown already.
struct ConversionStopped {};

// A file operation that meets a file in use (error 70) asks whether to try again;
// Cancel ends the program at once.
int retryWhileInUse(const std::function<int()>& op) {
    for (;;) {
        try {
            // op's own result is passed through, and any error other than 70 goes on to the
            // caller.
            return op();
        } catch (const fu::sys::RuntimeError& e) {
            if (e.number() != 70) throw;
            const int answer = MsgBox("File cannot be copied because it is in use.\nMake sure everyone has exited " +
                                          programTitle() + " then press OK or press Cancel to exit.",
                                      MbCritical | MbOKCancel);
            // Cancel calls End(); OK runs op again from the start.
            if (answer != IdOK) End();
        }
    }
}

// The shell operation's result other than done or cancelled: the plain file functions
// may do it instead when the user agrees. False: stop the conversion.
bool oldFashionedWay(int code, const std::function<void()>& plain) {
    const int answer =
        MsgBox("Copy failed with a code of " + std::to_string(code) + ". Press OK to do it the old fashioned way.",
               MbInformation | MbOKCancel);
    if (answer != IdOK) return false;
    retryWhileInUse([&] {
        plain();
        return 0;
    });
    return true;
}

void setStatus(Label& label, const std::string& text) {
    label.setCaption(text);
    label.repaint();
}

// Whole percent of rows copied, rounded half up.
long percentCopied(long copied, long count) { return (200 * copied + count) / (2 * count); }

void copyTable(fu::dao::Database& oldDb, fu::dao::Database& newDb, fu::dao::TableDef& oldTd, Label& status) {
    const std::string name = oldTd.Name();
    auto newTd = newDb.CreateTableDef(name, oldTd.Attributes());
    setStatus(status, "Copying Table Definition [" + name + "]");
    for (const auto& f : oldTd.Fields()) {
        auto nf = newTd->CreateField(f->Name(), f->Type(), f->Size());
        // Zero-length permission is copied only for text and memo fields; attributes and Required
        // are copied for every field.
        if (f->Type() == fu::dao::dbText || f->Type() == fu::dao::dbMemo) nf->setAllowZeroLength(f->AllowZeroLength());
        nf->setAttributes(f->Attributes());
        nf->setRequired(f->Required());
        newTd->Fields().Append(nf);
    }
    newDb.TableDefs().Append(newTd);
    // The indexes exist before any row is copied, so a row that breaks a unique or primary index
    // is refused by DaoUpdate and stops the conversion.
    for (const auto& idx : oldTd.Indexes()) {
        auto ni = newTd->CreateIndex(idx->Name());
        setStatus(status, "Creating Index Definition [" + name + "].[" + idx->Name() + "]");
        ni->setIgnoreNulls(idx->IgnoreNulls());
        ni->setPrimary(idx->Primary());
        ni->setRequired(idx->Required());
        ni->setUnique(idx->Unique());
        for (const auto& f : idx->Fields()) {
            auto nf = ni->CreateField(f->Name());
            nf->setAttributes(f->Attributes());
            ni->Fields().Append(nf);
        }
        newTd->Indexes().Append(ni);
    }

    const std::string sql = "SELECT * FROM [" + name + "]";
    auto oldRs = oldDb.OpenRecordset(sql, fu::dao::dbOpenDynaset, fu::dao::dbReadOnly);
    // The new table is opened denying others both reading and writing while its rows are written.
    auto newRs = newDb.OpenRecordset(sql, fu::dao::dbOpenDynaset, fu::dao::dbDenyRead | fu::dao::dbDenyWrite);
    long count = 0;
    if (!oldRs->Eof()) {
        // A dynaset's RecordCount covers only the rows reached so far; moving to the last row
        // makes it the full count, and the copy then starts again from the first row.
        oldRs->MoveLast();
        count = oldRs->RecordCount();
        oldRs->MoveFirst();
    }
    long copied = 0;
    // -1 matches no percentage, so the first row always shows a status; after that the label
    // repaints only when the whole percent changes, at most 101 times per table.
    long shown = -1;
    while (!oldRs->Eof()) {
        ++copied;
        const long pct = percentCopied(copied, count);
        if (pct != shown) {
            shown = pct;
            setStatus(status, "Copying [" + name + "] " + std::to_string(pct) + "%");
        }
        if (!DaoAddNew(*newRs)) throw ConversionStopped{};
        for (int i = 0; i < newRs->FieldCount(); ++i) {
            auto field = newRs->Fields(i);
            // Each field of the new row is filled from the old row's field of the same name, which
            // the definition copied above provides.
            field.setValue(oldRs->value(field.Name()));
        }
        // A row the new file refuses would be lost without a word: stop the conversion.
        if (!DaoUpdate(*newRs)) throw ConversionStopped{};
        // Pending window events are handled between rows.
        DoEvents();
        oldRs->MoveNext();
    }
    oldRs->Close();
    newRs->Close();
}

void copyRelations(fu::dao::Database& oldDb, fu::dao::Database& newDb, Label& status) {
    for (const auto& rel : oldDb.Relations()) {
        auto nr = newDb.CreateRelation(rel->Name(), rel->Table(), rel->ForeignTable(), rel->Attributes());
        for (const auto& f : rel->Fields()) {
            auto nf = nr->CreateField(f->Name());
            setStatus(status, "Creating Relation Definition of [" + rel->Name() + "].[" + f->Name() +
                                  "] Foreign Field of [" + f->ForeignName() + "]");
            nf->setForeignName(f->ForeignName());
            nr->Fields().Append(nf);
        }
        try {
            newDb.Relations().Append(nr);
        } catch (const fu::sys::RuntimeError&) {
            // A relation the engine refuses is left out, as it always was.
        }
    }
}

}  // namespace

void CopyConvertDatabase(const std::string& DbName, const std::string& DataPath, Label& StatusLabel,
                         Form& /*OwnerForm*/) {
    // Both names are joined straight onto DataPath, so DataPath must end in its separator.
    const std::string keptCopy = DataPath + "Old_" + DbName + ".mdb";
    const std::string source = DataPath + DbName + ".mdb";

    try {
        if (fu::sys::fileExists(keptCopy)) {
            const int code = retryWhileInUse([&] { return fu::sys::shellFileDelete(keptCopy); });
            // A cancelled delete leaves both files as they were and ends the conversion with a
            // message.
            if (code == fu::sys::FileOpResult::Cancelled) {
                MsgBox("Delete of " + keptCopy + " failed.", MbInformation);
                return;
            }
            if (code != fu::sys::FileOpResult::Done && !oldFashionedWay(code, [&] { fu::sys::deleteFile(keptCopy); }))
                return;
        }

        {
            SharedHooks::WaitMessage wait(programTitle() + " Data Base Update",
                                          "Creating 'Old_" + DbName + ".MDB'. Please wait...");
            setScreenPointer(PointerHourglass);
            // From this rename on, the database exists only under the kept copy's name until the
            // work file replaces it or undo renames it back.
            const int code = retryWhileInUse([&] { return fu::sys::shellFileRename(source, keptCopy); });
            bool go = true;
            if (code == fu::sys::FileOpResult::Cancelled) {
                setScreenPointer(PointerDefault);
                MsgBox("Copy of " + source + " to " + keptCopy + " cancelled.", MbInformation);
                go = false;
            } else if (code != fu::sys::FileOpResult::Done) {
                setScreenPointer(PointerDefault);
                go = oldFashionedWay(code, [&] { fu::sys::renameFile(source, keptCopy); });
            }
            setScreenPointer(PointerDefault);
            if (!go) return;
        }
    } catch (const fu::sys::RuntimeError& e) {
        // Any error from the delete or the rename other than 70 lands here and ends the program.
        MsgBox("Error #" + std::to_string(e.number()) + " while trying to copy.\n" + e.description() +
                   "Contact your System Administrator should this continue.\nTerminating application.",
               MbCritical);
        End();
    }

    // The new file is built under a work name and takes the database's name only when
    // complete; until then the database lives on under the kept copy's name.
    const std::string work = detail::uniqueWorkName(source, DbName);
    std::shared_ptr<fu::dao::Database> oldDb;
    std::shared_ptr<fu::dao::Database> newDb;
    // Each step has its own try, so a failing close cannot keep the work file from being removed
    // or the kept copy from getting its name back.
    auto undo = [&] {
        try {
            GenericTools::CloseObject(newDb);
        } catch (...) {
        }
        try {
            GenericTools::CloseObject(oldDb);
        } catch (...) {
        }
        std::error_code ec;
        if (!work.empty()) fs::remove(work, ec);
        try {
            fu::sys::renameFile(keptCopy, source);
        } catch (...) {
        }
    };
    try {
        // An empty work name stops before any file is opened, reported as error 75, and undo then
        // only renames the kept copy back.
        if (work.empty()) throw fu::sys::RuntimeError(75, "Path/File access error");
        auto ws = fu::dao::DBEngine().Workspaces(0);
        oldDb =
            ws->OpenDatabase(fu::sys::nativePath(fu::sys::resolveFileName(fu::sys::nativePath(keptCopy))), true, true);
        newDb = ws->CreateDatabase(work, fu::dao::dbLangGeneral, fu::dao::dbVersion30);
        for (const auto& td : oldDb->TableDefs()) {
            // Names beginning "MSys" (case-sensitive) are the engine's own tables and are not
            // copied.
            if (td->Name().rfind("MSys", 0) == 0) continue;
            copyTable(*oldDb, *newDb, *td, StatusLabel);
        }
        copyRelations(*oldDb, *newDb, StatusLabel);
        // Both files are closed before the work file takes the database's name.
        GenericTools::CloseObject(newDb);
        GenericTools::CloseObject(oldDb);
        detail::replaceWith(work, source);
    } catch (const ConversionStopped&) {
        undo();
        End();
    } catch (const fu::sys::RuntimeError& e) {
        undo();
        MsgBox("Error #" + std::to_string(e.number()) + " while trying to copy.\n" + e.description() +
                   "Contact your System Administrator should this continue.\nTerminating application.",
               MbCritical);
        End();
    }
}

}  // namespace GenericDAO
