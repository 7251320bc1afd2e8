#pragma once

#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

#include "shared/PatternForm.h"

class QWidget;

namespace fu::forms {
class CheckBox;
class CommandButton;
class Frame;
class OptionButton;
class TextBox;
}  // namespace fu::forms

// The report window ("Report Parameters"): runs the report request (ReportRequest.h)
// through the report engine. The user edits four title lines, picks the output
// (screen, printer, e-mail) and may ask for a summary only; Proceed opens the
// definition as a print job, applies output, formulas, table locations, selection,
// sort and sections, runs it, waits while the preview is open and closes the window.
class ReportForm : public PatternForm {
    Q_OBJECT
public:
    ReportForm();

    fu::forms::CheckBox* Check1;
    fu::forms::CommandButton* SelectButton;
    fu::forms::CommandButton* ProceedButton;
    fu::forms::CommandButton* CancelButton;
    fu::forms::Frame* Frame1;
    fu::forms::TextBox* Text1[4];
    fu::forms::Frame* Frame2;
    fu::forms::OptionButton* Option1;
    fu::forms::OptionButton* Option2;
    fu::forms::OptionButton* Option3;

    // Settings no window of the program sets; when set they change the title lines,
    // pass RptAux formulas and break pages after the first visible group footer.
    bool UseAddress = false;
    bool SectionPageBreak = false;
    std::string Title[4];
    std::string Aux[7];

    // The print range and copies handed to the printer (0: the report's own).
    std::uint16_t StartPage = 0;
    std::uint16_t EndPage = 0;
    std::uint16_t Copies = 0;

    void ProceedButton_Click();
    void CancelButton_Click();
    void SelectButton_Click();

    // True from the start of a screen run until its preview is closed.
    bool WaitingOnPreview() const { return waiting_; }
    // Brings the preview this window waits on to the front; false when there is none.
    bool RaisePreview();
    bool EngineOpen() const { return engineOpen_; }
    // Select and Sort works once the saved-query list is part of the program.
    static bool SelectAndSortAvailable();

    // The sort fields a sort list gives: "{Table.Field}" and 1 ascending or 0
    // descending, in order. Without a saved query the bracketed names are fields of the
    // primary table, and a list holding "." (a saved query's list left behind) gives
    // none; with one, the items keep their braces and say their direction.
    struct SortField {
        std::string name;
        std::int16_t direction = 1;
        bool operator==(const SortField&) const = default;
    };
    static std::vector<SortField> SortFields(const std::string& sortList, long queryId, const std::string& tables);

protected:
    void Form_Initialize() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(bool& cancel, fu::forms::UnloadMode mode) override;
    void Form_Unload(bool& cancel) override;

private:
    void FillDefaultTitles();
    void FillAddressTitles();
    void ShowQueryDescription();
    void PrepareReportJob(std::int16_t job);
    void SetJobPrinter(std::int16_t job);
    void SetJobFormulas(std::int16_t job);
    void SetJobTableLocations(std::int16_t job);
    void SetJobSortFields(std::int16_t job);
    void SetJobSectionOptions(std::int16_t job);
    // Waits for the preview's closing, the window's own controls disabled meanwhile.
    void WaitForPreview(std::int16_t job);
    void SetControlsEnabled(bool enabled);
    void DeleteTemporaryQuery();

    bool engineOpen_ = false;
    bool selectionGiven_ = false;
    bool waiting_ = false;
    QPointer<QWidget> preview_;
};
