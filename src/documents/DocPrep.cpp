#include "documents/DocPrep.h"
#include "documents/DocPrepRules.h"

#include "base/Format.h"
#include "base/Text1252.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/LoanRow.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/MergeDocument.h"
#include "core/MergeFile.h"
#include "core/MergeForms.h"
#include "core/MergeLoanValues.h"
#include "documents/Disclosure.h"
#include "documents/ExportImport.h"
#include "records/NewAccount.h"
#include "ui/DbGrid.h"
#include "ui/Prompt.h"
#include "base/Trim.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>

namespace documents {

std::string DocPrepCaption(char wordProcessor, const std::string& account, const std::string& lastName)
{
    const std::string who = account + " : " + lastName;
    switch (wordProcessor) {
    case '7':
    case 'D':
        return "Merge MS Word 97 with " + who;
    case 'R':
        return "Merge MS Word 2000 with " + who;
    default:
        return "Merge Word Perfect with " + who;
    }
}

std::string GroupFilter(const std::string& group)
{
    if (group.empty() || group == "ALL")
        return {};
    return "GROUP = " + core::QuotedFormulaText(group);
}

} // namespace documents

namespace {

void MainPanel(const std::string& text)
{
    if (frmMain)
        frmMain->SetPanelText(0, text);
}

void RepaintMain()
{
    if (frmMain)
        frmMain->repaint();
    ui::processEvents();
}

} // namespace

namespace {

documents::SingleAllRunner& Runner()
{
    static documents::SingleAllRunner runner;
    return runner;
}

std::string Money(base::Currency value)
{
    return base::formatCurrency("$###,###,##0.00", value);
}

QString Qt1252(const std::string& text)
{
    return QString::fromStdString(base::cp1252::toUtf8(text));
}

} // namespace

void documents::SetSingleAllRunner(SingleAllRunner runner)
{
    Runner() = std::move(runner);
}

