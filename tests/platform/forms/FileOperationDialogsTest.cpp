/*
 * Checks the dialogs used during file operations: askYesNo shows a Yes/No question box with the
 * given title and returns true only for Yes, and openProgress opens a progress window whose update
 * reports whether the user has cancelled. The progress window is found by its object name among
 * the top-level windows and must be gone once the progress object is released.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>

#include "FormsTestSupport.h"
#include "platform/forms/FileOperationDialogs.h"

namespace fu::forms::test {
namespace {

class FileOperationDialogsTest : public FormsTest {};

TEST_F(FileOperationDialogsTest, QuestionsAreYesNoBoxesWithTheirTitle) {
    FileOperationDialogs ui;
    dialogs->expectMsgBox("Replace KD.MDB?", MbYesNo | MbQuestion, IdYes, "Confirm File Replace");
    dialogs->expectMsgBox("Delete KD.MDB?", MbYesNo | MbQuestion, IdNo, "Confirm File Delete");
    EXPECT_TRUE(ui.askYesNo("Confirm File Replace", "Replace KD.MDB?"));
    EXPECT_FALSE(ui.askYesNo("Confirm File Delete", "Delete KD.MDB?"));
}

TEST_F(FileOperationDialogsTest, ProgressShowsHowFarAndReportsCancel) {
    FileOperationDialogs ui;
    auto progress = ui.openProgress("Copying...", "KD.MDB");
    EXPECT_TRUE(progress->update(50, 200));
    QProgressDialog* dialog = nullptr;
    // The progress window is found by its object name among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "FileOperationProgress") dialog = qobject_cast<QProgressDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->value(), 250);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Copying...");
    EXPECT_TRUE(progress->update(100, 200));
    // After cancel, update returns false, so a caller can stop the operation.
    dialog->cancel();
    EXPECT_FALSE(progress->update(150, 200));
    // Releasing the progress object closes its window.
    progress.reset();
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "FileOperationProgress");
}

}  // namespace
}  // namespace fu::forms::test
