/*
 * Lets the user pick investor or borrower payments, a date range, an effective date and a file
 * name, then writes the ACH file or previews a list of the same payments. The constructor builds
 * the controls and ends with FormCreate, which acquires the shared tables and fills in the
 * defaults; FormClose gives the tables back. OK checks the entries, gathers them in a request and
 * passes it to the export together with the questions the export may need answered. The report
 * path builds a work table and hands its name to the report form. The chosen folder outlives the
 * dialog.
 */
#include "servicing/AchDialog.h"

#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/Main.h"
#include "core/UserNames.h"
#include "core/ReportRunner.h"
#include "servicing/CheckRun.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>

namespace {

// Clicking a radio button puts its name into the file name box, replacing whatever was typed
// there.
const char* const kInvestorFile = "EXPORT1.ACH";
const char* const kBorrowerFile = "EXPORT_BOR_PMT1.ACH";

QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Several messages of one export in one box, in file order.
std::string Joined(const std::vector<std::string>& lines)
{
    // The line break goes before each line but the first, so two messages "a" and "b" give "a\nb"
    // and an empty list gives an empty string.
    std::string text;
    for (const std::string& l : lines)
        text += (text.empty() ? "" : "\n") + l;
    return text;
}

} // namespace

// A function static, so every dialog opened in this process shares the one folder. The reference
// returned lets SpeedButton1Click assign to it.
std::string& TDlgACHExport::ChosenFolder()
{
    static std::string folder;
    return folder;
}

