#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Errors.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/TextCase.h"

namespace fu::dao {

// A DAO collection: items by position (from 0) and by name (no regard to case, as the
// engine names objects), Append and Delete. A collection that belongs to a stored
// object passes its appends and deletes on to the engine through the hooks first, so
// an item the engine refuses never joins the list.
template <class T>
class Collection {
public:
    using Ptr = std::shared_ptr<T>;
    using AppendHook = std::function<void(const Ptr&)>;
    using DeleteHook = std::function<void(const Ptr&)>;

    int Count() const { return static_cast<int>(items_.size()); }

    Ptr Item(int index) const {
        if (index < 0 || index >= Count()) fu::db::raise(fu::db::ErrorCode::NoSuchField);
        return items_[static_cast<std::size_t>(index)];
    }
    Ptr Item(const std::string& name) const {
        Ptr p = find(name);
        if (!p) fu::db::raise(fu::db::ErrorCode::NoSuchField);
        return p;
    }
    Ptr operator[](int index) const { return Item(index); }
    Ptr operator[](const std::string& name) const { return Item(name); }
    Ptr operator[](const char* name) const { return Item(std::string(name)); }

    Ptr find(const std::string& name) const {
        for (const auto& p : items_) {
            if (sameName(p->Name(), name)) return p;
        }
        return nullptr;
    }

    // A stored object's collection lets the engine refuse a name it has already (with
    // the engine's own number); a plan's collection refuses it with 3367.
    void Append(const Ptr& item) {
        if (onAppend_) {
            onAppend_(item);
        } else if (find(item->Name())) {
            throw fu::sys::RuntimeError(3367,
                                        "Cannot append. An object with that name already exists in the collection.");
        }
        items_.push_back(item);
    }
    void Delete(const std::string& name) {
        Ptr p = Item(name);
        if (onDelete_) onDelete_(p);
        std::erase(items_, p);
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // Layer use: fill without the hooks (items read back from the engine).
    void setHooks(AppendHook onAppend, DeleteHook onDelete) {
        onAppend_ = std::move(onAppend);
        onDelete_ = std::move(onDelete);
    }
    void assign(std::vector<Ptr> items) { items_ = std::move(items); }
    void addLoaded(const Ptr& item) { items_.push_back(item); }

    static bool sameName(const std::string& a, const std::string& b) { return fu::sys::equalsIgnoringAsciiCase(a, b); }

private:
    std::vector<Ptr> items_;
    AppendHook onAppend_;
    DeleteHook onDelete_;
};

}  // namespace fu::dao
