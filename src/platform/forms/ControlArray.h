#pragma once

#include <map>
#include <string>

#include "platform/forms/Control.h"
#include "platform/system/RuntimeError.h"

namespace fu::forms {

// An indexed family of controls sharing one name, such as lblPrompt(0..2):
//   lblPrompt.add(0, add<Label>("lblPrompt"));
//   lblPrompt(1)->setCaption("...");
template <class T>
class ControlArray {
public:
    explicit ControlArray(std::string name = {}) : name_(std::move(name)) {}

    T* add(int index, T* control) {
        control->setIndex(index);
        items_[index] = control;
        return control;
    }
    // Error 340 for an index that has no element, as the original raises.
    T* operator()(int index) const {
        auto it = items_.find(index);
        if (it == items_.end())
            throw fu::sys::RuntimeError(340, "Control array element '" + std::to_string(index) + "' doesn't exist");
        return it->second;
    }
    bool exists(int index) const { return items_.count(index) > 0; }
    int Count() const { return static_cast<int>(items_.size()); }
    int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
    int UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
    const std::string& name() const { return name_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::string name_;
    std::map<int, T*> items_;
};

}  // namespace fu::forms
