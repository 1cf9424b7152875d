/*
 * Drives the accounting export from its dialogs. The export window turns its fields into a
 * BatchRange and passes it to CreateAccountingFile, which checks, computes, writes and then flags
 * the rows, or to PrintAccountingReport, which shows the same batch and flags nothing. After a
 * successful export the review window displays the written file. The grid window edits the account
 * map, which both paths read afresh on each run. The windows work on the shared Data module and
 * hold their tables while open.
 */
#include "documents/AcctLinkWindows.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/MainMenu.h"
#include "platform/Shell.h"
#include "reports/ReportDialog.h"
#include "ui/Dataset.h"
#include "ui/DatePicker.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"
#include "core/Installation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace documents {

namespace {

// Feeds both the pick list and the check in the grid's store function. The warning there spells
// the names out again, so a change here needs the same change in that text.
const char* const kCategories[] = {"BANK", "AR", "LIABILITY", "EQUITY", "REVENUE", "EXPENSE"};

} // namespace

// The order of steps matters: refusals come before any reading, and the rows are flagged only once
// the file is in place, so a failed write leaves EXPORTED as it was. Each false return has already
// shown its message, and the caller only has to stop.
bool CreateAccountingFile(TData& data, const BatchRange& range, const std::string& path, int failAfterLines)
{
    // The file sets EXPORTED on the deposit and check rows, which a read-only user may not change.
    if (data.ReadOnlyUser) {
        ui::prompt().warning(std::string(core::NotAuthorizedText));
        return false;
    }
    if (const std::string refusal = CheckAccountMap(data); !refusal.empty()) {
        ui::prompt().warning(refusal);
        return false;
    }
    const AccountMap map = ReadAccountMap(data);
    // Declared outside the block so that the busy cursor is gone before a prompt can appear.
    AcctBatch batch;
    {
        ui::BusyCursor busy;
        batch = ExportAccountingBatch(ReadBatchRows(data, range));
    }
    std::string error;
    if (!WriteAccountingFile(path, batch, map, range.customerColumn, error, failAfterLines)) {
        ui::prompt().error("Fail to create export file!");
        return false;
    }
    MarkExported(data, batch);
    // The count was taken while the rows were read, before MarkExported ran, so it speaks of
    // earlier exports only. The warning does not undo anything: the file stays and the result is
    // still true.
    if (batch.exportedBefore > 0)
        ui::prompt().warning("Warning - This batch may have already be imported");
    return true;
}

// Only puts the request together and reads no table. The range goes in as formulas for the
// heading, while the lines come from the work table named here.
core::ReportRequest AccountLinkReport(const std::string& dataFolder, const std::string& companyName,
                                      const std::string& workTable, base::Date from, base::Date to)
{
    reports::Formulas f;
    f.add("CompanyName", reports::TextFormula(companyName));
    f.add("FromDate", reports::DateFormula(from, reports::DateForm::Two));
    f.add("ToDate", reports::DateFormula(to, reports::DateForm::Two));
    core::ReportRequest r = reports::Request("Accounting Link", reports::ReportFile("ACCTLINK.RPT"), dataFolder, {}, {}, f);
    r.tableNames = {workTable};
    return r;
}

// Leaves the EXPORTED flags alone and skips CheckAccountMap, so a report can be printed before the
// map is complete; an account with a blank name then appears as its number.
void PrintAccountingReport(TData& data, const BatchRange& range)
{
    const AccountMap map = ReadAccountMap(data);
    BatchRange reportRange = range;
    const AcctBatch batch = ExportAccountingBatch(ReadBatchRows(data, reportRange));
    std::string table;
    {
        // The rows are filled in and the table closed before the report is given its name. The
        // name is copied out because the work object ends with this block.
        reports::UserTempTable work(data, kReportFields);
        FillReportRows(work.table(), batch, map);
        work.close();
        table = work.fileName();
    }
    reports::RunReport(AccountLinkReport(TfrmMain::DataPath(), data.CompanyName, table, range.from, range.to));
}

void OpenInstructions()
{
    const std::string address = core::settings::Text(kInstructionsSetting);
    // The result is a status code; whatever differs from ShellOk is shown to the user together
    // with the address.
    const int rc = platform::openWithDesktop(address);
    if (rc != platform::ShellOk)
        ui::prompt().error(" Error Opening " + address + " - Internet connection required.  Error # " +
                           std::to_string(rc));
}

} // namespace documents

// ---- the export dialog ----------------------------------------------------------------------

