#include "documents/DocPrep.h"
#include "documents/DocPrepRules.h"

#include "base/Format.h"
#include "base/Text1252.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/MergeDocument.h"
#include "core/MergeFile.h"
#include "core/MergeForms.h"
#include "records/NewAccount.h"
#include "ui/DbGrid.h"
#include "ui/Prompt.h"

#include <QApplication>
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

void TfrmDocPrep::SeekTag(xbase::Table& table)
{
    savedTags_.emplace_back(&table, Data->IndexName(table));
    Data->SetIndexName(table, "ACCOUNT");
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
        Acquire(d.tblEncum);
        Acquire(d.tblNotes);
        Acquire(d.tblInvestors);
        d.SetIndexName(d.tblShare, "ACCOUNT");
        Acquire(d.tblShare);
        Acquire(d.tblCommerce);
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
            WriteCompanyVariables();
            WriteInvestorVariables();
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
    if (std::filesystem::is_regular_file(templatePath, ec) && DocumentType == "L" && !Data->CurAccount.empty())
        WriteInvestorShareVariables();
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
    // The export and import window supplies the account file's path when it is built.
    core::WriteMergeDataFile(d.tblWpTable, target, Status());
}

// ---- the loan variables -------------------------------------------------------------------

void TfrmDocPrep::WriteLoanVariables()
{
    xbase::Table& loan = Data->tblLoans;
    SlotFree.fill(true);                         // 1. every encumbrance slot free
    core::BlankMergeTable(Data->tblWpTable);     // 2. every record blank
    // 3. The base amount: the note purchase amount only after this window's own dialog chose it.
    const bool haveLoan = loan.isOpen() && !loan.eof();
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
    context.table = [&d](std::string_view name) -> const xbase::Table* {
        if (name == "BORROWER")
            return &d.tblBorrowers;
        if (name == "LOAN")
            return &d.tblLoans;
        if (name == "PROPERTY")
            return &d.tblProperties;
        if (name == "COMMERC")
            return &d.tblCommerce;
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
void TfrmDocPrep::WriteLoanTermVariables() { WriteSection(core::MergeSection::LoanTerms); }
void TfrmDocPrep::WriteClosingCostVariables() { WriteSection(core::MergeSection::ClosingCosts); }
void TfrmDocPrep::WriteNoteSaleVariables() { WriteSection(core::MergeSection::NoteSale); }
void TfrmDocPrep::WritePropertyVariables() { WriteSection(core::MergeSection::Property); }
void TfrmDocPrep::WriteLegalAndLienVariables() { WriteSection(core::MergeSection::LegalAndLiens); }
void TfrmDocPrep::WriteStepRateVariables() { WriteSection(core::MergeSection::StepRates); }

// The writers of the fee totals, the shares, the company and the investor: their rows and
// dialogs come with their own sections.
void TfrmDocPrep::WriteFeeTotals() { WriteSection(core::MergeSection::FeeTotals); }
// For a lender template Continue reruns it; that rerun fills the table and rewrites the data
// file between LockMergeTable and UnlockMergeTable, as the creation does.
void TfrmDocPrep::WriteInvestorShareVariables() {}
void TfrmDocPrep::WriteCompanyVariables() { WriteSection(core::MergeSection::Company); }
void TfrmDocPrep::WriteInvestorVariables() { WriteSection(core::MergeSection::Investor); }
