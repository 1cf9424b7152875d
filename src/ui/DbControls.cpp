#include "ui/DbControls.h"
#include <QToolTip>
#include <QFormLayout>
#include <QApplication>
#include "ui/Text.h"
#include "base/Format.h"
#include "base/Text1252.h"
#include "xbase/detail/Numeric.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextBlock>

namespace ui {
namespace {

bool isNumberType(xbase::FieldType t) {
    return t == xbase::FieldType::Numeric || t == xbase::FieldType::Float || t == xbase::FieldType::Integer;
}

QString upperKeepLength(const QString& s) {
    QString out = s;
    for (QChar& c : out) c = c.toUpper();
    return out;
}

std::string withoutBlanks(std::string s) {
    std::erase(s, ' ');
    return s;
}

// Memo text in the control has "\n" line ends; the field holds CR LF.
std::string toStoredLines(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\n') out += "\r\n";
        else out += c;
    }
    return out;
}

QString fromStoredLines(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
            out += '\n';
        } else {
            out += s[i];
        }
    }
    return toQ(out);
}

std::string rtrim(std::string s) {
    auto e = s.find_last_not_of(' ');
    s.erase(e == std::string::npos ? 0 : e + 1);
    return s;
}

} // namespace

bool isControlFocusChange(Qt::FocusReason r) {
    return r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason && r != Qt::MenuBarFocusReason;
}

// ---------------------------------------------------------------- DbEdit

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent), link_(this) {
    link_.load = [this] { load(); };
    link_.store = [this] { return store(); };
    link_.stateChanged = [this] { updateState(); };
    connect(this, &QLineEdit::textEdited, this, &DbEdit::onEdited);
}

DbEdit::DbEdit(const QString& objectName, QWidget* parent) : DbEdit(parent) { setObjectName(objectName); }

void DbEdit::setMaxLength(int n) {
    ownMaxLength_ = n;
    load();
}

void DbEdit::setDisplayFormat(std::string pattern) {
    displayFormat_ = std::move(pattern);
    load();
}

void DbEdit::setEditMask(std::string m) {
    editMask_ = std::move(m);
    load();
}

void DbEdit::setDataReadOnly(bool on) {
    dataReadOnly_ = on;
    updateState();
}

EditMask DbEdit::mask() const {
    if (!editMask_.empty()) return EditMask::parse(editMask_);
    if (link_.bound()) {
        std::string m = link_.dataSource()->format(link_.fieldName()).editMask;
        if (!m.empty()) return EditMask::parse(m);
    }
    return {};
}

bool DbEdit::isDateField() const {
    const auto* fd = link_.fieldDef();
    return fd && fd->type == xbase::FieldType::Date;
}

bool DbEdit::isNumberField() const {
    const auto* fd = link_.fieldDef();
    return fd && isNumberType(fd->type);
}

void DbEdit::applyMask() {
    QString qm = QString::fromLatin1(mask().qtMask().c_str());
    if (inputMask() != qm) setInputMask(qm);
    int limit = 32767;
    if (ownMaxLength_ > 0) limit = ownMaxLength_;
    else if (const auto* fd = link_.fieldDef(); fd && fd->type == xbase::FieldType::Char) limit = fd->width;
    if (qm.isEmpty() && maxLength() != limit) QLineEdit::setMaxLength(limit);
    // A short field gets a box of its width, so that the box shows how much it takes.
    if (limit <= 30) {
        const int w = fontMetrics().horizontalAdvance(QLatin1Char('W')) * (limit + 1) + 12;
        if (maximumWidth() != w) setMaximumWidth(std::max(w, 40));
    }
}

void DbEdit::show(const QString& text) {
    loading_ = true;
    if (QLineEdit::text() != text || !inputMask().isEmpty()) setText(text);
    accepted_ = QLineEdit::text();
    loading_ = false;
}

void DbEdit::load() {
    origin_.reset();
    applyMask();
    if (!link_.bound()) {
        if (link_.dataSource() && !link_.fieldName().empty()) show({});
        updateState();
        return;
    }
    DataSource* src = link_.dataSource();
    std::string s;
    if (!mask().empty() || hasFocus()) s = src->editText(link_.field());
    else s = src->displayText(link_.field(), displayFormat_);
    // An upper-case edit shows capitals; the field changes only when the user types.
    show(upper_ ? upperKeepLength(toQ(s)) : toQ(s));
    updateState();
}