TfrmAcctLinkExp::TfrmAcctLinkExp(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmAcctLinkExp"));
    setWindowTitle(QStringLiteral("Account Link Export"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("This will create an IIF file that can be imported into QuickBooks. \r"
                                            "Be sure to backup accounting files before Importing."),
                             this);
    intro->setObjectName(QStringLiteral("Label1"));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* grid = new QGridLayout;
    StartDate = new ui::DatePicker(this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    EndDate = new ui::DatePicker(this);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    grid->addWidget(new QLabel(QStringLiteral("From Date"), this), 0, 0);
    grid->addWidget(StartDate, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), this), 0, 2);
    grid->addWidget(EndDate, 0, 3);
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    SelectFolderBtn = new QToolButton(this);
    SelectFolderBtn->setObjectName(QStringLiteral("SelectFolderBtn"));
    SelectFolderBtn->setText(QStringLiteral("..."));
    SelectFolderBtn->setToolTip(QStringLiteral("Click to change export folder"));
    grid->addWidget(new QLabel(QStringLiteral("Export File Name"), this), 1, 0);
    grid->addWidget(edtFileName, 1, 1, 1, 3);
    grid->addWidget(SelectFolderBtn, 1, 4);
    layout->addLayout(grid);
    cbIncludeFundings = new QCheckBox(QStringLiteral("Include New Fundings"), this);
    cbIncludeFundings->setObjectName(QStringLiteral("cbIncludeFundings"));
    layout->addWidget(cbIncludeFundings);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("?"));
    SpeedButton1->setToolTip(QStringLiteral("Click for instructions"));
    SetupButton = new QPushButton(QStringLiteral("Setup"), this);
    SetupButton->setObjectName(QStringLiteral("SetupButton"));
    ReportBtn = new QPushButton(QStringLiteral("Report"), this);
    ReportBtn->setObjectName(QStringLiteral("ReportBtn"));
    OKBtn = new QPushButton(QStringLiteral("Create File"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SetupButton);
    buttons->addWidget(ReportBtn);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    setDefaultButton(OKBtn);
    setCancelButton(CancelBtn);
    setButtonResult(CancelBtn, ui::mrCancel);
    // The file name check comes first, and when it fails no export is started and the dialog stays
    // open.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        if (OKBtnEnter())
            OKBtnClick();
    });
    connect(ReportBtn, &QPushButton::clicked, this, [this] { ReportBtnClick(); });
    connect(SetupButton, &QPushButton::clicked, this, [this] { SetupButtonClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SelectFolderBtn, &QToolButton::clicked, this, [this] { SelectFolderBtnClick(); });
    // Has to come last, since it fills the date pickers and the file name box created above.
    FormCreate();
}

// Covers a window destroyed without passing through done. The exception is swallowed because one
// that leaves a destructor ends the program.
TfrmAcctLinkExp::~TfrmAcctLinkExp()
{
    try {
        FormClose();
    } catch (const std::exception&) {
    }
}

// Takes the tables for as long as the window is open, then sets the defaults. The export and
// report functions take holds of their own as well; these span the time between clicks. The
// property table is needed only for the customer column, so it is held only in that variant.
void TfrmAcctLinkExp::FormCreate()
{
    customerVariant_ = core::IsInstallation(Data->CompanyAccount, documents::kCustomerVariantAccount);
    for (xbase::Table* t : {&Data->tblAcctLink, &Data->tblServFile, &Data->tblChkHist, &Data->tblShare})
        held_.push_back(std::make_unique<HeldTable>(*Data, *t));
    if (customerVariant_)
        held_.push_back(std::make_unique<HeldTable>(*Data, Data->tblProperties));
    const auto [from, to] = documents::DefaultRange(base::Date::today(), customerVariant_);
    StartDate->setDate(from);
    EndDate->setDate(to);
    // The variant decides the default name here and, through range(), the format of the file.
    // Typing another extension does not change the format.
    edtFileName->setText(QString::fromStdString(
        TfrmMain::DataPath() + "/" + (customerVariant_ ? documents::kCsvFileName : documents::kIifFileName)));
}

// Runs from both done and the destructor; the closed_ flag makes the second call do nothing.
// Clearing the vector destroys the holds.
void TfrmAcctLinkExp::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    held_.clear();
}

// The tables are let go before the base class finishes the dialog.
void TfrmAcctLinkExp::done(int r)
{
    FormClose();
    ui::ModalWindow::done(r);
}

