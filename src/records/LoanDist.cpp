#include "records/LoanDist.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "records/Distribution.h"
#include "records/Sources.h"
#include "ui/DataSource.h"
#include "ui/DbControls.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "base/Trim.h"
#include "ui/Guard.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>

namespace {

void PostPending(xbase::Table& t)
{
    if (!t.isOpen() || (t.state() != xbase::State::Edit && t.state() != xbase::State::Insert))
        return;
    if (t.modified() || t.state() == xbase::State::Insert)
        t.post();
    else
        t.cancel();
}

} // namespace

TfrmLoanDist::TfrmLoanDist(QWidget* parent, xbase::Table& tempShare) : ui::ModalWindow(parent), temp_(tempShare)
{
    setObjectName(QStringLiteral("frmLoanDist"));
    setWindowTitle(QStringLiteral("Loan Distribution"));
    FormCreate();
}

TfrmLoanDist::~TfrmLoanDist()
{
    if (!closed_)
        ui::guarded([this] { FormClose(); });
}

base::Date records::DefaultDateIn(const std::string& dataFolder, const std::string& account, base::Date fundingDate)
{
    if (fundingDate.isBlank())
        return base::Date::today();
    // A cursor of its own, so the payment window's row and range stay where they are.
    xbase::Table t((std::filesystem::path(dataFolder) / "SERVFILE.DBF").string());
    t.open(xbase::OpenMode::ReadOnly);
    t.setIndexTag("ACCOUNT2");
    const std::string key = base::trimRight(account);
    for (t.findNearest(key); !t.eof() && base::trimRight(t.asString("ACCOUNT")) == key; t.next())
        if (!t.isDeleted() && t.asBoolean("POSTED"))
            return base::Date::today();
    return fundingDate;
}

void TfrmLoanDist::FormCreate()
{
    srcTempShare = records::MakeDataSource(temp_, this);
    auto* layout = new QVBoxLayout(this);
    ScrollBox = new QWidget(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    auto* grid = new QGridLayout(ScrollBox);
    int row = 0;
    auto field = [&](const char* name, const char* caption, const char* hint) {
        auto* e = new ui::DbEdit(QStringLiteral("Edit") + QString::fromLatin1(name), ScrollBox);
        e->setDataSource(srcTempShare);
        e->setDataField(name);
        if (hint)
            e->setToolTip(QString::fromLatin1(hint));
        auto* l = new QLabel(QString::fromLatin1(caption), ScrollBox);
        l->setBuddy(e);
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row, 1);
        ++row;
        e->installEventFilter(this);
        return e;
    };
    auto* inv = field("INV_NUM", "Investor", nullptr);
    inv->setReadOnly(true);
    field("INV_NAME", "Name", nullptr)->setReadOnly(true);
    EditAMT_INVEST = field("AMT_INVEST", "Amount Invest", "Positive or negative");
    field("INV_LATE", "Investor Late Fee", nullptr);
    field("INV_PPP", "Investor PPP", nullptr);
    field("SRVC_FEE", "Service Fee", "Servicing Fee per month ($ or %)");
    field("SRVC_D_P", "", "Servicing Fee By % or $");
    field("SRVC_DIFF", "Differential", "Broker Differential Fee - Percent Discount from Note Rate");
    field("SRVC_MIN", "Service Min", nullptr);
    EditDATE_IN = field("DATE_IN", "Date In", "Same date as outgoing investors");
    field("NOTE", "Note", nullptr);
    for (auto [name, caption] : {std::pair{"Q_SENT", "Questionnaire Sent"}, std::pair{"Q_RETURNED", "Returned"},
                                 std::pair{"Q_REVIEWED", "Reviewed"}}) {
        ui::DbEdit* e = field(name, caption, nullptr);
        e->setReadOnly(true);
    }
    layout->addWidget(ScrollBox);
    auto* text = new QLabel(QStringLiteral("Add additional positive or negative entries to modify.\r"
                                           "All Service Fees must match per Investor.\r"
                                           "Check the loans Number of Beneficiaries when done."),
                            this);
    text->setObjectName(QStringLiteral("lblInstructions"));
    layout->addWidget(text);
    using ui::NavButton;
    DistDetailNav = new ui::DbNavigator(QStringLiteral("DistDetailNav"), this);
    DistDetailNav->setDataSource(srcTempShare);
    DistDetailNav->setVisibleButtons({NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last,
                                      NavButton::Insert, NavButton::Delete, NavButton::Post, NavButton::Cancel});
    DistDetailNav->setConfirmDelete(false);
    DistDetailNav->beforeAction = [this](NavButton b) {
        if (b == NavButton::Insert) {
            ui::guarded([this] { DistDetailNavClick(NavButton::Insert); });
            return false;
        }
        if (b == NavButton::Delete && deleteRow) {
            ui::guarded([this] { deleteRow(); });
            return false;
        }
        return true;
    };
    connect(DistDetailNav, &ui::DbNavigator::clicked, this, [this](NavButton b) { DistDetailNavClick(b); });
    layout->addWidget(DistDetailNav);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    layout->addWidget(CloseBtn);
    // The duplicate test reads the work table through its own cursor.
    tblCompare.setPath(temp_.path());
    tblCompare.open(xbase::OpenMode::Shared);
    tblCompare.setIndexTag("INV_NUM");
}