void DbEdit::updateState() {
    bool ro = dataReadOnly_ || (link_.bound() && !link_.canChange());
    if (isReadOnly() != ro) setReadOnly(ro);
}

std::string DbEdit::value() const {
    EditMask m = mask();
    if (m.empty()) return fromQ(text());
    std::string shown = fromQ(displayText());
    return m.isBlank(shown) ? std::string() : rtrim(m.value(shown));
}

void DbEdit::setValue(std::string_view text) { show(toQ(text)); }

void DbEdit::onEdited(const QString& typed) {
    if (loading_) return;
    QString t = typed;
    if (upper_) {
        QString up = upperKeepLength(t);
        if (up != t) {
            int pos = cursorPosition();
            loading_ = true;
            setText(up);
            setCursorPosition(pos);
            loading_ = false;
            t = up;
        }
    }
    auto revert = [this] {
        int pos = cursorPosition();
        loading_ = true;
        setText(accepted_);
        setCursorPosition(std::max(0, pos - 1));
        loading_ = false;
    };
    if (!link_.bound()) {
        if (!typedText(t, {})) revert();
        else accepted_ = t;
        return;
    }
    // While the row is held elsewhere the box keeps what is typed, for the next try.
    if (held_) { accepted_ = t; return; }
    if (!link_.beginChange()) {
        if (link_.dataSource() && link_.dataSource()->heldElsewhere()) {
            held_ = true;
            accepted_ = t;
            return;
        }
        revert();
        return;
    }
    if (!origin_) origin_ = link_.dataSource()->editText(link_.field());
    const xbase::FieldDef* fd = link_.fieldDef();
    EditMask m = mask();
    std::string text;
    if (!m.empty()) {
        std::string shown = fromQ(displayText());
        if (isDateField()) {
            // A date goes in once it is whole; until then (and for a cleared box, until it is
            // left) the control holds it.
            if (m.isBlank(shown) || !m.isComplete(shown)) { accepted_ = QLineEdit::text(); return; }
            text = withoutBlanks(m.value(shown));
            if (!base::parseDate(text)) { accepted_ = QLineEdit::text(); return; }
        } else {
            auto tt = typedText(t, fd->name);
            if (!tt) { revert(); return; }
            text = m.isBlank(shown) ? std::string() : rtrim(m.value(shown));
        }
    } else {
        auto tt = typedText(t, fd->name);
        if (!tt) { revert(); return; }
        text = *tt;
        if (isDateField()) { accepted_ = t; return; }
        // A ruled field is checked whole, when it is left.
        if (rule_) { accepted_ = t; return; }
        // A number goes in while it reads as one; a cleared box blanks the field when left.
        if (isNumberField() && !base::parseNumber(text)) {
            accepted_ = t;
            return;
        }
        if (isNumberField()) {
            if (auto why = numberRefusal(text)) {
                refuseNumber(*why);
                return;
            }
        }
    }
    if (link_.write([&](Dataset& ds, int f) { storeText(ds, f, text); })) {
        link_.setPending(false);
        accepted_ = QLineEdit::text();
    } else {
        revert();
    }
}

bool DbEdit::store() {
    if (!link_.bound()) return true;
    EditMask m = mask();
    std::string text;
    if (!m.empty()) {
        std::string shown = fromQ(displayText());
        if (m.isBlank(shown)) text.clear();
        else if (!m.isComplete(shown)) {
            link_.refuse("'" + shown + "' is not a valid " + (isDateField() ? "date." : "entry for the pattern."));
            return false;
        } else {
            text = m.value(shown);
            text = isDateField() ? withoutBlanks(text) : rtrim(text);
        }
    } else {
        auto t = typedText(QLineEdit::text(), link_.fieldName());
        if (!t) {
            link_.refocus();
            return false;
        }
        text = *t;
        if (isNumberField()) {
            if (auto why = numberRefusal(text)) {
                refuseNumber(*why);
                return false;
            }
        }
        if (rule_) {
            // The typed text stays in the box to be mended.
            if (auto why = rule_(text)) {
                link_.refuse(*why);
                return false;
            }
        }
    }
    return link_.write([&](Dataset& ds, int f) { storeText(ds, f, text); }, true);
}

