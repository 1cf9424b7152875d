#include "records/Inventory.h"

#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/Options.h"
#include "core/UpperEdit.h"
#include "records/TextSearch.h"
#include "ui/DataSource.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/LookupCombo.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cctype>
#include <exception>
#include <filesystem>
#include <system_error>

namespace records {

bool EnsureInventoryTable(const std::string& folder)
{
    std::error_code ec;
    const std::filesystem::path dir(folder);
    // Names in the data folder are matched whatever their case.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name == "INVENTORY.DBF")
            return false;
    }
    // A stale index of an earlier table would be read as the new table's.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name == "INVENTORY.CDX")
            std::filesystem::remove(entry.path(), ec);
    }
    core::CreateTableWithTags(folder, "INVENTORY.DBF");
    return true;
}

const std::vector<ui::GridColumn>& InventoryColumns()
{
    static const std::vector<ui::GridColumn> columns = {
        {"UNIT_NUM", "UNIT #"},    {"UNIT_NAME", "UNIT NAME"}, {"BUYER", ""},           {"ACCOUNT", ""},
        {"UNIT_SIZE", "SIZE"},     {"UNIT_SIZED", "SIZE TYPE"}, {"UNIT_ADD2", "ADDRESS"}, {"UNIT_STRET", "STREET"},
        {"UNIT_ST", "STATE"},      {"UNIT_ZIP", "ZIP"},        {"UNIT_COUNT", "COUNTY"}, {"REP", ""},
        {"INV_NUM", "INVESTOR"},   {"UNIT_DESC", "DESCRIPTION"}};
    return columns;
}

std::string InventorySearchStatement()
{
    std::string list;
    std::vector<std::string> fields;
    for (const ui::GridColumn& c : InventoryColumns()) {
        list += (list.empty() ? "" : ", ") + c.field;
        fields.push_back(c.field);
    }
    return "SELECT " + list + " FROM INVENTORY WHERE " + UpperLikeAny(fields) + " ORDER BY UNIT_NUM";
}

} // namespace records

namespace {

QPointer<TfrmInventoryDetailLand> theDetail;

} // namespace

// ---- TfrmInventory -------------------------------------------------------------------------