documents::BatchRange TfrmAcctLinkExp::range() const
{
    // The values are matched by position to the fields of BatchRange: from, to, includeFundings,
    // customerColumn. The last two are both bool, so swapping them would still compile.
    return {StartDate->date(), EndDate->date(), cbIncludeFundings->isChecked(), customerVariant_};
}

// Gives an empty text when the table is not open or the account is not found. The call changes the
// table's index and position and does not put them back.
std::string TfrmAcctLinkExp::PropertyAgentCode(const std::string& account) const
{
    xbase::Table& p = Data->tblProperties;
    if (!p.isOpen())
        return {};
    p.setIndexTag("ACCOUNT");
    return p.findKey(account) ? p.asString("RE_AGT") : std::string();
}

void TfrmAcctLinkExp::SelectFolderBtnClick()
{
    const auto chosen = ui::prompt().saveFile("Export File Name", edtFileName->text().toStdString(),
                                              "Quickbooks Export File (*.IIF);;All Files (*.*)");
    if (!chosen)
        return;
    std::string path = *chosen;
    // A name typed without an extension gets one, so export becomes export.IIF; a name that has an
    // extension is left alone. Cancelling the file dialog keeps the earlier name.
    if (std::filesystem::path(path).extension().empty())
        path += ".IIF";
    edtFileName->setText(QString::fromStdString(path));
}

// A name of blanks only counts as missing, which agrees with the trimming in OKBtnClick. The focus
// moves to the box so the user can type at once.
bool TfrmAcctLinkExp::OKBtnEnter()
{
    if (!edtFileName->text().trimmed().isEmpty())
        return true;
    ui::prompt().warning("Type or select the file name");
    edtFileName->setFocus();
    return false;
}

void TfrmAcctLinkExp::OKBtnClick()
{
    // Equal dates pass and give a range of one day. InRange would find nothing in a reversed
    // range, so without this test the export would produce a file of header lines only.
    if (EndDate->date() < StartDate->date()) {
        ui::prompt().error("ERROR - Start Date is greater than End Date");
        return;
    }
    const std::string path = edtFileName->text().trimmed().toStdString();
    // On failure the user has already been told why, and the dialog stays open with its entries
    // for another try.
    if (!documents::CreateAccountingFile(*Data, range(), path))
        return;
    TfrmAcctLinkReview review(this);
    // Must be set before the window is shown, because the review loads the file in its show event.
    review.ExportFileName = path;
    core::ShowModalWindow(review);
    setModalResult(ui::mrOk);
}

// Needs no file name, as nothing is exported, and leaves the dialog open afterwards.
void TfrmAcctLinkExp::ReportBtnClick()
{
    if (EndDate->date() < StartDate->date()) {
        ui::prompt().error("ERROR - Start Date is greater than End Date");
        return;
    }
    PrintAccountLinkReport();
}

