#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/RowSource.h"

namespace fu::forms {

// Rows held in memory, or made on demand by a function of the row number: for
// windows that show a computed list, and for tests of grids.
class MemoryRowSource : public RowSource {
public:
    explicit MemoryRowSource(std::vector<std::string> columns, std::vector<RowValues> rows = {});
    // Rows made by makeRow(0 .. count-1) when fetched.
    MemoryRowSource(std::vector<std::string> columns, int count, std::function<RowValues(int)> makeRow);

    std::vector<std::string> columnNames() const override { return columns_; }
    int rowCount() const override;
    void refresh() override { ++refreshes_; }
    int refreshCount() const { return refreshes_; }

    void setRows(std::vector<RowValues> rows);

protected:
    std::vector<RowValues> fetchRows(int first, int count) override;

private:
    std::vector<std::string> columns_;
    std::vector<RowValues> rows_;
    int count_ = -1;  // with a row maker
    std::function<RowValues(int)> makeRow_;
    int refreshes_ = 0;
};

}  // namespace fu::forms