TfrmSingleAll::TfrmSingleAll(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmSingleAll"));
    setWindowTitle(QStringLiteral("Amount Invested Option"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    lblInvTitle = new QLabel(this);
    lblInvTitle->setObjectName(QStringLiteral("lblInvTitle"));
    layout->addWidget(lblInvTitle);
    rbItem = new QRadioButton(this);
    rbItem->setObjectName(QStringLiteral("rbItem"));
    rbItem->setChecked(true);
    rbAll = new QRadioButton(QStringLiteral("Full Invested Amount"), this);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    layout->addWidget(rbItem);
    layout->addWidget(rbAll);
    grpBased = new QGroupBox(QStringLiteral("Based on"), this);
    grpBased->setObjectName(QStringLiteral("grpBased"));
    auto* based = new QVBoxLayout(grpBased);
    rbLoanAmt = new QRadioButton(grpBased);
    rbLoanAmt->setObjectName(QStringLiteral("rbLoanAmt"));
    rbLoanAmt->setChecked(true);
    rbNoteAmt = new QRadioButton(grpBased);
    rbNoteAmt->setObjectName(QStringLiteral("rbNoteAmt"));
    based->addWidget(rbLoanAmt);
    based->addWidget(rbNoteAmt);
    layout->addWidget(grpBased);
    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnNext = new QPushButton(QStringLiteral("&Next"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    setDefaultButton(btnOk);
    setCancelButton(btnCancel);
    setButtonResult(btnOk, ui::mrYes);
    setButtonResult(btnNext, ui::mrNo);
    setButtonResult(btnCancel, ui::mrCancel);
}

TfrmDocPrep::TfrmDocPrep(QWidget* parent) : ui::ModalWindow(parent), lock_(std::make_unique<core::MergeTableLock>())
{
    setObjectName(QStringLiteral("frmDocPrep"));
    setWindowTitle(QStringLiteral("Prepare Document"));
    auto* layout = new QVBoxLayout(this);
    grdTitle = new ui::DbGrid(this);
    grdTitle->setObjectName(QStringLiteral("grdTitle"));
    grdTitle->setToolTip(QStringLiteral("Select Document and Select Continue"));
    grdTitle->setReadOnly(true);
    grdTitle->setRowSelect(true);
    layout->addWidget(grdTitle, 1);
    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto* buttons = new QHBoxLayout(pnlButtons);
    btnOK = new QPushButton(QStringLiteral("&Continue"), pnlButtons);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Merge the loan into a Word Document"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    EditGroup = new QLineEdit(pnlButtons);
    EditGroup->setObjectName(QStringLiteral("EditGroup"));
    connect(EditGroup, &QLineEdit::textEdited, EditGroup, [this](const QString& t) {
        const int at = EditGroup->cursorPosition();
        EditGroup->setText(t.toUpper());
        EditGroup->setCursorPosition(at);
    });
    Button = new QPushButton(QStringLiteral("Document Group"), pnlButtons);
    Button->setObjectName(QStringLiteral("Button"));
    Button->setToolTip(QStringLiteral("Filter by Group Code"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    buttons->addWidget(EditGroup);
    buttons->addWidget(Button);
    layout->addWidget(pnlButtons);
    setDefaultButton(Button);
    setCancelButton(btnCancel);
    setButtonResult(btnCancel, ui::mrCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(Button, &QPushButton::clicked, this, [this] { ButtonClick(); });
    connect(grdTitle, &ui::DbGrid::dblClick, this, [this] { btnOKClick(); });
    FormCreate();
}

TfrmDocPrep::~TfrmDocPrep()
{
    FormClose();
}

int TfrmDocPrep::exec()
{
    // A creation that stopped has said why; there is nothing to show.
    if (creationFailed_)
        return ui::mrAbort;
    return ui::ModalWindow::exec();
}

void TfrmDocPrep::Acquire(xbase::Table& table)
{
    Data->AcquireTable(table);
    acquired_.push_back(&table);
}

void TfrmDocPrep::ReleaseAll()
{
    lock_->Release();
    grdTitle->setDataSource(nullptr);
    xbase::Table& docs = Data->tblWpDocs;
    try {
        if (docs.isOpen())
            docs.setFilter("");
    } catch (const std::exception&) {
    }
    for (auto it = acquired_.rbegin(); it != acquired_.rend(); ++it) {
        try {
            Data->ReleaseTable(**it);
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
    }
    acquired_.clear();
    // The other windows find these tables in the order they left them.
    for (const auto& [table, tag] : savedTags_)
        Data->SetIndexName(*table, tag);
    savedTags_.clear();
}

void TfrmDocPrep::SeekTag(xbase::Table& table, const std::string& tag)
{
    savedTags_.emplace_back(&table, Data->IndexName(table));
    Data->SetIndexName(table, tag);
}

bool TfrmDocPrep::SeekInvestor(const std::string& number)
{
    xbase::Table& investors = Data->tblInvestors;
    if (!investors.isOpen())
        return false;
    if (Data->IndexName(investors) != "INV_NUM")
        SeekTag(investors, "INV_NUM");
    // Padded to the field: "INV1" must not find "INV10".
    std::string key = number;
    const int at = investors.fieldIndex("INV_NUM");
    if (at >= 0)
        key.resize(static_cast<std::size_t>(investors.fields()[static_cast<std::size_t>(at)].width), ' ');
    return investors.findKey(key);
}

std::function<void(const std::string&)> TfrmDocPrep::Status()
{
    return core::ThrottledStatus(MainPanel, RepaintMain);
}

void TfrmDocPrep::FormCreate()
{
    ui::BusyCursor busy;
    TData& d = *Data;
    const bool borrowerDocs = !d.InvestorDocs || d.AccountExportMode;
    borrowerDocs_ = borrowerDocs;
    try {
        d.SetIndexName(d.tblWpDocs, "TITLE");
        Acquire(d.tblWpDocs);
        Acquire(d.tblBorrowers);
        const std::string key = records::AccountKey(d.CurAccount);
        if (borrowerDocs) {
            bool found = false;
            if (d.tblBorrowers.isOpen()) {
                SeekTag(d.tblBorrowers);
                found = d.tblBorrowers.findKey(key);
            }
            // Another account's identity would fill the document: stop here.
            if (!found) {
                ui::prompt().error("Unable to find Borrower " + d.CurAccount);
                creationFailed_ = true;
                ReleaseAll();
                return;
            }
        }
        Acquire(d.tblCompany);
        Acquire(d.tblWpTable);
        Acquire(d.tblLoans);
        loanFound_ = false;
        if (d.tblLoans.isOpen()) {
            SeekTag(d.tblLoans);
            loanFound_ = d.tblLoans.findKey(key);
        }
        Acquire(d.tblProperties);
        if (d.tblProperties.isOpen())
            SeekTag(d.tblProperties);
        Acquire(d.tblEncum);
        if (d.tblEncum.isOpen())
            SeekTag(d.tblEncum);
        Acquire(d.tblNotes);
        if (d.tblNotes.isOpen())
            SeekTag(d.tblNotes);
        Acquire(d.tblInvestors);
        d.SetIndexName(d.tblShare, "ACCOUNT");
        Acquire(d.tblShare);
        Acquire(d.tblCommerce);
        if (d.tblCommerce.isOpen())
            SeekTag(d.tblCommerce);
        grdTitle->setColumns({{"TITLE"}, {"GROUP"}, {"TYPE"}, {"FILE"}});
        grdTitle->setDataSource(&d.srcWpdocs);

        if (!LockMergeTable()) {
            creationFailed_ = true;
            ReleaseAll();
            return;
        }

        EditGroup->setText(QStringLiteral("ALL"));
        core::ClearMergeVariables(d.tblWpTable, Status());
        if (d.Options.OptDocsInProgramFolder() != 'Y') {
            std::error_code ec;
            std::filesystem::create_directory(DocFolder, ec);
        }
        FormattedValues = true;
        DocumentType.clear();
        if (borrowerDocs) {
            // Without the account's loan row, TotalFees and the APR would change another loan.
            if (loanFound_) {
                d.TotalFees();
                if (d.tblLoans.asBoolean("STEPRT_YN"))
                    AskStepRateApr();
            }
            WriteLoanVariables();
            WriteFeeTotals();
            WriteInvestorShareVariables();
        } else if (!d.CurInvestor.empty()) {
            // The row that happens to be current would put another investor into the letter.
            const bool investorFound = SeekInvestor(d.CurInvestor);
            WriteCompanyVariables();
            if (investorFound)
                WriteInvestorVariables();
            else
                ui::prompt().information("Unable to find Investor " + d.CurInvestor);
            EditGroup->setText(QStringLiteral("I"));
            d.tblWpDocs.setFilter("GROUP = 'I'");
            d.tblWpDocs.first();
        }
        WriteMergeDataFile();
        UnlockMergeTable();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        creationFailed_ = true;
        ReleaseAll();
        return;
    }
    MainPanel("Status: Document Creation Done");
    RepaintMain();
    QApplication::beep();
}

bool TfrmDocPrep::LockMergeTable()
{
    // One preparation at a time: the values of two users would mix in the one table.
    if (lock_->Acquire(TfrmMain::DataPath()))
        return true;
    ui::prompt().warning(std::string(core::MergeTableBusyText));
    return false;
}

void TfrmDocPrep::UnlockMergeTable()
{
    lock_->Release();
}

void TfrmDocPrep::AskStepRateApr()
{
    xbase::Table& loan = Data->tblLoans;
    const std::string offered = core::GeneralNumberText(loan.asFloat("APR"));
    std::optional<long double> apr;
    while (!apr) {
        const std::string answer = ui::prompt()
                                       .input("Step Rate A.P.R.", "Please enter the Step Rate A.P.R.", offered)
                                       .value_or(offered);
        apr = base::parseNumber(answer);
    }
    if (loan.state() != xbase::State::Edit && loan.state() != xbase::State::Insert)
        loan.edit();
    loan.setFloat("APR", static_cast<double>(*apr));
    loan.post();
}

void TfrmDocPrep::showEvent(QShowEvent* e)
{
    ui::ModalWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
        btnOK->setFocus();
    }
}

void TfrmDocPrep::FormShow()
{
    const xbase::Table& b = Data->tblBorrowers;
    std::string account, lastName;
    if (b.isOpen() && !b.eof()) {
        account = b.asString("ACCOUNT");
        lastName = b.asString("L_NAME");
    }
    setWindowTitle(QString::fromStdString(
        base::cp1252::toUtf8(documents::DocPrepCaption(Data->Options.OptWordProcessor(), account, lastName))));
}

void TfrmDocPrep::ButtonClick()
{
    xbase::Table& docs = Data->tblWpDocs;
    if (!docs.isOpen())
        return;
    const std::string group = base::cp1252::fromUtf8(EditGroup->text().trimmed().toUpper().toStdString());
    try {
        docs.setFilter(documents::GroupFilter(group));
        docs.first();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmDocPrep::btnOKClick()
{
    xbase::Table& docs = Data->tblWpDocs;
    if (!docs.isOpen() || docs.eof())
        return;
    ui::BusyCursor busy;
    const std::string dataFolder = TfrmMain::DataPath();
    const std::string templatePath = core::TemplatePath(dataFolder, docs.asString("FILE"));
    DocumentType = docs.asString("TYPE");
    Proceed = true;
    std::error_code ec;
    // Investor documents carry no loan: the loan and share variables are a borrower window's.
    if (std::filesystem::is_regular_file(templatePath, ec) && DocumentType == "L" && !Data->CurAccount.empty() &&
        borrowerDocs_) {
        if (!LockMergeTable())
            return;
        try {
            WriteInvestorShareVariables();
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
            Proceed = false;
        }
        UnlockMergeTable();
    }
    if (Proceed) {
        core::CopyAndOpenTemplate(
            dataFolder, templatePath, DocFolder, [] { return Data->NextTempDocName(); },
            core::TempDocumentExtension(Data->Options.OptWordProcessor()), MainPanel);
    }
}

void TfrmDocPrep::btnCancelClick()
{
    setModalResult(ui::mrCancel);
}

void TfrmDocPrep::done(int r)
{
    ui::ModalWindow::done(r);
    if (modalResult() != ui::mrNone)
        FormClose();
}

void TfrmDocPrep::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    ReleaseAll();
}

void TfrmDocPrep::WriteMergeDataFile()
{
    TData& d = *Data;
    core::MergeFileTarget target;
    target.dataFolder = TfrmMain::DataPath();
    target.docFolder = DocFolder;
    target.wordProcessor = d.Options.OptWordProcessor();
    target.docsInProgramFolder = d.Options.OptDocsInProgramFolder() == 'Y';
    // In account export mode the export window names the account file.
    if (d.AccountExportMode)
        target.exportPath = documents::AccountExportPath();
    core::WriteMergeDataFile(d.tblWpTable, target, Status());
}

// ---- the loan variables -------------------------------------------------------------------

void TfrmDocPrep::WriteLoanVariables()
{
    xbase::Table& loan = Data->tblLoans;
    SlotFree.fill(true);                         // 1. every encumbrance slot free
    core::BlankMergeTable(Data->tblWpTable);     // 2. every record blank
    // 3. The base amount: the note purchase amount only after this window's own dialog chose it.
    // Without the account's own loan row there is no base amount (another loan's is current).
    const bool haveLoan = loanFound_ && loan.isOpen() && !loan.eof();
    BaseAmount = haveLoan ? loan.asCurrency(NoteAmountChosen ? "NOTEPUR" : "LOANAMT") : base::Currency{};
    WriteBorrowerVariables();                    // 4
    WriteLoanTermVariables();                    // 5
    WriteClosingCostVariables();                 // 6
    WriteNoteSaleVariables();                    // 7
    WritePropertyVariables();                    // 8
    WriteLegalAndLienVariables();                // 9
    WriteStepRateVariables();                    // 10
}

void TfrmDocPrep::WriteSection(core::MergeSection section)
{
    TData& d = *Data;
    core::MergeContext context;
    context.companyName = d.CompanyName;
    context.baseAmount = BaseAmount.real();
    context.refinancePayoff = refinancePayoff_ ? refinancePayoff_->real() : 0;
    context.perDiem365 = d.Options.Opt365DayInterest() == '5';
    context.slotFree = SlotFree;
    context.lienAddendum = lienAddendum_;
    context.shares = shareFigures_;
    context.thirdPartyServicer = d.Options.OptThirdPartyServicer() == 'Y';
    context.legalPieces = legalPieces_;
    context.clausePieces = clausePieces_;
    context.figures = figures_;
    context.table = [this, &d](std::string_view name) -> const xbase::Table* {
        if (name == "BORROWER")
            return &d.tblBorrowers;
        if (name == "LOAN")
            return loanFound_ ? &d.tblLoans : nullptr;
        if (name == "ENCUMBER")
            return &d.tblEncum;
        if (name == "PROPERTY")
            return propertyFound_ ? &d.tblProperties : nullptr;
        if (name == "COMMERC")
            return commercialFound_ ? &d.tblCommerce : nullptr;
        if (name == "COMPANY")
            return &d.tblCompany;
        if (name == "INVESTOR")
            return &d.tblInvestors;
        if (name == "SHARE")
            return &d.tblShare;
        return nullptr;
    };
    core::WriteMergeRows(d.tblWpTable, core::MergeSectionRows(section), context, Status());
}

void TfrmDocPrep::WriteBorrowerVariables() { WriteSection(core::MergeSection::Borrower); }
void TfrmDocPrep::WriteLoanTermVariables()
{
    TData& d = *Data;
    xbase::Table& loan = d.tblLoans;
    // The account's own loan row, wherever the table stands now.
    const std::string account = base::trim(d.CurAccount);
    loanFound_ = loan.isOpen() && !account.empty() &&
                 ((!loan.eof() && base::trim(loan.asString("ACCOUNT")) == account) ||
                  loan.findKey(records::AccountKey(account)));
    if (!loanFound_) {
        // The row that happens to be current is another borrower's: its terms stay out.
        ui::prompt().information("Unable to find Loan " + d.CurAccount);
        return;
    }
    if (loan.isBlank("DATE_FUND"))
        ui::prompt().information("Please fill in the FUNDING DATE for Loan " + d.CurAccount);
    WriteSection(core::MergeSection::LoanTerms);
}

void TfrmDocPrep::WriteClosingCostVariables()
{
    if (loanFound_)
        WriteSection(core::MergeSection::ClosingCosts);
}

void TfrmDocPrep::WriteNoteSaleVariables()
{
    if (loanFound_)
        WriteSection(core::MergeSection::NoteSale);
}

namespace {

// The table's row of the account by its account tag; false when there is none.
bool SeekAccount(xbase::Table& table, const std::string& account)
{
    return table.isOpen() && !account.empty() && table.findKey(records::AccountKey(account));
}

// The padded key of a text field: "PPP" must not find "PPP1".
std::string PaddedKey(const xbase::Table& table, std::string_view field, std::string value)
{
    const int at = table.fieldIndex(field);
    if (at >= 0)
        value.resize(static_cast<std::size_t>(table.fields()[static_cast<std::size_t>(at)].width), ' ');
    return value;
}

} // namespace

void TfrmDocPrep::WritePropertyVariables()
{
    TData& d = *Data;
    // Another account's property would describe this loan's security: without the account's own
    // row the property records stay blank.
    propertyFound_ = SeekAccount(d.tblProperties, base::trim(d.CurAccount));
    if (propertyFound_)
        WriteSection(core::MergeSection::Property);
    else
        ui::prompt().information("Unable to find Property " + d.CurAccount);
    WriteCompanyVariables();
    WriteSection(core::MergeSection::ServicerBroker);
}

// The encumbrance slots come at their place among the legal and lien variables.
void TfrmDocPrep::WriteLegalAndLienVariables()
{
    TData& d = *Data;
    xbase::Table& notes = d.tblNotes;
    const std::string account = base::trim(d.CurAccount);
    std::string legal, clause;
    bool haveLegal = false, haveClause = false;
    if (SeekAccount(notes, account)) {
        for (; !notes.eof() && base::trim(notes.asString("ACCOUNT")) == account; notes.next())
            if (notes.asString("CODE") == "LEGAL_DE") {
                haveLegal = true;
                legal = core::CleanNoteText(notes.asString("COMMENT"));
                break;
            }
    }
    if (notes.isOpen() && notes.findKey(PaddedKey(notes, "ACCOUNT", "PPP"))) {
        haveClause = true;
        clause = core::CleanNoteText(notes.asString("COMMENT"));
    }
    legalPieces_ = haveLegal ? core::CutIntoPieces(legal, 65, 6) : std::vector<std::string>{};
    clausePieces_ = haveClause ? core::CutIntoPieces(clause, 70, 5) : std::vector<std::string>{};
    WriteSection(core::MergeSection::LegalAndLiens);
    // A deed would lose the end of its legal description without a word: say so once a window.
    if (legal.size() > 390 && !legalCutTold_) {
        legalCutTold_ = true;
        ui::prompt().information("The legal description of " + account + " has " + std::to_string(legal.size()) +
                                 " characters; the documents hold the first 390.");
    }
    if (clause.size() > 350 && !clauseCutTold_) {
        clauseCutTold_ = true;
        ui::prompt().information("The prepayment clause has " + std::to_string(clause.size()) +
                                 " characters; the documents hold the first 350.");
    }
    WriteEncumbranceSlots();
    commercialFound_ = SeekAccount(d.tblCommerce, account);
    WriteSection(core::MergeSection::NoteHolder);
}
void TfrmDocPrep::WriteStepRateVariables()
{
    // Another loan's steps and scenarios would fill the disclosures.
    if (!loanFound_)
        return;
    WriteSection(core::MergeSection::StepRates);
    documents::DisclosureInputs in = documents::DisclosureInputsOf(core::ReadLoanRow(Data->tblLoans));
    in.income = Data->tblBorrowers.isOpen() && !Data->tblBorrowers.eof() ? Data->tblBorrowers.asFloat("TOT_INC") : 0;
    figures_ = documents::ComputeDisclosureFigures(in);
    WriteSection(core::MergeSection::Disclosure);
    figures_.clear();
}

// ---- the encumbrance slots ----------------------------------------------------------------

void TfrmDocPrep::WriteEncumbranceSlots()
{
    TData& d = *Data;
    xbase::Table& enc = d.tblEncum;
    lienAddendum_ = false;
    const std::string account = base::trim(d.CurAccount);
    if (enc.isOpen() && !account.empty() && enc.findKey(records::AccountKey(account))) {
        int i = 0;
        for (; !enc.eof() && base::trim(enc.asString("ACCOUNT")) == account; enc.next()) {
            ++i;
            if (enc.asBoolean("EXPECTED")) {
                FillExpectedLienSlot();
            } else {
                FillExistingLienSlot();
                if (!enc.asBoolean("ORIG_PAYOF"))
                    FillRemainingLienSlot();
            }
            if (i > 4)
                lienAddendum_ = true;
        }
    }
    WriteSection(core::MergeSection::LienAddendum);
}

void TfrmDocPrep::FillExistingLienSlot()
{
    static constexpr void (TfrmDocPrep::*writers[])() = {&TfrmDocPrep::WriteLienSlot1, &TfrmDocPrep::WriteLienSlot2,
                                                         &TfrmDocPrep::WriteLienSlot3, &TfrmDocPrep::WriteLienSlot4};
    for (int k = 0; k < 4; ++k)
        if (SlotFree[static_cast<std::size_t>(k)]) {
            (this->*writers[k])();
            return;
        }
}

void TfrmDocPrep::FillExpectedLienSlot()
{
    if (SlotFree[6])
        WriteLienSlot7();
    else if (SlotFree[7])
        WriteLienSlot8();
    else {
        // A third expected lien would overwrite the second: the document needs the addendum.
        ui::prompt().information("NOTE : Addendum will be needed for Encumbrances.");
        lienAddendum_ = true;
    }
}

void TfrmDocPrep::FillRemainingLienSlot()
{
    static constexpr void (TfrmDocPrep::*writers[])() = {&TfrmDocPrep::WriteLienSlot5, &TfrmDocPrep::WriteLienSlot6,
                                                         &TfrmDocPrep::WriteLienSlot7, &TfrmDocPrep::WriteLienSlot8};
    for (int k = 0; k < 4; ++k)
        if (SlotFree[static_cast<std::size_t>(k + 4)]) {
            (this->*writers[k])();
            return;
        }
    ui::prompt().information("NOTE : Addendum will be needed for Encumbrances.");
    lienAddendum_ = true;
}

void TfrmDocPrep::WriteLienSlot(int slot)
{
    WriteSection(static_cast<core::MergeSection>(static_cast<int>(core::MergeSection::LienSlot1) + slot - 1));
    SlotFree[static_cast<std::size_t>(slot - 1)] = false;
}

void TfrmDocPrep::WriteLienSlot1() { WriteLienSlot(1); }
void TfrmDocPrep::WriteLienSlot2() { WriteLienSlot(2); }
void TfrmDocPrep::WriteLienSlot3() { WriteLienSlot(3); }
void TfrmDocPrep::WriteLienSlot4() { WriteLienSlot(4); }
void TfrmDocPrep::WriteLienSlot5() { WriteLienSlot(5); }
void TfrmDocPrep::WriteLienSlot6() { WriteLienSlot(6); }
void TfrmDocPrep::WriteLienSlot7() { WriteLienSlot(7); }
void TfrmDocPrep::WriteLienSlot8() { WriteLienSlot(8); }

// ---- the fee totals, the shares, the company and the investor -----------------------------

void TfrmDocPrep::WriteFeeTotals()
{
    // Another loan's fees would fill the totals.
    if (!loanFound_)
        return;
    xbase::Table& loan = Data->tblLoans;
    if (!refinancePayoff_) {
        refinancePayoff_ = base::Currency{};
        if (base::trim(loan.asString("P_OR_R")) == "R") {
            const std::string answer =
                ui::prompt().input("Enter Amount", "Amount to pay off Refinance $", "0.00").value_or("0.00");
            refinancePayoff_ = base::Currency::fromReal(core::RefinancePayoffOf(answer));
        }
    }
    WriteSection(core::MergeSection::FeeTotals);
}

void TfrmDocPrep::WriteInvestorShareVariables()
{
    TData& d = *Data;
    xbase::Table& share = d.tblShare;
    Proceed = false;
    const std::string account = base::trim(d.CurAccount);
    if (!share.isOpen() || account.empty() || !share.findKey(records::AccountKey(account))) {
        WriteSection(core::MergeSection::NoShareRows);
        ui::prompt().information("No distribution found for Loan# " + d.CurAccount);
        return;
    }
    xbase::Table& loan = d.tblLoans;
    const bool haveLoan = loanFound_ && loan.isOpen() && !loan.eof();
    int result = ui::mrNo;
    bool oneRow = true;
    bool noteAmount = false;
    for (; !share.eof() && base::trim(share.asString("ACCOUNT")) == account; share.next()) {
        d.CurInvestor = base::trim(share.asString("INV_NUM"));
        // Another investor's row would head the dialog and fill the letter: go on to the next.
        if (!SeekInvestor(d.CurInvestor)) {
            ui::prompt().information("Unable to find Investor " + d.CurInvestor);
            continue;
        }
        if (share.isBlank("DATE_IN"))
            ui::prompt().information("Please fill the DATE IN for Investor " + d.CurInvestor);
        if (DocumentType != "L" && d.Options.OptWordProcessor() != 'D')
            continue;
        TfrmSingleAll dialog(frmMain);
        const xbase::Table& inv = d.tblInvestors;
        dialog.lblInvTitle->setText(Qt1252("Create Document for Investor " + base::trim(inv.asString("INV_NUM")) + " - " +
                                           base::trim(inv.asString("INV_NAME"))));
        const std::string dated = share.isBlank("DATE_IN") ? std::string()
                                                            : base::formatDate("mm/dd/yyyy", share.asDate("DATE_IN"));
        dialog.rbItem->setText(Qt1252("This Amount " + Money(share.asCurrency("AMT_INVEST")) + "  Dated " + dated));
        dialog.grpBased->setVisible(haveLoan && loan.asBoolean("INCR_LOAN"));
        dialog.rbLoanAmt->setText(Qt1252("Loan Amount " + Money(haveLoan ? loan.asCurrency("LOANAMT") : base::Currency{})));
        dialog.rbNoteAmt->setText(Qt1252("Note Amount " + Money(haveLoan ? loan.asCurrency("NOTEPUR") : base::Currency{})));
        result = Runner() ? Runner()(dialog) : dialog.showModal();
        oneRow = dialog.rbItem->isChecked();
        noteAmount = dialog.grpBased->isVisibleTo(&dialog) && dialog.rbNoteAmt->isChecked();
        if (result == ui::mrCancel || result == ui::mrYes)
            break;
        result = ui::mrNo;
    }
    if (result != ui::mrYes)
        return;
    NoteAmountChosen = noteAmount;
    WriteLoanVariables();
    // The rerun blanked the fee totals too; the payoff was answered once for the window.
    WriteFeeTotals();
    WriteInvestorVariables();
    if (haveLoan) {
        std::vector<core::ShareRowData> rows;
        const auto rowOf = [&share] {
            core::ShareRowData r;
            r.amountInvested = share.asCurrency("AMT_INVEST");
            r.fraction = share.asFloat("PRCT_SHARE");
            r.feeKind = base::trim(share.asString("SRVC_D_P"));
            r.fee = share.asFloat("SRVC_FEE");
            r.feeMinimum = share.asCurrency("SRVC_MIN");
            r.prepaymentShare = share.asFloat("INV_PPP");
            r.lateChargeShare = share.asFloat("INV_LATE");
            return r;
        };
        if (oneRow) {
            rows.push_back(rowOf());
        } else {
            const std::string investor = d.CurInvestor;
            std::string key = records::AccountKey(account) + investor;
            if (share.findKey(key))
                for (; !share.eof() && base::trim(share.asString("ACCOUNT")) == account &&
                       base::trim(share.asString("INV_NUM")) == investor;
                     share.next())
                    rows.push_back(rowOf());
        }
        const core::ShareFigures figures =
            core::ComputeShareFigures(rows, !oneRow, core::ShareLoanDataOf(core::ReadLoanRow(loan), BaseAmount));
        shareFigures_ = &figures;
        WriteSection(core::MergeSection::InvestorShares);
        shareFigures_ = nullptr;
    }
    if (DocumentType == "L")
        WriteMergeDataFile();
    Proceed = true;
}

void TfrmDocPrep::WriteCompanyVariables() { WriteSection(core::MergeSection::Company); }
void TfrmDocPrep::WriteInvestorVariables() { WriteSection(core::MergeSection::Investor); }
