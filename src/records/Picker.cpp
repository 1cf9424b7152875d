#include "records/Picker.h"

#include "base/Text1252.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace records {

namespace {

QString Q(std::string_view s)
{
    return ui::toQ(s);
}

int FieldWidth(const xbase::Table& t, const char* field, int fallback)
{
    if (!t.isOpen())
        return fallback;
    const int i = t.fieldIndex(field);
    return i < 0 ? fallback : t.fields()[static_cast<std::size_t>(i)].width;
}

std::string Padded(std::string text, int width)
{
    if (static_cast<int>(text.size()) < width)
        text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

} // namespace

TPicker::TPicker(PickerSetup setup, QWidget* parent) : ui::ModalWindow(parent), setup_(std::move(setup))
{
    setObjectName(QString::fromLatin1(setup_.objectName));
    setWindowTitle(Q(setup_.caption));
    resize(640, 420);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    topLayout = new QGridLayout(top);
    lblSearchBy = new QLabel(Q(setup_.sorts.front().label), top);
    lblSearchBy->setObjectName(QStringLiteral("lblSearchBy"));
    edtSearch = new QLineEdit(top);
    edtSearch->setObjectName(QString::fromLatin1(setup_.editName));
    edtSearch->setToolTip(Q(setup_.editHint));
    lblSearchBy->setBuddy(edtSearch);
    lblSortBy = new QLabel(QStringLiteral("Sort By"), top);
    lblSortBy->setObjectName(QStringLiteral("lblSortBy"));
    cbxSortBy = new QComboBox(top);
    cbxSortBy->setObjectName(QStringLiteral("cbxSortBy"));
    for (const PickerSort& s : setup_.sorts)
        cbxSortBy->addItem(Q(s.item));
    lblSortBy->setBuddy(cbxSortBy);
    ckbxShowInactive = new QCheckBox(Q(setup_.inactiveCaption), top);
    ckbxShowInactive->setObjectName(QStringLiteral("ckbxShowInactive"));
    topLayout->addWidget(lblSearchBy, 0, 0);
    topLayout->addWidget(lblSortBy, 0, 1);
    topLayout->addWidget(edtSearch, 1, 0);
    topLayout->addWidget(cbxSortBy, 1, 1);
    topLayout->addWidget(ckbxShowInactive, 1, 2);
    // A table without an inactive flag shows every row; one order needs no choice of order.
    ckbxShowInactive->setVisible(hasInactive());
    lblSortBy->setVisible(setup_.sorts.size() > 1);
    cbxSortBy->setVisible(setup_.sorts.size() > 1);

    dbgSelect = new ui::DbGrid(QString::fromLatin1(setup_.gridName), this);
    dbgSelect->setToolTip(Q(setup_.gridHint));
    dbgSelect->setReadOnly(true);
    dbgSelect->setRowSelect(true);
    // A picker over tens of thousands of rows reads only those around the one it stands on.
    dbgSelect->setWindowed(true);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    btnSelect = new QPushButton(QStringLiteral("&OK"), bottom);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    if (*setup_.okHint)
        btnSelect->setToolTip(Q(setup_.okHint));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), bottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    DBNavigator1 = new ui::DbNavigator(QStringLiteral("DBNavigator1"), bottom);
    DBNavigator1->setVisibleButtons(
        {ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next, ui::NavButton::Last, ui::NavButton::Refresh});
    AddBtn = new QPushButton(QStringLiteral("&Add"), bottom);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setToolTip(Q(setup_.addHint));
    AddBtn->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    bottomLayout->addWidget(btnSelect);
    bottomLayout->addWidget(btnCancel);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(DBNavigator1);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(AddBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(dbgSelect, 1);
    layout->addWidget(bottom);

    setDefaultButton(btnSelect);
    setCancelButton(btnCancel);
    ui::setTabOrder({edtSearch, cbxSortBy, ckbxShowInactive, dbgSelect, btnSelect, btnCancel, AddBtn});

    edtSearch->installEventFilter(this);
    connect(edtSearch, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (syncing_)
            return;
        // Keys the search does not take itself (a paste, Delete, letters beyond "z") reach the
        // edit: the search text follows what the edit then shows.
        searchText_ = base::cp1252::upper(ui::fromQ(text)).substr(0, static_cast<std::size_t>(searchWidth()));
        showSearchText();
        LocateSearchText();
    });
    connect(cbxSortBy, &QComboBox::currentIndexChanged, this, [this] { sortChange(); });
    connect(ckbxShowInactive, &QCheckBox::toggled, this, [this] { showInactiveClick(); });
    connect(dbgSelect, &ui::DbGrid::dblClick, this, [this] { chooseRow(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { chooseRow(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { cancelClick(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { addClick(); });
}

void TPicker::setShowAdd(bool show)
{
    AddBtn->setVisible(show);
}

bool TPicker::event(QEvent* e)
{
    if (e->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "ShowAdd")
        setShowAdd(property("ShowAdd").toBool());
    return ui::ModalWindow::event(e);
}

int TPicker::searchWidth() const
{
    return FieldWidth(table(), sort().field, 10);
}

void TPicker::showSearchText()
{
    syncing_ = true;
    edtSearch->setText(Q(searchText_));
    edtSearch->setCursorPosition(static_cast<int>(edtSearch->text().size()));
    syncing_ = false;
}

void TPicker::setSearchText(std::string text)
{
    searchText_ = std::move(text);
    showSearchText();
}

void TPicker::focusSearch()
{
    edtSearch->setFocus(Qt::OtherFocusReason);
}

void TPicker::positionNearest()
{
    xbase::Table& t = table();
    if (!t.isOpen())
        return;
    t.findNearest(Padded(ui::fromQ(edtSearch->text()), edtSearch->maxLength()));
}

void TPicker::openPicker(const std::string& current)
{
    xbase::Table& t = table();
    dbgSelect->setDataSource(setup_.source);
    std::vector<ui::GridColumn> columns;
    for (const PickerColumn& c : setup_.columns)
        columns.push_back({c.field, c.title});
    dbgSelect->setColumns(std::move(columns));
    DBNavigator1->setDataSource(setup_.source);

    sort_ = 0;
    edtSearch->setMaxLength(FieldWidth(t, setup_.keyField, 10));
    searchText_ = current;
    showSearchText();
    // The filter goes on before the grid is positioned: switching it on moves the table to
    // its first row, which would leave the grid away from the current row.
    if (t.isOpen()) {
        try {
            if (hasInactive()) {
                // After an update that closed most accounts the filter hides nearly every row.
                t.setFilterMemo(true);
                t.setFilter(InactiveFilter);
            }
            t.setIndexTag(sort().tag);
            positionNearest();
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
    }
    const QSignalBlocker quiet(cbxSortBy);
    cbxSortBy->setCurrentIndex(0);
}

void TPicker::removeFilter()
{
    xbase::Table& t = table();
    t.setFilterMemo(false);
    try {
        if (t.isOpen())
            t.setFilter("");
    } catch (const std::exception&) {
    }
}

bool TPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtSearch && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        if (ke->key() == Qt::Key_Backspace)
            return searchKeyPress(QChar(8));
        if (ke->key() == Qt::Key_Escape) {
            // An Escape with nothing typed is the dialog's: it cancels.
            if (searchText_.empty())
                return false;
            return searchKeyPress(QChar(27));
        }
        const QString text = ke->text();
        if (text.size() == 1 && text[0].unicode() >= 32)
            return searchKeyPress(text[0]);
    }
    return ui::ModalWindow::eventFilter(watched, event);
}

bool TPicker::searchKeyPress(QChar key)
{
    const std::string typed = ui::fromQ(QString(key));
    const char c = typed.empty() ? '\0' : base::cp1252::upper(typed[0]);
    const auto code = static_cast<unsigned char>(c);
    if (code == 8) {
        if (!searchText_.empty())
            searchText_.pop_back();
    } else if (code == 27) {
        searchText_.clear();
    } else if (code >= 32 && code <= 122) {
        const int pos = edtSearch->cursorPosition();
        if (pos < searchWidth()) {
            if (edtSearch->hasSelectedText()) {
                const auto start = static_cast<std::size_t>(edtSearch->selectionStart());
                const auto length = static_cast<std::size_t>(edtSearch->selectedText().size());
                if (start <= searchText_.size())
                    searchText_.replace(start, length, 1, c);
            } else {
                searchText_.insert(std::min(static_cast<std::size_t>(pos), searchText_.size()), 1, c);
            }
        }
    } else {
        return false;
    }
    showSearchText();
    LocateSearchText();
    return true;
}

void TPicker::LocateSearchText()
{
    xbase::Table& t = table();
    if (!t.isOpen())
        return;
    try {
        if (searchText_.empty())
            t.first();
        else
            t.findNearest(searchText_);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TPicker::sortChange()
{
    const std::string text = base::cp1252::upper(ui::fromQ(cbxSortBy->currentText()));
    // The first sort whose word the combo text holds, else the one without a word.
    std::size_t chosen = setup_.sorts.size();
    for (std::size_t i = 0; i < setup_.sorts.size() && chosen == setup_.sorts.size(); ++i)
        if (*setup_.sorts[i].match && text.find(setup_.sorts[i].match) != std::string::npos)
            chosen = i;
    for (std::size_t i = 0; i < setup_.sorts.size() && chosen == setup_.sorts.size(); ++i)
        if (!*setup_.sorts[i].match)
            chosen = i;
    sort_ = chosen < setup_.sorts.size() ? chosen : 0;
    lblSearchBy->setText(Q(sort().label));
    xbase::Table& t = table();
    edtSearch->setMaxLength(searchWidth());
    searchText_.clear();
    if (t.isOpen() && !t.isEmpty() && !t.eof())
        searchText_ = t.asString(sort().field);
    // An order of upper-cased texts: a text as stored ("Smith") would sort after its own key
    // and move the grid off the row it came from.
    if (sort().upper)
        searchText_ = base::cp1252::upper(searchText_);
    try {
        if (t.isOpen())
            t.setIndexTag(sort().tag);
        showSearchText();
        positionNearest();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    update();
}

void TPicker::showInactiveClick()
{
    xbase::Table& t = table();
    if (!t.isOpen())
        return;
    if (hasInactive())
        t.setFilter(ckbxShowInactive->isChecked() ? "" : InactiveFilter);
    LocateSearchText();
}

std::string TPicker::chosenKey() const
{
    const xbase::Table& t = table();
    std::string key;
    if (t.isOpen() && !t.isEmpty() && !t.eof())
        key = t.asString(setup_.keyField);
    return key;
}

void TPicker::cancelClick()
{
    setModalResult(ui::mrCancel);
}

} // namespace records