TDlgACHExport::TDlgACHExport(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("DlgACHExport"));
    setWindowTitle(QStringLiteral("ACH Check Export "));
    auto* box = new QVBoxLayout(this);

    btnPayInvestor = new QRadioButton(QStringLiteral("Investor Payments"), this);
    btnPayInvestor->setObjectName(QStringLiteral("btnPayInvestor"));
    btnChargeBorrower = new QRadioButton(QStringLiteral("Borrower Payments"), this);
    btnChargeBorrower->setObjectName(QStringLiteral("btnChargeBorrower"));
    auto* kind = new QHBoxLayout;
    kind->addWidget(btnPayInvestor);
    kind->addWidget(btnChargeBorrower);
    // A button group is exclusive by default, so one button being checked means the other is not.
    // The rest of the dialog therefore asks btnPayInvestor alone which kind is wanted.
    auto* group = new QButtonGroup(this);
    group->addButton(btnPayInvestor);
    group->addButton(btnChargeBorrower);
    box->addLayout(kind);

    auto* grid = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("Check Date From"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    dTransactionFrom = new ui::DatePicker(QStringLiteral("dTransactionFrom"), this);
    dTransactionTo = new ui::DatePicker(QStringLiteral("dTransactionTo"), this);
    dEffectiveD = new ui::DatePicker(QStringLiteral("dEffectiveD"), this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(dTransactionFrom, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), this), 0, 2);
    grid->addWidget(dTransactionTo, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Effective Date"), this), 1, 0);
    grid->addWidget(dEffectiveD, 1, 1);
    lblEffectiveNote = new QLabel(QStringLiteral("Effective Date should be next BUSINESS day after today"), this);
    lblEffectiveNote->setObjectName(QStringLiteral("lblEffectiveNote"));
    lblEffectiveNote->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblEffectiveNote->setWordWrap(true);
    grid->addWidget(lblEffectiveNote, 1, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("File Name"), this), 2, 0);
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setPlaceholderText(QStringLiteral("Enter File Name"));
    edtFileName->setToolTip(QStringLiteral("Enter File Name"));
    grid->addWidget(edtFileName, 2, 1, 1, 2);
    SpeedButton1 = Button(this, "SpeedButton1", "...");
    grid->addWidget(SpeedButton1, 2, 3);
    box->addLayout(grid);

    OKBtn = Button(this, "OKBtn", "Create File");
    btnReport = Button(this, "btnReport", "Report");
    btnReport->setToolTip(QStringLiteral("Preview a report"));
    CancelBtn = Button(this, "CancelBtn", "Cancel");
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    row->addWidget(btnReport);
    row->addWidget(CancelBtn);
    box->addLayout(row);
    setDefaultButton(OKBtn);
    setCancelButton(CancelBtn);

    // QRadioButton::clicked answers to the user and not to setChecked, which is why FormCreate
    // sets the first file name itself.
    connect(btnPayInvestor, &QRadioButton::clicked, this, [this] { btnPayInvestorClick(); });
    connect(btnChargeBorrower, &QRadioButton::clicked, this, [this] { btnChargeBorrowerClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(btnReport, &QPushButton::clicked, this, [this] { btnReportClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    // Tables are given back as soon as the dialog finishes; the destructor repeats the call for a
    // dialog that was destroyed without finishing. The acquired_ flag makes the second call do
    // nothing.
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
    // Has to come last, since it writes into the date pickers, the radio button and the file name
    // box created above.
    FormCreate();
}

TDlgACHExport::~TDlgACHExport()
{
    FormClose();
}

void TDlgACHExport::FormCreate()
{
    for (xbase::Table* t : {&Data->tblCompany, &Data->tblInvestors, &Data->tblChkHist, &Data->tblBankTrust})
        Data->AcquireTable(*t);
    acquired_ = true;
    // The check history is used in CHK_NUM order while the dialog is open; FormClose sets INV_NUM
    // again.
    Data->SetIndexName(Data->tblChkHist, "CHK_NUM");
    // ReadAchOrigin takes ACH_TYPE from the company table's current row, so the table is placed on
    // its first row here.
    if (Data->tblCompany.isOpen())
        Data->tblCompany.first();
    const base::Date today = base::Date::today();
    // Option '1' starts the range today, other values at the first of the month: on March 15 the
    // range is March 15 to 15 or March 1 to 15. The effective date offered is the next calendar
    // day, and the red note beside it asks the user for a business day.
    const char option = Data->Options.advanced(core::AdvancedOption::OptAchFormat);
    dTransactionFrom->setDate(option == '1' ? today : base::Date::fromYmd(today.year(), today.month(), 1));
    dTransactionTo->setDate(today);
    dEffectiveD->setDate(today.addDays(1));
    btnPayInvestor->setChecked(true);
    edtFileName->setText(QString::fromLatin1(kInvestorFile));
}

void TDlgACHExport::FormClose()
{
    if (!acquired_)
        return;
    acquired_ = false;
    try {
        Data->ReleaseTable(Data->tblBankTrust);
        // The filter is cleared while the table is still held and open, so that its next user does
        // not inherit it.
        if (Data->tblChkHist.isOpen())
            Data->tblChkHist.setFilter("");
        Data->ReleaseTable(Data->tblChkHist);
        Data->SetIndexName(Data->tblChkHist, "INV_NUM");
        Data->ReleaseTable(Data->tblInvestors);
        Data->ReleaseTable(Data->tblCompany);
    } catch (const std::exception&) {
        // Closing never fails: a table that cannot settle is closed by its next user.
    }
}

void TDlgACHExport::btnPayInvestorClick()
{
    Label1->setText(QStringLiteral("Check From Date"));
    edtFileName->setText(QString::fromLatin1(kInvestorFile));
}

void TDlgACHExport::btnChargeBorrowerClick()
{
    Label1->setText(QStringLiteral("Payment From Date"));
    edtFileName->setText(QString::fromLatin1(kBorrowerFile));
}

// Opens at the folder chosen earlier in the session, or at the data folder if there is none.
// Cancelling changes neither the folder nor the name.
void TDlgACHExport::SpeedButton1Click()
{
    const std::string start = ChosenFolder().empty() ? TfrmMain::DataPath() : ChosenFolder();
    const auto chosen =
        ui::prompt().openFile("Open", start, "ACH File (*.ACH);;Text File (*.TXT);;All Files (*.*)");
    if (!chosen)
        return;
    const std::filesystem::path p(*chosen);
    // The folder is kept for the session; the process's current folder stays where it is, since
    // the data tables and reports resolve against it.
    ChosenFolder() = p.parent_path().string();
    // Only the name goes into the box, since FilePath adds the folder. "PAY" becomes "PAY.ACH",
    // while "PAY.TXT" keeps its own extension.
    std::string name = p.filename().string();
    if (p.extension().empty())
        name += ".ACH";
    edtFileName->setText(QString::fromStdString(name));
}

std::string TDlgACHExport::FilePath() const
{
    return servicing::ResolveAchPath(edtFileName->text().trimmed().toStdString(), ChosenFolder(),
                                     TfrmMain::DataPath());
}

// Takes all inputs at one moment, including the creation time, so the export and the closing
// message work from the same path and dates even while questions are on screen.
servicing::AchExportRequest TDlgACHExport::request() const
{
    servicing::AchExportRequest r;
    r.from = dTransactionFrom->date();
    r.to = dTransactionTo->date();
    r.effective = dEffectiveD->date();
    r.path = FilePath();
    r.created = base::DateTime::now();
    return r;
}

void TDlgACHExport::OKBtnClick()
{
    // The entries are checked before the request is built, so a refused entry reaches neither the
    // tables nor the disk. The focus moves to the file name only when that box is blank.
    const std::string refusal = servicing::AchRequestError(dTransactionFrom->date(), dTransactionTo->date(),
                                                           dEffectiveD->date(), edtFileName->text().toStdString());
    if (!refusal.empty()) {
        ui::prompt().error(refusal);
        if (edtFileName->text().trimmed().isEmpty())
            edtFileName->setFocus();
        return;
    }
    const servicing::AchExportRequest r = request();
    // The export asks through these callbacks and so needs no knowledge of the dialog. A No has
    // different effects: for exportAgain the run goes on without that consent, for
    // exportRangeAgain it ends, and for replaceFile the existing file is left alone.
    servicing::AchExportQuestions ask;
    ask.exportAgain = [](const std::string& checks) {
        return ui::prompt().yesNo(servicing::ExportAgainQuestion(checks), ui::Answer::No) == ui::Answer::Yes;
    };
    ask.exportRangeAgain = [](const std::string& ranges) {
        return ui::prompt().yesNo(servicing::ExportRangeAgainQuestion(ranges), ui::Answer::No) == ui::Answer::Yes;
    };
    ask.replaceFile = [](const std::string& path) {
        return ui::prompt().yesNo(servicing::ReplaceFileQuestion(path), ui::Answer::No) == ui::Answer::Yes;
    };
    servicing::AchExportOutcome out;
    try {
        // The busy cursor belongs to the try block, so it is gone before the handler shows its
        // error box.
        ui::BusyCursor busy;
        out = btnPayInvestor->isChecked() ? servicing::WriteInvestorAchFile(*Data, r, ask)
                                          : servicing::WriteBorrowerAchFile(*Data, r, ask);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    if (!out.messages.empty())
        ui::prompt().warning(Joined(out.messages));
    if (!out.written) {
        if (!out.error.empty())
            ui::prompt().error(out.error);
        return;
    }
    ui::prompt().information(servicing::AchCreatedMessage(r.path, out));
    setModalResult(ui::mrOk);
}

void TDlgACHExport::btnReportClick()
{
    PrintAchList();
}

void TDlgACHExport::CancelBtnClick()
{
    setModalResult(ui::mrCancel);
}

// Builds the list for the chosen kind and previews it. It writes no ACH file and records no
// export, so it can be run before or after OK, and the dialog stays open.
void TDlgACHExport::PrintAchList()
{
    const bool investor = btnPayInvestor->isChecked();
    const base::Date from = dTransactionFrom->date(), to = dTransactionTo->date();
    std::string table;
    try {
        ui::BusyCursor busy;
        table = investor ? servicing::BuildInvestorAchList(*Data, from, to)
                         : servicing::BuildBorrowerAchList(*Data, from, to);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    // The list builders return an empty name when creating or filling the work table fails.
    // Exceptions raised earlier, while the source tables are read, arrive in the handler above
    // instead.
    if (table.empty()) {
        ui::prompt().error("Error creating temporary file " + core::TempTableName(Data->UserName) + ".DBF");
        return;
    }
    const servicing::ServicingBank bank = servicing::ReadServicingBank(Data->tblBankTrust);
    const servicing::AchListFormulas f = servicing::AchListFormulasOf(Data->CompanyName, bank.name, bank.micrRouting,
                                                                      from, to, dEffectiveD->date());
    // The report is chosen by the same flag as the table, because the two lists have different
    // fields. Formula names and values are matched by position.
    const std::string file = investor ? core::ChooseReportFile("QV_IAch.Rpt", "QX_IAch.Rpt")
                                      : core::ChooseReportFile("QV_BAch.Rpt", "QX_BAch.Rpt");
    frmCRpt->ExecuteReport(investor ? "ACH Investor List" : "ACH Borrower List", "", file, TfrmMain::DataPath(), "",
                           -1, "", {table}, f.names, f.values, {}, {}, {}, {}, 1);
}