// Turns an exception from the reading or the report into a message, so the dialog stays usable.
void TfrmAcctLinkExp::PrintAccountLinkReport()
{
    try {
        documents::PrintAccountingReport(*Data, range());
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// Names changed in the grid count from the next export or report on, since both read the map again
// instead of keeping a copy in this window.
void TfrmAcctLinkExp::SetupButtonClick()
{
    TfrmAcctLinkGrid grid(this);
    core::ShowModalWindow(grid);
}

void TfrmAcctLinkExp::SpeedButton1Click() { documents::OpenInstructions(); }

// ---- the account map grid -------------------------------------------------------------------

namespace {

// The category column edits through its pick list.
class CategoryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The box is not editable, so only one of the listed categories can be chosen.
        auto* box = new QComboBox(parent);
        for (const char* c : documents::kCategories)
            box->addItem(QString::fromLatin1(c));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // The stored text is trimmed because a padded field would not match an entry. When nothing
        // matches, findText returns -1 and the first entry, BANK, is shown; committing the editor
        // then stores BANK even if the user picked nothing.
        box->setCurrentIndex(std::max(0, box->findText(index.data(Qt::EditRole).toString().trimmed())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }
};

} // namespace

TfrmAcctLinkGrid::TfrmAcctLinkGrid(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmAcctLinkGrid"));
    setWindowTitle(QStringLiteral("Account Link Grid"));
    // Held before the index and position are set. As a member the hold lasts until after the
    // destructor body, which may still have to post.
    held_ = std::make_unique<HeldTable>(*Data, Data->tblAcctLink);
    Data->tblAcctLink.setIndexTag("GL_ACT");
    Data->tblAcctLink.first();
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Edit QuickBooks GL # to  match QuickBooks Chart of Accounts "), this);
    label->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label);
    navigator = new ui::DbNavigator(QStringLiteral("DBNavigator1"), this);
    navigator->setDataSource(&Data->srcAcctLink);
    // The buttons offer neither insert nor delete, and the GL number column is read-only: this
    // window changes existing map rows and leaves the set of accounts as it is. Navigator and grid
    // share one data source and so work on the same row.
    navigator->setVisibleButtons({ui::NavButton::Prior, ui::NavButton::Next, ui::NavButton::Edit,
                                  ui::NavButton::Post, ui::NavButton::Cancel});
    layout->addWidget(navigator);
    grid = new ui::DbGrid(QStringLiteral("DBGrid1"), this);
    grid->setDataSource(&Data->srcAcctLink);
    ui::GridColumn category{.field = "GL_CAT", .title = "GL Category"};
    // Accepts a category only if it equals a listed one after trimming; a false result refuses the
    // entry. " AR " is stored as AR, while ar is refused because case counts.
    category.store = [](ui::Dataset& ds, int field, const std::string& typed) {
        std::string code = typed;
        code.erase(0, code.find_first_not_of(' '));
        // For a text of blanks only the line above has already emptied it; find_last_not_of then
        // returns npos, adding 1 wraps to 0, and the erase is harmless.
        code.erase(code.find_last_not_of(' ') + 1);
        for (const char* c : documents::kCategories)
            if (code == c) {
                ds.setString(field, code);
                return true;
            }
        ui::prompt().warning("The category is one of BANK, AR, LIABILITY, EQUITY, REVENUE, EXPENSE");
        return false;
    };
    grid->setColumns({{.field = "GL_ACT", .title = "QV GL #", .readOnly = true},
                      category,
                      {.field = "ACCT_DEF", .title = "Account Definition"},
                      {.field = "QB_DESC", .title = "QuickBooks GL #"}});
    // Column 1 is the category in the list above, so moving that column means changing this
    // number. The view does not take ownership of a delegate; the grid as its parent deletes it.
    grid->setItemDelegateForColumn(1, new CategoryDelegate(grid));
    layout->addWidget(grid);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);
    setCancelButton(CloseBtn);
    // Closing always reports mrOk, because there is no separate way to discard: edits go to the
    // table as they are posted.
    setButtonResult(CloseBtn, ui::mrOk);
}

TfrmAcctLinkGrid::~TfrmAcctLinkGrid()
{
    // An edit left open is kept, as the other grids keep theirs when they close.
    try {
        // Any state but Browse means a row is still being edited. If the post throws, the window
        // closes all the same and that edit is not saved.
        if (Data->tblAcctLink.state() != xbase::State::Browse)
            Data->tblAcctLink.post();
    } catch (const std::exception&) {
    }
}

// ---- the review -----------------------------------------------------------------------------

TfrmAcctLinkReview::TfrmAcctLinkReview(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmAcctLinkReview"));
    setWindowTitle(QStringLiteral("Accounting Export Data"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Now backup QuickBooks and import"), this);
    label->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label);
    // Without a path for now: the file name is set only after construction, and FormActivate
    // completes the text.
    tbFilePath = new QLabel(QStringLiteral("File Location:"), this);
    tbFilePath->setObjectName(QStringLiteral("tbFilePath"));
    layout->addWidget(tbFilePath);
    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    // Each line of the file stays on one row, so its columns are not broken up by wrapping.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memo);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);
    setCancelButton(CloseBtn);
    setButtonResult(CloseBtn, ui::mrOk);
}

// Loading waits for this event because the caller sets ExportFileName between construction and
// showing. Each further show event reads the file again.
void TfrmAcctLinkReview::showEvent(QShowEvent* e)
{
    ui::ModalWindow::showEvent(e);
    FormActivate();
}

void TfrmAcctLinkReview::FormActivate()
{
    memo->clear();
    // With no name, or a file that cannot be opened, the memo stays empty and the label unchanged;
    // no message is shown.
    if (ExportFileName.empty())
        return;
    QFile file(QString::fromStdString(ExportFileName));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The file is opened without text translation, so its CR LF endings arrive as they are and are
    // reduced to LF for display. The file itself is only read. Bytes that are not valid UTF-8 show
    // as replacement characters.
    memo->setPlainText(QString::fromUtf8(file.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    tbFilePath->setText(QStringLiteral("File Location: ") + QString::fromStdString(ExportFileName));
}
