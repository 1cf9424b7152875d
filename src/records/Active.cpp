#include "records/Active.h"

#include "base/Text1252.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/Placeholders.h"
#include "records/NewAccount.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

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

xbase::Table& Borrowers()
{
    return Data->tblBorrowers;
}


} // namespace

TfrmActive::TfrmActive(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmActive"));
    setWindowTitle(QStringLiteral("Select A Borrower"));
    resize(640, 420);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    auto* topLayout = new QGridLayout(top);
    lblSearchBy = new QLabel(QStringLiteral("Enter Borrower Account Number"), top);
    lblSearchBy->setObjectName(QStringLiteral("lblSearchBy"));
    edtBorrower = new QLineEdit(top);
    edtBorrower->setObjectName(QStringLiteral("edtBorrower"));
    edtBorrower->setToolTip(QStringLiteral("Enter account number to find."));
    lblSearchBy->setBuddy(edtBorrower);
    lblSortBy = new QLabel(QStringLiteral("Sort By"), top);
    lblSortBy->setObjectName(QStringLiteral("lblSortBy"));
    cbxSortBy = new QComboBox(top);
    cbxSortBy->setObjectName(QStringLiteral("cbxSortBy"));
    cbxSortBy->addItems({QStringLiteral("Borrower Account Number"), QStringLiteral("Borrower Last Name"),
                         QStringLiteral("Borrower Property")});
    lblSortBy->setBuddy(cbxSortBy);
    ckbxShowInactive = new QCheckBox(QStringLiteral("Show Inactive *"), top);
    ckbxShowInactive->setObjectName(QStringLiteral("ckbxShowInactive"));
    btnTextSearch = new QPushButton(QStringLiteral("Text &Search"), top);
    btnTextSearch->setObjectName(QStringLiteral("btnTextSearch"));
    btnTextSearch->setToolTip(QStringLiteral("Search on multiple fields"));
    btnTextSearch->setAutoDefault(false);
    topLayout->addWidget(lblSearchBy, 0, 0);
    topLayout->addWidget(lblSortBy, 0, 1);
    topLayout->addWidget(edtBorrower, 1, 0);
    topLayout->addWidget(cbxSortBy, 1, 1);
    topLayout->addWidget(ckbxShowInactive, 1, 2);
    topLayout->addWidget(btnTextSearch, 1, 3);

    dbgBorrowerSel = new ui::DbGrid(QStringLiteral("dbgBorrowerSel"), this);
    dbgBorrowerSel->setToolTip(QStringLiteral("Double click on an accout to select or click Add"));
    dbgBorrowerSel->setReadOnly(true);
    dbgBorrowerSel->setRowSelect(true);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    btnSelect = new QPushButton(QStringLiteral("&OK"), bottom);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), bottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    DBNavigator1 = new ui::DbNavigator(QStringLiteral("DBNavigator1"), bottom);
    DBNavigator1->setVisibleButtons(
        {ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next, ui::NavButton::Last, ui::NavButton::Refresh});
    AddBtn = new QPushButton(QStringLiteral("&Add"), bottom);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setToolTip(QStringLiteral("Enter an account number above and click add.\nOr just press Add to auto-number"));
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
    layout->addWidget(dbgBorrowerSel, 1);
    layout->addWidget(bottom);

    setDefaultButton(btnSelect);
    setCancelButton(btnCancel);
    setTabOrder(edtBorrower, cbxSortBy);
    setTabOrder(cbxSortBy, ckbxShowInactive);
    setTabOrder(ckbxShowInactive, btnTextSearch);
    setTabOrder(btnTextSearch, dbgBorrowerSel);
    setTabOrder(dbgBorrowerSel, btnSelect);
    setTabOrder(btnSelect, btnCancel);
    setTabOrder(btnCancel, AddBtn);

    edtBorrower->installEventFilter(this);
    connect(edtBorrower, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (syncing_)
            return;
        // Keys the search does not take itself (a paste, Delete, letters beyond "z") reach the
        // edit: the search text follows what the edit then shows.
        searchText_ = base::cp1252::upper(ui::fromQ(text)).substr(0, static_cast<std::size_t>(searchWidth()));
        showSearchText();
        LocateSearchText();
    });
    connect(cbxSortBy, &QComboBox::currentIndexChanged, this, [this] { cbxSortByChange(); });
    connect(ckbxShowInactive, &QCheckBox::toggled, this, [this] { ckbxShowInactiveClick(); });
    connect(btnTextSearch, &QPushButton::clicked, this, [this] { btnTextSearchClick(); });
    connect(dbgBorrowerSel, &ui::DbGrid::dblClick, this, [this] { dbgBorrowerselDblClick(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { dbgBorrowerselDblClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });

    FormCreate();
}

TfrmActive::~TfrmActive()
{
    if (created_ && !closed_)
        FormClose();
}

void TfrmActive::setShowAdd(bool show)
{
    AddBtn->setVisible(show);
}

bool TfrmActive::event(QEvent* e)
{
    if (e->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "ShowAdd")
        setShowAdd(property("ShowAdd").toBool());
    return ui::ModalWindow::event(e);
}

const char* TfrmActive::searchField() const
{
    switch (sort_) {
    case SortBy::Account: return "ACCOUNT";
    case SortBy::Property: return "PROP_STRET";
    case SortBy::LastName: return "L_NAME";
    }
    return "ACCOUNT";
}

int TfrmActive::searchWidth() const
{
    return FieldWidth(Borrowers(), searchField(), 10);
}

void TfrmActive::showSearchText()
{
    syncing_ = true;
    edtBorrower->setText(Q(searchText_));
    edtBorrower->setCursorPosition(static_cast<int>(edtBorrower->text().size()));
    syncing_ = false;
}

void TfrmActive::focusSearch()
{
    edtBorrower->setFocus(Qt::OtherFocusReason);
}

void TfrmActive::positionNearest()
{
    xbase::Table& t = Borrowers();
    if (!t.isOpen())
        return;
    t.findNearest(Padded(ui::fromQ(edtBorrower->text()), edtBorrower->maxLength()));
}

void TfrmActive::FormCreate()
{
    created_ = true;
    xbase::Table& t = Borrowers();
    Data->AcquireTable(t);
    srcBorrowers = &Data->srcBorrowers;
    dbgBorrowerSel->setDataSource(srcBorrowers);
    dbgBorrowerSel->setColumns({{"ACCOUNT", "ACCOUNT"},
                                {"F_NAME", "FIRST NAME"},
                                {"L_NAME", "LAST NAME"},
                                {"PROP_STRET", "PROPERTY STREET"},
                                {"INACTIVE", "* INACTIVE"}});
    DBNavigator1->setDataSource(srcBorrowers);

    edtBorrower->setMaxLength(FieldWidth(t, "ACCOUNT", 10));
    searchText_ = Data->CurAccount;
    showSearchText();
    // The filter goes on before the grid is positioned: switching it on moves the table to
    // its first row, which would leave the grid away from the current account.
    if (t.isOpen()) {
        try {
            t.setFilter(InactiveFilter);
            t.setIndexTag("ACCOUNT");
            positionNearest();
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
    }
    {
        const QSignalBlocker quiet(cbxSortBy);
        cbxSortBy->setCurrentIndex(0);
    }
    sort_ = SortBy::Account;
    AddBtn->setEnabled(!Data->ReadOnlyUser);
}

void TfrmActive::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    if (frmMain)
        frmMain->SetPanelText(2, "Account# " + Data->CurAccount);
    xbase::Table& t = Borrowers();
    try {
        if (t.isOpen())
            t.setFilter("");
    } catch (const std::exception&) {
    }
    Data->ReleaseTable(t);
    try {
        Data->SetIndexName(t, "ACCOUNT");
    } catch (const std::exception&) {
    }
}

void TfrmActive::done(int r)
{
    ui::ModalWindow::done(r);
    if (modalResult() != ui::mrNone)
        FormClose();
}

bool TfrmActive::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtBorrower && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        if (ke->key() == Qt::Key_Backspace)
            return edtBorrowerKeyPress(QChar(8));
        if (ke->key() == Qt::Key_Escape) {
            // An Escape with nothing typed is the dialog's: it cancels.
            if (searchText_.empty())
                return false;
            return edtBorrowerKeyPress(QChar(27));
        }
        const QString text = ke->text();
        if (text.size() == 1 && text[0].unicode() >= 32)
            return edtBorrowerKeyPress(text[0]);
    }
    return ui::ModalWindow::eventFilter(watched, event);
}

