/*
 * Ties a control to one field of a DataSource. Signals from the source lead through reload() to
 * the control's load callback; a user's change goes back through beginChange() and commit(), or
 * through write(). The field name is resolved to an index whenever the source becomes active or
 * inactive, and -1 stands for unbound. pending_ marks input not yet stored, and writing_ holds off
 * reloads caused by the control's own change. typedText() and storeText() turn typed text into a
 * field value.
 */
#include "ui/FieldLink.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "base/Error.h"
#include "base/Format.h"
#include "base/Text1252.h"

#include <cstdio>

#include <QTimer>
#include <QWidget>

namespace ui {

FieldLink::FieldLink(QWidget* control) : QObject(control), control_(control) {}

FieldLink::~FieldLink() {
    // src_ is a QPointer, so it is null here if the source was destroyed first.
    if (src_) src_->detach(this);
}

void FieldLink::setDataSource(DataSource* src) {
    // Returning early avoids attaching and connecting the same source twice.
    if (src_ == src) return;
    if (src_) {
        src_->detach(this);
        disconnect(src_, nullptr, this, nullptr);
    }
    src_ = src;
    if (src_) {
        src_->attach(this);
        // The index is looked up before the reload, because load reads the field through it.
        connect(src_, &DataSource::activeChanged, this, [this] { resolve(); reload(); });
        connect(src_, &DataSource::recordChanged, this, [this] { reload(); });
        connect(src_, &DataSource::fieldChanged, this, [this](int f) {
            if (f == field_ && !writing_) reload();
        });
        connect(src_, &DataSource::stateChanged, this, [this] {
            if (stateChanged) stateChanged();
        });
    }
    resolve();
    reload();
    if (stateChanged) stateChanged();
}

void FieldLink::setFieldName(std::string name) {
    // The name may be set before the source or after it; each setter resolves again.
    fieldName_ = std::move(name);
    resolve();
    reload();
}

void FieldLink::resolve() {
    field_ = -1;
    if (src_ && src_->isActive() && !fieldName_.empty()) field_ = src_->dataset()->fieldIndex(fieldName_);
}

const xbase::FieldDef* FieldLink::fieldDef() const {
    if (field_ < 0 || !src_ || !src_->isActive()) return nullptr;
    const auto& f = src_->dataset()->fields();
    return field_ < static_cast<int>(f.size()) ? &f[static_cast<std::size_t>(field_)] : nullptr;
}

Dataset* FieldLink::dataset() const { return src_ ? src_->dataset() : nullptr; }

bool FieldLink::canChange() const { return bound() && src_->canChange(); }

// Marks the control as pending only if the source agreed to edit, so a refused change leaves
// nothing for commit() to store.
bool FieldLink::beginChange() {
    if (!bound()) return false;
    // Going into edit mode may re-read the row; the control keeps what the user just typed.
    writing_ = true;
    bool ok = src_->startEditing();
    writing_ = false;
    if (ok) pending_ = true;
    return ok;
}

// Without a store callback the mark is simply dropped and the commit succeeds. If store fails, the
// mark stays and a later commit tries again.
bool FieldLink::commit() {
    if (!pending_) return true;
    if (!store) { pending_ = false; return true; }
    if (!store()) return false;
    pending_ = false;
    return true;
}

// Returns false without calling w when the field is unbound or the source does not enter edit
// mode; no message is shown here in those cases.
bool FieldLink::write(const std::function<void(Dataset&, int field)>& w, bool refocusOnError) {
    if (!bound()) return false;
    writing_ = true;
    bool editing = src_->startEditing();
    if (editing) {
        try {
            w(*src_->dataset(), field_);
        } catch (const std::exception& e) {
            // Cleared before the message appears, so reloads are no longer held back from then on.
            writing_ = false;
            if (refocusOnError) refuse(e.what());
            else prompt().error(e.what());
            return false;
        }
    }
    writing_ = false;
    return editing;
}

void FieldLink::refuse(const std::string& message) {
    prompt().error(message);
    refocus();
}

void FieldLink::refocus() {
    // The focus is set from the event loop, after a focus change now in progress has finished. The
    // guarded pointer covers a control deleted in the meantime.
    QPointer<QWidget> c = control_;
    QTimer::singleShot(0, control_, [c] {
        if (c) c->setFocus(Qt::OtherFocusReason);
    });
}

void FieldLink::reload() {
    if (writing_) return;
    // Whatever the control still held is given up, since load replaces it with the field's value.
    pending_ = false;
    if (load) load();
}

std::optional<std::string> typedText(const QString& s, const std::string& fieldName) {
    bool lossless = true;
    std::string text = fromQ(s, &lossless);
    if (lossless) return text;
    // Looks for the first character outside Windows-1252 to name it, for example U+0416. Going by
    // UCS-4 reports a surrogate pair as one code.
    for (char32_t cp : s.toUcs4()) {
        if (base::cp1252::fromUnicode(cp) >= 0) continue;
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
        std::string where = fieldName.empty() ? "this box" : "field " + fieldName;
        prompt().error(std::string("The character ") + code + " cannot be stored in " + where + ".");
        break;
    }
    return std::nullopt;
}

void storeText(Dataset& ds, int field, const std::string& text) {
    const xbase::FieldDef& fd = ds.fields().at(static_cast<std::size_t>(field));
    std::string t = text;
    bool blank = t.find_first_not_of(' ') == std::string::npos;
    switch (fd.type) {
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
    case xbase::FieldType::Integer: {
        if (blank) { ds.clearField(field); return; }
        auto n = base::parseNumber(t);
        if (!n) throw base::ValueError("'" + t + "' is not a valid number.");
        // A Numeric field with 2 decimals is stored as Currency; one with 5, or a Float or Integer
        // field, goes through double.
        if (fd.type == xbase::FieldType::Numeric && fd.decimals <= 4) ds.setCurrency(field, base::Currency::fromReal(*n));
        else ds.setFloat(field, static_cast<double>(*n));
        return;
    }
    case xbase::FieldType::Date: {
        auto d = base::parseDate(t);
        if (!d) throw base::ValueError("'" + t + "' is not a valid date.");
        if (d->isBlank()) ds.clearField(field);
        else ds.setDate(field, *d);
        return;
    }
    case xbase::FieldType::Logical: {
        std::string u = base::cp1252::upper(t);
        auto b = u.find_first_not_of(' ');
        // The first character that is not a space decides, in either case: " yes" stores true.
        // Text with no such character counts as F and stores false.
        char c = b == std::string::npos ? 'F' : u[b];
        if (c == 'T' || c == 'Y' || c == '1') ds.setBoolean(field, true);
        else if (c == 'F' || c == 'N' || c == '0') ds.setBoolean(field, false);
        else throw base::ValueError("'" + t + "' is not a valid logical value.");
        return;
    }
    default:
        ds.setString(field, t);
        return;
    }
}

} // namespace ui