std::optional<std::string> DbEdit::numberRefusal(const std::string& text) const {
    const xbase::FieldDef* fd = link_.fieldDef();
    if (!fd) return std::nullopt;
    auto plain = xbase::detail::normalizeNumber(text);
    if (!plain) return std::nullopt;
    const bool negative = plain->find_first_of("123456789") != std::string::npos && (*plain)[0] == '-';
    if (nonNegative_ && negative) return fd->name + " cannot be negative; the entry " + text + " is refused.";
    if (fd->type == xbase::FieldType::Integer) return std::nullopt;
    // The largest number the field holds, to name in the message.
    const int whole = fd->width - (fd->decimals > 0 ? fd->decimals + 1 : 0);
    std::string largest = whole > 0 ? std::string(static_cast<std::size_t>(whole), '9') : "0";
    if (fd->decimals > 0) largest += "." + std::string(static_cast<std::size_t>(fd->decimals), '9');
    const std::string limit = fd->name + " holds numbers up to " + largest +
                              (fd->decimals > 0 ? " with " + std::to_string(fd->decimals) + " decimals"
                                                : std::string(" without decimals"));
    // More decimals than the field keeps would be cut off, not stored.
    if (auto dot = plain->find('.'); dot != std::string::npos) {
        std::string decimals = plain->substr(dot + 1);
        while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
        if (static_cast<int>(decimals.size()) > fd->decimals) return limit + "; the entry " + text + " is refused.";
    }
    if (!xbase::detail::fitNumber(*plain, fd->width, fd->decimals)) return limit + "; the entry " + text + " is refused.";
    return std::nullopt;
}

void DbEdit::refuseNumber(const std::string& message) {
    // The field goes back to what it held when the entry began, not to the part of the entry
    // that still fitted.
    if (origin_) {
        const std::string before = *origin_;
        link_.write([&](Dataset& ds, int f) { storeText(ds, f, before); });
    }
    link_.setPending(false);
    origin_.reset();
    loading_ = true;
    setText(toQ(link_.dataSource()->editText(link_.field())));
    accepted_ = QLineEdit::text();
    loading_ = false;
    selectAll();
    link_.refuse(message);
}

void DbEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (!isControlFocusChange(e->reason())) return;
    if (link_.bound() && mask().empty() && !link_.pending()) {
        load();
        if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) selectAll();
    }
    emit entered();
}

void DbEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (!isControlFocusChange(e->reason())) return;
    if (held_) {
        // Another try at the row; held still, the text stays and the box keeps the focus.
        held_ = false;
        link_.setPending(true);
        if (!link_.commit()) {
            held_ = link_.dataSource() && link_.dataSource()->heldElsewhere();
            if (held_) link_.refocus();
            return;
        }
    }
    if (!link_.commit()) return;
    load();
    emit exited();
}