void TfrmLoanDist::showEvent(QShowEvent* e)
{
    ui::ModalWindow::showEvent(e);
    FormActivate();
}

void TfrmLoanDist::FormActivate()
{
    const bool california = Data->Options.OptCaliforniaFeatures() == 'Y';
    for (const char* name : {"EditQ_SENT", "EditQ_RETURNED", "EditQ_REVIEWED"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(name))) {
            w->setVisible(california);
            if (auto* grid = qobject_cast<QGridLayout*>(ScrollBox->layout()))
                for (int i = 0; i < grid->count(); ++i)
                    if (auto* l = qobject_cast<QLabel*>(grid->itemAt(i)->widget()); l && l->buddy() == w)
                        l->setVisible(california);
        }
    EditAMT_INVEST->setFocus(Qt::OtherFocusReason);
}

void TfrmLoanDist::DistDetailNavClick(ui::NavButton button)
{
    if (button != ui::NavButton::Insert)
        return;
    TData& d = *Data;
    PostPending(temp_);
    d.CurInvestor.clear();
    if (!frmMain || !frmMain->SelectInvestor(false) || base::trimRight(d.CurInvestor).empty())
        return;
    const std::string investor = d.CurInvestor;
    tblCompare.refresh();
    if (tblCompare.findKey(investor) &&
        ui::prompt().yesNo("Investor already in the loan, add another one ?") != ui::Answer::Yes)
        return;
    std::string name;
    xbase::Table& investors = d.tblInvestors;
    if (investors.isOpen()) {
        const xbase::Bookmark here = investors.bookmark();
        const std::string tag = investors.indexTag();
        investors.setIndexTag("INV_NUM");
        if (investors.findKey(investor))
            name = investors.asString("INV_NAME").substr(0, 30);
        investors.setIndexTag(tag);
        if (here.valid())
            investors.gotoBookmark(here);
    }
    const xbase::Table& c = d.tblCompany;
    const bool haveCompany = c.isOpen() && !c.isEmpty() && !c.eof();
    temp_.append();
    temp_.setString("INV_NUM", investor);
    temp_.setString("INV_NAME", name);
    if (haveCompany) {
        temp_.setString("SRVC_D_P", base::trimRight(c.asString("DEF_D_P")) == "$" ? "$" : "%");
        temp_.setFloat("SRVC_FEE", c.asFloat("DEF_SERV"));
        temp_.setCurrency("SRVC_MIN", c.asCurrency("MIN_SERV"));
        temp_.setFloat("INV_PPP", c.asFloat("GET_PPP"));
        temp_.setFloat("INV_LATE", c.asFloat("GET_LATE"));
    } else {
        temp_.setString("SRVC_D_P", "%");
    }
    const xbase::Table& loan = d.tblLoans;
    const bool haveLoan = loan.isOpen() && !loan.eof();
    temp_.setDate("DATE_IN", haveLoan ? records::DefaultDateIn(d.ConnectionPath(), loan.asString("ACCOUNT"),
                                                               loan.asDate("DATE_FUND"))
                                      : base::Date::today());
    temp_.setInteger("DAYS_IN", 30);
    if (isVisible())
        EditAMT_INVEST->setFocus(Qt::OtherFocusReason);
}

bool TfrmLoanDist::ScrollBoxExit()
{
    const xbase::Table& loans = Data->tblLoans;
    if (!temp_.isOpen() || temp_.eof() || !loans.isOpen() || loans.eof() || loans.isBlank("DATE_FUND"))
        return true;
    if (temp_.asDate("DATE_IN").toDbf() < loans.asDate("DATE_FUND").toDbf()) {
        ui::prompt().warning("Investor date in cannot be earlier than loan funding date of " +
                             loans.asDate("DATE_FUND").toMdy());
        EditDATE_IN->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool TfrmLoanDist::eventFilter(QObject* watched, QEvent* event)
{
    // The focus leaving the field area for the window's own buttons is the area's exit.
    if (event->type() == QEvent::FocusOut && ScrollBox && qobject_cast<QWidget*>(watched)) {
        QWidget* next = QApplication::focusWidget();
        if (next && !ScrollBox->isAncestorOf(next) && isAncestorOf(next))
            ScrollBoxExit();
    }
    return ui::ModalWindow::eventFilter(watched, event);
}

void TfrmLoanDist::CloseBtnClick()
{
    ui::guarded([this] { PostPending(temp_); });
    setModalResult(ui::mrOk);
}

bool TfrmLoanDist::canClose()
{
    FormClose();
    return true;
}

void TfrmLoanDist::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    tblCompare.close();
    ui::guarded([this] { PostPending(temp_); });
}