TfrmInventory::TfrmInventory(QWidget* parent) : QWidget(parent, Qt::Window), qryInventory(Data->AdsConnection)
{
    setObjectName(QStringLiteral("frmInventory"));
    setWindowTitle(QStringLiteral("Inventory Search"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QGridLayout;
    auto* lblFind = new QLabel(QStringLiteral("Type Text to Find"), this);
    SearchText = new core::UpperEdit(QStringLiteral("SearchText"), this);
    lblFind->setBuddy(SearchText);
    btnTextSearch = new QPushButton(QStringLiteral("  &Search"), this);
    btnTextSearch->setObjectName(QStringLiteral("btnTextSearch"));
    btnTextSearch->setDefault(true);
    AddBtn = new QPushButton(QStringLiteral("&Add"), this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    CancelBtn = new QPushButton(QStringLiteral("&Close"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    top->addWidget(lblFind, 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Double Click Task to Edit"), this), 0, 1);
    top->addWidget(SearchText, 1, 0, 1, 2);
    top->addWidget(btnTextSearch, 1, 2);
    top->addWidget(AddBtn, 1, 3);
    top->addWidget(CancelBtn, 1, 4);
    srcInventory = new ui::DataSource(qryInventory, this);
    InventoryGrid = new ui::DbGrid(QStringLiteral("InventoryGrid"), this);
    InventoryGrid->setReadOnly(true);
    InventoryGrid->setRowSelect(true);
    InventoryGrid->setDataSource(srcInventory);
    InventoryGrid->setColumns(records::InventoryColumns());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(InventoryGrid, 1);
    connect(btnTextSearch, &QPushButton::clicked, this, [this] { btnTextSearchClick(); });
    connect(SearchText, &QLineEdit::returnPressed, this, [this] { btnTextSearchClick(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(InventoryGrid, &ui::DbGrid::dblClick, this, [this] { InventoryGridDblClick(); });
    FormCreate();
}

TfrmInventory::~TfrmInventory()
{
    FormClose();
    // The source listens to the query, which goes before the window's children do.
    InventoryGrid->setDataSource(nullptr);
    delete srcInventory;
    srcInventory = nullptr;
}

TfrmInventoryDetailLand* TfrmInventory::detail()
{
    return theDetail.data();
}

void TfrmInventory::FormCreate()
{
    ui::BusyCursor busy;
    try {
        {
            HeldTable company(*Data, Data->tblCompany);
            std::string options;
            if (Data->tblCompany.isOpen() && !Data->tblCompany.isEmpty()) {
                Data->tblCompany.first();
                options = Data->tblCompany.asString("DEF_PPP2");
            }
            options.resize(40, ' ');
            FullMode = options[static_cast<int>(core::AdvancedOption::OptInventoryModule) - 1] == 'L';
        }
        records::EnsureInventoryTable(Data->ConnectionPath());
        qryInventory.setSql(records::InventoryOpeningStatement);
        qryInventory.open();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmInventory::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    if (FullMode && theDetail)
        theDetail->CloseBtnClick();
    qryInventory.close();
}

void TfrmInventory::closeEvent(QCloseEvent* e)
{
    FormClose();
    e->accept();
}

void TfrmInventory::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CancelBtnClick();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmInventory::btnTextSearchClick()
{
    ui::BusyCursor busy;
    try {
        qryInventory.close();
        qryInventory.setSql(records::InventorySearchStatement());
        qryInventory.setParam(records::SearchPatternParam, records::ContainsPattern(SearchText->value()));
        qryInventory.open();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

TfrmInventoryDetailLand* TfrmInventory::detailWindow()
{
    if (!theDetail) {
        theDetail = new TfrmInventoryDetailLand(frmMain);
        theDetail->show();
    }
    return theDetail;
}

void TfrmInventory::InventoryGridDblClick()
{
    if (!FullMode || !qryInventory.isOpen() || qryInventory.isEmpty())
        return;
    const std::string unit = qryInventory.asString("UNIT_NUM");
    TfrmInventoryDetailLand* d = detailWindow();
    d->OpenUnit(unit, false, this);
    d->show();
    d->raise();
}

void TfrmInventory::AddBtnClick()
{
    if (!FullMode)
        return;
    TfrmInventoryDetailLand* d = detailWindow();
    d->OpenUnit({}, true, this);
    d->show();
    d->raise();
}

void TfrmInventory::CancelBtnClick()
{
    close();
}

// ---- TfrmInventoryDetailLand -------------------------------------------------------------

TfrmInventoryDetailLand::TfrmInventoryDetailLand(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmInventoryDetailLand"));
    setWindowTitle(QStringLiteral("Land Details"));
    setAttribute(Qt::WA_DeleteOnClose);
    ui::DataSource* src = &Data->srcInventory;
    srcActiveB = new ui::DataSource(Data->qryActiveB, this);
    srcActiveI = new ui::DataSource(Data->qryActiveI, this);
    auto* grid = new QGridLayout;
    int row = 0;
    auto place = [&](const char* caption, QWidget* w) {
        auto* l = new QLabel(QString::fromLatin1(caption), this);
        l->setBuddy(w);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    };
    auto edit = [&](const char* caption, const char* field, bool upper = false) {
        auto* e = new ui::DbEdit(this);
        e->setObjectName(QStringLiteral("Edit") + QString::fromLatin1(field));
        e->setDataSource(src);
        e->setDataField(field);
        e->setUpperCase(upper);
        place(caption, e);
        return e;
    };
    edit("Unit Num", "UNIT_NUM", true);
    edit("Unit Name", "UNIT_NAME");
    edit("Unit Size", "UNIT_SIZE");
    auto* sized = new ui::DbComboBox(this);
    sized->setObjectName(QStringLiteral("EditUNIT_SIZED"));
    sized->setEditable(true);
    sized->setValues({"Acres", "Square Feet", "Miles", "Square Miles"});
    sized->setDataSource(src);
    sized->setDataField("UNIT_SIZED");
    place("", sized);
    edit("Address", "UNIT_STRET");
    edit("Add'l Address", "UNIT_ADD2");
    edit("City, State, Zip", "UNIT_CITY");
    edit("", "UNIT_ST");
    edit("", "UNIT_ZIP");
    edit("County", "UNIT_COUNT");
    edit("List Price", "LIST_PRICE");
    edit("Sale Price", "SALE_PRICE");
    edit("Rep", "REP");
    edit("Buyer", "BUYER");
    auto* sold = new ui::DatePicker(QStringLiteral("EditDATE_SOLD"), this);
    sold->setDataSource(src);
    sold->setDataField("DATE_SOLD");
    place("Date Sold", sold);
    auto* desc = new ui::DbMemo(this);
    desc->setObjectName(QStringLiteral("EditUNIT_DESC"));
    desc->setDataSource(src);
    desc->setDataField("UNIT_DESC");
    place("Description", desc);
    ACCOUNT = new ui::LookupCombo(QStringLiteral("ACCOUNT"), this);
    ACCOUNT->setDataSource(src);
    ACCOUNT->setDataField("ACCOUNT");
    ACCOUNT->setLookupSource(srcActiveB);
    ACCOUNT->setLookupField("ACCOUNT");
    ACCOUNT->setListFields({"ACCOUNT", "F_NAME", "L_NAME"}, {"Account#", "First Name", "Last Name"});
    ACCOUNT->setToolTip(QStringLiteral("Press backspace key to clear loan"));
    ACCOUNT->installEventFilter(this);
    place("Loan #", ACCOUNT);
    INV_NUM = new ui::LookupCombo(QStringLiteral("INV_NUM"), this);
    INV_NUM->setDataSource(src);
    INV_NUM->setDataField("INV_NUM");
    INV_NUM->setLookupSource(srcActiveI);
    INV_NUM->setLookupField("INV_NUM");
    INV_NUM->setListFields({"INV_NUM", "INV_NAME"});
    place("Investor", INV_NUM);
    navUnits = new ui::DbNavigator(QStringLiteral("navUnits"), this);
    navUnits->setVisibleButtons({ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next, ui::NavButton::Last,
                                 ui::NavButton::Delete});
    navUnits->setDataSource(src);
    btnLoan = new QPushButton(QStringLiteral("View Loan"), this);
    btnLoan->setObjectName(QStringLiteral("btnLoan"));
    btnLoan->setToolTip(QStringLiteral("Open the loan object"));
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(navUnits);
    buttons->addStretch(1);
    buttons->addWidget(btnLoan);
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(btnLoan, &QPushButton::clicked, this, [this] { btnLoanClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    FormCreate();
}

TfrmInventoryDetailLand::~TfrmInventoryDetailLand()
{
    if (Data)
        FormClose();
}

void TfrmInventoryDetailLand::FormCreate()
{
    try {
        Data->qryActiveB.close();
        Data->qryActiveB.open();
        Data->qryActiveI.close();
        Data->qryActiveI.open();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    Data->AcquireTable(Data->tblInventory);
    try {
        if (Data->tblInventory.isOpen())
            Data->tblInventory.setIndexTag("UNIT_NUM");
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    ACCOUNT->refreshList();
    INV_NUM->refreshList();
}

void TfrmInventoryDetailLand::OpenUnit(const std::string& unit, bool add, TfrmInventory* search)
{
    search_ = search;
    xbase::Table& t = Data->tblInventory;
    if (!t.isOpen())
        return;
    try {
        ui::DataSource::settleEdit(t);
        if (add) {
            t.append();
            t.post();
        } else {
            std::string key = unit;
            key.resize(30, ' ');
            t.findKey(key);
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

bool TfrmInventoryDetailLand::AccountKeyPress(int key)
{
    if (key != Qt::Key_Backspace)
        return false;
    xbase::Table& t = Data->tblInventory;
    if (!t.isOpen() || t.isEmpty())
        return true;
    try {
        if (t.state() == xbase::State::Browse)
            t.edit();
        t.setString("ACCOUNT", "");
        ui::DataSource::settleEdit(t);
        ACCOUNT->setCurrentIndex(-1);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    return true;
}

bool TfrmInventoryDetailLand::eventFilter(QObject* o, QEvent* e)
{
    if (o == ACCOUNT && e->type() == QEvent::KeyPress)
        return AccountKeyPress(static_cast<QKeyEvent*>(e)->key());
    return QWidget::eventFilter(o, e);
}

void TfrmInventoryDetailLand::btnLoanClick()
{
    xbase::Table& t = Data->tblInventory;
    const std::string account =
        t.isOpen() && !t.isEmpty() && !t.eof() ? base::trim(t.asString("ACCOUNT")) : std::string();
    if (account.empty()) {
        ui::prompt().warning("You must select a loan number");
        return;
    }
    try {
        ui::DataSource::settleEdit(t);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    if (frmMain)
        frmMain->ViewLoan(account);
}

void TfrmInventoryDetailLand::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    if (theDetail == this)
        theDetail = nullptr;
    ACCOUNT->removeEventFilter(this);
    ACCOUNT->setLookupSource(nullptr);
    INV_NUM->setLookupSource(nullptr);
    navUnits->setDataSource(nullptr);
    try {
        ui::DataSource::settleEdit(Data->tblInventory);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        Data->tblInventory.cancel();
    }
    Data->ReleaseTable(Data->tblInventory);
    Data->qryActiveB.close();
    Data->qryActiveI.close();
    // The asking search shows the changes.
    if (search_ && !search_->qryInventory.sql().empty() &&
        search_->qryInventory.sql() != records::InventoryOpeningStatement)
        search_->btnTextSearchClick();
}

void TfrmInventoryDetailLand::CloseBtnClick()
{
    close();
}

void TfrmInventoryDetailLand::closeEvent(QCloseEvent* e)
{
    FormClose();
    e->accept();
}
