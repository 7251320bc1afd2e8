#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shared/DetailFormBase.h"

namespace fu::dao {
class Database;
class Recordset;
class Workspace;
}  // namespace fu::dao
namespace fu::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace fu::forms

// One entry of a lookup list, addressed by its list's name and its position (the entries
// have no ID). A new entry takes the position after the list's highest. The list's
// definition says which parts an entry carries: Type 1 a numeric code only, Type 2 an
// abbreviation only, any other both.
class ListEntryDetail : public DetailFormBase {
public:
    ListEntryDetail();
    ~ListEntryDetail() override;

    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;
    fu::forms::TextBox* Text1;
    fu::forms::TextBox* Text2;
    fu::forms::TextBox* Text3;
    fu::forms::TextBox* Text4;
    std::vector<fu::forms::Label*> lblPrompts;

    std::string TableID;
    int PositionID = 0;
    void setTableID(const std::string& listName) override { TableID = listName; }
    void setPositionID(int position) override { PositionID = position; }

    // The position after the highest of the list (1 for an empty list).
    static int GetNextPosition(const std::string& listName);

    void OKButton_Click() override;
    void CancelButton_Click() override;

    fu::dao::Recordset* record() const { return rs_.get(); }

protected:
    void FirstActivation() override;
    void Form_Load() override;
    void CloseRecord() override;

private:
    bool loadEntry();
    void showEntry();
    void showParts();

    std::shared_ptr<fu::dao::Workspace> ws_;
    std::shared_ptr<fu::dao::Database> db_;
    std::shared_ptr<fu::dao::Recordset> rs_;
};
