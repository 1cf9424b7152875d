#include "records/Referral.h"

#include "core/DataMod.h"
#include "core/RecordCopy.h"
#include "core/Tasks.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cctype>
#include <exception>

namespace records {

std::string ReferralCaption(const std::string& buttonName)
{
    if (buttonName == "btnInsAgent")
        return "Insurance Agent Referral Lookup";
    if (buttonName == "btnEscrowAgent")
        return "Escrow Agent Referral Lookup";
    if (buttonName == "btnTitleAgent")
        return "Title Agent Referral Lookup";
    if (buttonName == "btnDmdPayoff")
        return "Tax Authority";
    return "Source of Loan Agent Referral Lookup";
}

std::string ReferralGroup(const std::string& caption)
{
    if (caption.empty())
        return {};
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(caption[0]))));
}

std::vector<std::pair<std::string, std::string>> ReferralFieldMap(const std::string& caption)
{
    if (caption == "Insurance Agent Referral Lookup")
        return {{"INS_AGENT", "RE_AGT"}, {"INS_CITY", "RE_CITY"},     {"INS_CO", "RE_CO"},
                {"INS_PHONE", "RE_PHONE"}, {"INS_STREET", "RE_STREET"}, {"INS_EMAIL", "RE_EMAIL"}};
    if (caption == "Escrow Agent Referral Lookup")
        return {{"ESC_AGT", "RE_AGT"},      {"ESC_CITY", "RE_CITY"},     {"ESCROW_CO", "RE_CO"},
                {"ESCR_PHONE", "RE_PHONE"}, {"ESC_STREET", "RE_STREET"}, {"ESC_EMAIL", "RE_EMAIL"},
                {"ESCR_FAX", "RE_FAX"}};
    if (caption == "Title Agent Referral Lookup")
        return {{"TITLE_AGT", "RE_AGT"},    {"TITLE_CITY", "RE_CITY"},  {"TITLE_CO", "RE_CO"},
                {"TITL_PHONE", "RE_PHONE"}, {"TITLE_STR", "RE_STREET"}, {"TITL_EMAIL", "RE_EMAIL"},
                {"TITLE_FAX", "RE_FAX"}};
    if (caption == "Tax Authority")
        return {{"DMD_AGT", "RE_AGT"},     {"DMD_CITY", "RE_CITY"},     {"DMD_CO", "RE_CO"},
                {"DMD_PHONE", "RE_PHONE"}, {"DMD_STREET", "RE_STREET"}, {"DMD_FAX", "RE_FAX"}};
    return {};
}

void CopyReferral(const xbase::Table& referral, xbase::Table& property, const std::string& caption)
{
    const auto map = ReferralFieldMap(caption);
    if (map.empty()) {
        core::CopyRecordFields(const_cast<xbase::Table&>(referral), property, false);
        return;
    }
    if (property.state() != xbase::State::Edit && property.state() != xbase::State::Insert)
        property.edit();
    for (const auto& [to, from] : map)
        property.setString(to, referral.asString(from));
}

} // namespace records

// ---- TNotesDlg -----------------------------------------------------------------------------

TNotesDlg::TNotesDlg(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("NotesDlg"));
    setWindowTitle(QStringLiteral("Notes Dialog"));
    rbHypotication = new QRadioButton(QStringLiteral("Hypotication Notes"), this);
    rbHypotication->setObjectName(QStringLiteral("rbHypotication"));
    rbExisting = new QRadioButton(QStringLiteral("Existing Notes"), this);
    rbExisting->setObjectName(QStringLiteral("rbExisting"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbHypotication);
    layout->addWidget(rbExisting);
    layout->addLayout(buttons);
    setDefaultButton(OKBtn);
    setCancelButton(CancelBtn);
    setButtonResult(OKBtn, ui::mrOk);
}

// ---- TfrmReferral --------------------------------------------------------------------------

TfrmReferral::TfrmReferral(const std::string& caption, QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmReferral"));
    setWindowTitle(ui::toQ(caption));
    dbgBorrowersel = new ui::DbGrid(QStringLiteral("dbgBorrowersel"), this);
    dbgBorrowersel->setDataSource(&Data->srcReferral);
    dbgBorrowersel->setColumns({{"RE_AGT", "Agent"},
                                {"RE_CO", "Company"},
                                {"RE_STREET", "Street"},
                                {"RE_CITY", "City"},
                                {"RE_PHONE", "Phone"},
                                {"RE_FAX", "Fax"},
                                {"RE_EMAIL", "Email"},
                                {"RE_LIC", "License"}});
    navReferral = new ui::DbNavigator(QStringLiteral("navReferral"), this);
    navReferral->setVisibleButtons({ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next,
                                    ui::NavButton::Last, ui::NavButton::Delete, ui::NavButton::Edit,
                                    ui::NavButton::Post, ui::NavButton::Cancel});
    navReferral->setDataSource(&Data->srcReferral);
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setToolTip(QStringLiteral("Copy this referral to Loan Source"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Exit without selecting an account."));
    AddBtn = new QPushButton(QStringLiteral("&Add"), this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setToolTip(QStringLiteral("Copies Loan Source to Referral Database "));
    AddBtn->setAutoDefault(false);
    btnShowAll = new QPushButton(QStringLiteral("Show All"), this);
    btnShowAll->setObjectName(QStringLiteral("btnShowAll"));
    btnShowAll->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(navReferral);
    buttons->addStretch(1);
    buttons->addWidget(btnShowAll);
    buttons->addWidget(AddBtn);
    buttons->addWidget(OKBtn);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgBorrowersel, 1);
    layout->addLayout(buttons);
    setDefaultButton(OKBtn);
    setCancelButton(btnCancel);
    connect(OKBtn, &QPushButton::clicked, this, [this] { dbgBorrowerselDblClick(); });
    connect(dbgBorrowersel, &ui::DbGrid::dblClick, this, [this] { dbgBorrowerselDblClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(btnShowAll, &QPushButton::clicked, this, [this] { btnShowAllClick(); });
}

TfrmReferral::~TfrmReferral()
{
    dbgBorrowersel->setDataSource(nullptr);
    navReferral->setDataSource(nullptr);
}

void TfrmReferral::showEvent(QShowEvent* e)
{
    ui::ModalWindow::showEvent(e);
    FormActivate();
}

void TfrmReferral::FormActivate()
{
    xbase::Table& t = Data->tblReferral;
    if (!t.isOpen())
        return;
    try {
        t.setFilter("GROUP == " + core::XbaseTextLiteral(records::ReferralGroup(ui::fromQ(windowTitle()))));
        t.first();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmReferral::dbgBorrowerselDblClick()
{
    setModalResult(ui::mrOk);
}

void TfrmReferral::btnCancelClick()
{
    setModalResult(ui::mrCancel);
}

void TfrmReferral::AddBtnClick()
{
    xbase::Table& t = Data->tblReferral;
    if (!t.isOpen())
        return;
    try {
        t.append();
        t.setString("GROUP", records::ReferralGroup(ui::fromQ(windowTitle())));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    dbgBorrowersel->setFocus(Qt::OtherFocusReason);
}

void TfrmReferral::btnShowAllClick()
{
    xbase::Table& t = Data->tblReferral;
    if (!t.isOpen())
        return;
    try {
        t.setFilter("");
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}