void DbEdit::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && held_) {
        held_ = false;
        link_.setPending(false);
        link_.reload();
        selectAll();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape && link_.bound() && (link_.pending() || origin_)) {
        // Esc takes back the whole entry: the field gets the value it had when typing began
        // (a number goes in as it is typed, so it may hold part of the entry by now).
        if (origin_) {
            const std::string before = *origin_;
            link_.write([&](Dataset& ds, int f) { storeText(ds, f, before); });
        }
        link_.reload();
        selectAll();
        e->accept();
        return;
    }
    // A character past the field's width is not taken: say so rather than drop it unseen.
    if (inputMask().isEmpty() && maxLength() < 32767 && !hasSelectedText() && !isReadOnly() &&
        QLineEdit::text().size() >= maxLength() && !e->text().isEmpty() && e->text().at(0).isPrint() &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QApplication::beep();
        QToolTip::showText(mapToGlobal(rect().bottomLeft()),
                           QStringLiteral("%1 holds %2 characters.").arg(toQ(fieldCaption())).arg(maxLength()), this);
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

std::string DbEdit::fieldCaption() const {
    // The caption of the label that names this box, else the field's name.
    if (QWidget* p = parentWidget())
        for (QLabel* l : p->findChildren<QLabel*>())
            if (l->buddy() == this && !l->text().isEmpty()) {
                QString t = l->text();
                t.remove(QLatin1Char('&'));
                t = t.trimmed();
                if (t.endsWith(QLatin1Char(':'))) t.chop(1);
                return fromQ(t);
            }
    if (QWidget* p = parentWidget())
        if (auto* form = qobject_cast<QFormLayout*>(p->layout()))
            if (auto* l = qobject_cast<QLabel*>(form->labelForField(const_cast<DbEdit*>(this))))
                return fromQ(l->text().remove(QLatin1Char('&')).trimmed());
    return link_.fieldName().empty() ? fromQ(objectName()) : link_.fieldName();
}

// ---------------------------------------------------------------- DbCheckBox

DbCheckBox::DbCheckBox(QWidget* parent) : QCheckBox(parent), link_(this) {
    link_.load = [this] { load(); };
}

DbCheckBox::DbCheckBox(const QString& objectName, const QString& caption, QWidget* parent) : DbCheckBox(parent) {
    setObjectName(objectName);
    setText(caption);
}

void DbCheckBox::setValues(std::string checked, std::string unchecked) {
    checked_ = std::move(checked);
    unchecked_ = std::move(unchecked);
    load();
}

void DbCheckBox::load() {
    if (!link_.bound()) return;
    const auto* fd = link_.fieldDef();
    Dataset* ds = link_.dataset();
    bool on = false;
    try {
        if (link_.dataSource()->state() == xbase::State::Browse && ds->isEmpty()) on = false;
        else if (fd->type == xbase::FieldType::Logical) on = ds->asBoolean(link_.field());
        else on = base::cp1252::upper(rtrim(ds->asString(link_.field()))) == base::cp1252::upper(checked_);
    } catch (const std::exception&) {
        on = false;
    }
    setChecked(on);
}

void DbCheckBox::nextCheckState() {
    if (!link_.bound()) {
        QCheckBox::nextCheckState();
        return;
    }
    if (!link_.beginChange()) return;
    bool on = !isChecked();
    bool logical = link_.fieldDef()->type == xbase::FieldType::Logical;
    if (link_.write([&](Dataset& ds, int f) {
            if (logical) ds.setBoolean(f, on);
            else ds.setString(f, on ? checked_ : unchecked_);
        })) {
        setChecked(on);
        link_.setPending(false);
    }
}

void DbCheckBox::focusInEvent(QFocusEvent* e) {
    QCheckBox::focusInEvent(e);
    if (isControlFocusChange(e->reason())) emit entered();
}

void DbCheckBox::focusOutEvent(QFocusEvent* e) {
    QCheckBox::focusOutEvent(e);
    if (isControlFocusChange(e->reason())) emit exited();
}

// ---------------------------------------------------------------- DbComboBox

DbComboBox::DbComboBox(QWidget* parent) : QComboBox(parent), link_(this) {
    link_.load = [this] { load(); };
    link_.stateChanged = [this] { load(); };
    connect(this, &QComboBox::currentIndexChanged, this, &DbComboBox::chosen);
}

DbComboBox::DbComboBox(const QString& objectName, QWidget* parent) : DbComboBox(parent) { setObjectName(objectName); }

void DbComboBox::addValue(std::string shown, std::string stored) {
    loading_ = true;
    std::string s = stored.empty() ? shown : stored;
    addItem(toQ(shown), toQ(s));
    setCurrentIndex(-1);
    loading_ = false;
    if (isEditable() && lineEdit())
        connect(lineEdit(), &QLineEdit::textEdited, this, &DbComboBox::typed, Qt::UniqueConnection);
    load();
}

void DbComboBox::setValues(const std::vector<std::string>& items) {
    loading_ = true;
    clear();
    loading_ = false;
    for (const auto& i : items) addValue(i);
}

std::string DbComboBox::value() const {
    int i = currentIndex();
    if (i >= 0 && (!isEditable() || currentText() == itemText(i))) return fromQ(itemData(i).toString());
    return isEditable() ? fromQ(currentText()) : std::string();
}

void DbComboBox::setValue(std::string_view stored) {
    loading_ = true;
    int i = findData(toQ(stored));
    setCurrentIndex(i);
    if (i < 0 && isEditable()) setEditText(toQ(stored));
    accepted_ = currentText();
    loading_ = false;
}

void DbComboBox::load() {
    if (isEditable() && lineEdit())
        connect(lineEdit(), &QLineEdit::textEdited, this, &DbComboBox::typed, Qt::UniqueConnection);
    if (!link_.bound()) return;
    std::string v;
    if (!(link_.dataSource()->state() == xbase::State::Browse && link_.dataset()->isEmpty())) {
        try { v = rtrim(link_.dataset()->asString(link_.field())); } catch (const std::exception&) {}
    }
    setValue(v);
}

void DbComboBox::chosen(int index) {
    if (loading_ || !link_.bound()) return;
    std::string stored = index >= 0 ? fromQ(itemData(index).toString()) : std::string();
    if (!link_.beginChange() || !link_.write([&](Dataset& ds, int f) { storeText(ds, f, stored); })) {
        link_.reload();
        return;
    }
    link_.setPending(false);
    // Going into edit mode re-reads the row, which put the box back on the value before the
    // choice; the box shows what was chosen and stored.
    if (currentIndex() != index) {
        loading_ = true;
        setCurrentIndex(index);
        loading_ = false;
    }
    accepted_ = currentText();
}

void DbComboBox::typed(const QString& text) {
    if (loading_) return;
    QString t = upper_ ? upperKeepLength(text) : text;
    auto revert = [this] {
        loading_ = true;
        setEditText(accepted_);
        loading_ = false;
    };
    if (t != text) {
        loading_ = true;
        int pos = lineEdit()->cursorPosition();
        setEditText(t);
        lineEdit()->setCursorPosition(pos);
        loading_ = false;
    }
    if (!link_.bound()) {
        if (!typedText(t, {})) revert();
        else accepted_ = t;
        return;
    }
    auto tt = typedText(t, link_.fieldName());
    if (!tt || !link_.beginChange()) { revert(); return; }
    if (link_.write([&](Dataset& ds, int f) { storeText(ds, f, *tt); })) {
        link_.setPending(false);
        accepted_ = t;
    } else {
        revert();
    }
}

void DbComboBox::focusInEvent(QFocusEvent* e) {
    QComboBox::focusInEvent(e);
    if (isControlFocusChange(e->reason())) emit entered();
}

void DbComboBox::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    if (isControlFocusChange(e->reason())) emit exited();
}

