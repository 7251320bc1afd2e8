/*
 * Ties one field of a data source to one control, both ways. show reads the current row's value
 * and puts it into the control as text, a check state, a combo selection or picture bytes;
 * meanwhile showing_ marks the control's own change signals as echoes to ignore. changed is
 * connected in the constructor to the control's edit signal. It turns the control's content into a
 * Variant suited to the field's type and writes it into the source's pending edit.
 */
#include "platform/forms/FieldBinding.h"

#include "platform/forms/CheckBox.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/ImageBox.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/TypedDate.h"
#include "platform/system/ValueFormat.h"

namespace fu::forms {

using fu::db::JetType;
using fu::db::Variant;

FieldBinding::FieldBinding(DataSource* source, QWidget* control, std::string field)
    : QObject(nullptr), source_(source), control_(control), field_(std::move(field)) {
    // A Label gets no connection: it is only shown, never written back.
    if (auto* t = qobject_cast<TextBox*>(control))
        connect(t, &TextBox::Change, this, [this] { changed(); });
    else if (auto* m = qobject_cast<MaskedBox*>(control))
        connect(m, &MaskedBox::Change, this, [this] { changed(); });
    else if (auto* c = qobject_cast<CheckBox*>(control))
        connect(c, &CheckBox::Click, this, [this] { changed(); });
    else if (auto* d = qobject_cast<DataCombo*>(control))
        connect(d, &DataCombo::Change, this, [this] { changed(); });
    else if (auto* i = qobject_cast<ImageBox*>(control))
        connect(i, &ImageBox::PictureChange, this, [this] { changed(); });
}

// Null and binary values show as empty text; dates use the general date form.
std::string FieldBinding::displayText(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Null:
        case Variant::Kind::Binary:
            return {};
        case Variant::Kind::Date:
            return fu::sys::generalDate(v.toDate());
        default:
            return v.toText();
    }
}

Variant FieldBinding::valueOf(const std::string& text, std::optional<JetType> type) {
    const bool textField = !type || *type == JetType::Text || *type == JetType::Memo;
    // An empty box stores "" into a text field, or one of unknown type, and Null into any other
    // field.
    if (text.empty()) return textField ? Variant(std::string()) : Variant();
    if (type && *type == JetType::Date) {
        // Date text that cannot be read falls through and is sent as typed.
        if (auto date = fu::sys::readDateTime(text)) return Variant(*date);
    }
    // A number box may hold the amount as it was shown ("$1,234.50"); what is no
    // number goes to the engine as typed, which refuses it with its conversion error.
    if (!textField && *type != JetType::Date && *type != JetType::LongBinary && *type != JetType::Boolean) {
        if (auto number = fu::sys::readNumber(text, fu::sys::NumberStyle::Display)) return Variant(*number);
    }
    // Text fields, Boolean and long-binary fields, and text read as neither date nor number reach
    // the engine as the raw string.
    return Variant(text);
}

void FieldBinding::show() {
    if (!source_ || !control_) return;
    const std::optional<Variant> v = source_->currentValue(field_);
    const Variant value = v ? *v : Variant();
    // Setting the control below raises its change signal; showing_ makes changed return at once,
    // so the value shown is never written back as an edit.
    showing_ = true;
    if (auto* t = qobject_cast<TextBox*>(control_)) {
        t->setText(displayText(value));
    } else if (auto* m = qobject_cast<MaskedBox*>(control_)) {
        m->setText(displayText(value));
    } else if (auto* l = qobject_cast<Label*>(control_)) {
        l->setCaption(displayText(value));
    } else if (auto* c = qobject_cast<CheckBox*>(control_)) {
        bool on = false;
        try {
            // A conversion that throws is caught below and leaves the box clear.
            on = !value.isNull() && value.toBool();
        } catch (const fu::sys::RuntimeError&) {
            on = false;  // a value that is no truth value leaves the box clear
        }
        c->setValue(on ? Checked : Unchecked);
    } else if (auto* d = qobject_cast<DataCombo*>(control_)) {
        // Shows "" when no row of the list has the value.
        if (value.isNull() || value.kind() == Variant::Kind::Binary)
            d->setCurrentIndex(-1);
        else
            d->setBoundText(value.toText());
    } else if (auto* i = qobject_cast<ImageBox*>(control_)) {
        // Every value that is not binary, Null included, clears the picture.
        if (value.kind() == Variant::Kind::Binary) {
            const auto& b = value.bytes();
            i->setPictureData(std::string(b.begin(), b.end()));
        } else {
            i->clearPicture();
        }
    }
    showing_ = false;
}

void FieldBinding::changed() {
    if (showing_ || !source_ || !control_) return;
    // Only into a pending edit: a change while none is pending begins no edit and
    // takes no lock (a window whose row is locked elsewhere writes nothing).
    if (!source_->hasCurrentRow() || !source_->editPending()) return;
    const auto type = source_->fieldType(field_);
    // A field the source cannot type writes nothing.
    if (!type) return;
    Variant value;
    if (auto* t = qobject_cast<TextBox*>(control_)) {
        value = valueOf(t->Text(), type);
    } else if (auto* m = qobject_cast<MaskedBox*>(control_)) {
        value = valueOf(m->Text(), type);
    } else if (auto* c = qobject_cast<CheckBox*>(control_)) {
        // A grayed box writes Null.
        value = c->Value() == Grayed ? Variant() : Variant(c->Value() == Checked);
    } else if (auto* d = qobject_cast<DataCombo*>(control_)) {
        // Combo text that matches no row of the list writes Null, not the typed text.
        value = d->MatchedWithList() ? valueOf(d->BoundText(), type) : Variant();
    } else if (auto* i = qobject_cast<ImageBox*>(control_)) {
        const std::string& data = i->pictureData();
        // Empty picture data writes Null.
        value = data.empty() ? Variant() : Variant(Variant::Bytes(data.begin(), data.end()));
    } else {
        return;
    }
    source_->writeValue(field_, value);
}

}  // namespace fu::forms