bool TfrmActive::edtBorrowerKeyPress(QChar key)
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
        const int pos = edtBorrower->cursorPosition();
        if (pos < searchWidth()) {
            if (edtBorrower->hasSelectedText()) {
                const auto start = static_cast<std::size_t>(edtBorrower->selectionStart());
                const auto length = static_cast<std::size_t>(edtBorrower->selectedText().size());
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

void TfrmActive::LocateSearchText()
{
    xbase::Table& t = Borrowers();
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

void TfrmActive::cbxSortByChange()
{
    const std::string text = base::cp1252::upper(ui::fromQ(cbxSortBy->currentText()));
    const char* tag = "ACCOUNT";
    if (text.find("ACCOUNT") != std::string::npos) {
        sort_ = SortBy::Account;
        lblSearchBy->setText(QStringLiteral("Enter Borrower Account Number"));
        tag = "ACCOUNT";
    } else if (text.find("PROPERTY") != std::string::npos) {
        sort_ = SortBy::Property;
        lblSearchBy->setText(QStringLiteral("Enter Borrower Property Street"));
        tag = "PROP_STRET";
    } else {
        sort_ = SortBy::LastName;
        lblSearchBy->setText(QStringLiteral("Enter Borrower Last Name"));
        tag = "L_NAME";
    }
    xbase::Table& t = Borrowers();
    edtBorrower->setMaxLength(searchWidth());
    searchText_.clear();
    if (t.isOpen() && !t.isEmpty() && !t.eof())
        searchText_ = t.asString(searchField());
    // The last-name order is of the upper-cased names: a name as stored ("Smith") would sort
    // after its own key and move the grid off the row it came from.
    if (sort_ == SortBy::LastName)
        searchText_ = base::cp1252::upper(searchText_);
    try {
        if (t.isOpen())
            t.setIndexTag(tag);
        showSearchText();
        positionNearest();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    update();
}

void TfrmActive::ckbxShowInactiveClick()
{
    xbase::Table& t = Borrowers();
    if (!t.isOpen())
        return;
    t.setFilter(ckbxShowInactive->isChecked() ? "" : InactiveFilter);
    LocateSearchText();
}

void TfrmActive::dbgBorrowerselDblClick()
{
    xbase::Table& t = Borrowers();
    std::string account;
    if (t.isOpen() && !t.isEmpty() && !t.eof())
        account = t.asString("ACCOUNT");
    if (records::TrimAccount(account).empty()) {
        // Nothing chosen: the current account stays as it was.
        ui::prompt().warning("Account # cannot be blank. Select or Add another account");
        focusSearch();
        setModalResult(ui::mrNone);
        return;
    }
    Data->CurAccount = account;
    setModalResult(ui::mrOk);
}

void TfrmActive::btnCancelClick()
{
    setModalResult(ui::mrCancel);
}

void TfrmActive::btnTextSearchClick()
{
    if (!core::IsRegisteredWindowClass("TfrmTextSearch")) {
        ui::prompt().information("The text search is not available in this version yet.");
        return;
    }
    int result = ui::mrCancel;
    {
        std::unique_ptr<QWidget> window(core::CreateWindowOf("TfrmTextSearch", this, true));
        if (auto* dialog = qobject_cast<QDialog*>(window.get()))
            result = core::ShowModalWindow(*dialog);
    }
    if (result != ui::mrOk)
        return;
    xbase::Table& t = Borrowers();
    if (t.isOpen()) {
        try {
            t.setIndexTag("ACCOUNT");
            t.findKey(records::AccountKey(Data->CurAccount));
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
    }
    setModalResult(ui::mrOk);
}

void TfrmActive::AddBtnClick()
{
    HeldTable company(*Data, Data->tblCompany);
    xbase::Table& co = Data->tblCompany;
    if (!co.isOpen())
        return;
    try {
        co.first();
        std::string account = records::TrimAccount(ui::fromQ(edtBorrower->text()));
        if (account.empty()) {
            // The number is taken before the question: a No leaves a gap in the numbering.
            if (std::optional<std::string> n = records::TakeAutoAccountNumber(co)) {
                account = *n;
                searchText_ = account;
                showSearchText();
            }
        }
        if (account.empty()) {
            ui::prompt().warning(records::MsgEnterAccount);
            focusSearch();
            return;
        }
        if (ui::prompt().yesNo(records::MsgAddNewAccount, ui::Answer::Yes) != ui::Answer::Yes) {
            focusSearch();
            return;
        }
        if (records::BorrowerExists(Borrowers(), account)) {
            ui::prompt().warning(records::MsgAccountExists(account));
            focusSearch();
            return;
        }
        const records::NewAccountRows made = records::CreateAccountRows(*Data, account, base::Date::today());
        if (!made.borrower) {
            focusSearch();
            return;
        }
        // The account as the borrower row holds it (cut to the field's width).
        Data->CurAccount = records::TrimAccount(records::AccountKey(account));
        setModalResult(ui::mrYes);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        focusSearch();
    }
}