// ---------------------------------------------------------------- DbMemo

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent), link_(this) {
    link_.load = [this] { load(); };
    link_.stateChanged = [this] { updateState(); };
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::edited);
}

DbMemo::DbMemo(const QString& objectName, QWidget* parent) : DbMemo(parent) { setObjectName(objectName); }

std::string DbMemo::value() const { return toStoredLines(fromQ(toPlainText())); }

void DbMemo::setValue(std::string_view text) {
    loading_ = true;
    setPlainText(fromStoredLines(std::string(text)));
    accepted_ = toPlainText();
    loading_ = false;
}

void DbMemo::load() {
    if (!link_.bound()) return;
    std::string v;
    if (!(link_.dataSource()->state() == xbase::State::Browse && link_.dataset()->isEmpty())) {
        try { v = link_.dataset()->asString(link_.field()); } catch (const std::exception&) {}
    }
    setValue(v);
    updateState();
}

void DbMemo::updateState() {
    bool ro = link_.bound() && !link_.canChange();
    if (isReadOnly() != ro) setReadOnly(ro);
}

void DbMemo::edited() {
    if (loading_) return;
    auto revert = [this] {
        int pos = textCursor().position();
        loading_ = true;
        setPlainText(accepted_);
        QTextCursor c = textCursor();
        c.setPosition(std::min<int>(std::max(0, pos - 1), static_cast<int>(accepted_.size())));
        setTextCursor(c);
        loading_ = false;
    };
    QString now = toPlainText();
    auto tt = typedText(now, link_.fieldName());
    if (!tt) { revert(); return; }
    if (!link_.bound()) { accepted_ = now; return; }
    if (!link_.beginChange()) { revert(); return; }
    std::string stored = toStoredLines(*tt);
    if (link_.write([&](Dataset& ds, int f) { ds.setString(f, stored); })) {
        link_.setPending(false);
        accepted_ = now;
    } else {
        revert();
    }
}

void DbMemo::focusInEvent(QFocusEvent* e) {
    QPlainTextEdit::focusInEvent(e);
    if (isControlFocusChange(e->reason())) emit entered();
}

void DbMemo::focusOutEvent(QFocusEvent* e) {
    QPlainTextEdit::focusOutEvent(e);
    if (isControlFocusChange(e->reason())) emit exited();
}

// ---------------------------------------------------------------- DbLabel

DbLabel::DbLabel(QWidget* parent) : QLabel(parent), link_(this) {
    link_.load = [this] { load(); };
}

DbLabel::DbLabel(const QString& objectName, QWidget* parent) : DbLabel(parent) { setObjectName(objectName); }

void DbLabel::setDisplayFormat(std::string pattern) {
    displayFormat_ = std::move(pattern);
    load();
}

void DbLabel::load() {
    if (!link_.bound()) {
        if (link_.dataSource()) setText({});
        return;
    }
    setText(toQ(link_.dataSource()->displayText(link_.field(), displayFormat_)));
}

} // namespace ui
