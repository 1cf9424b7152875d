/*
 * Lets the user pick a trust account and a date, then turns the reconciliation into merge values
 * and opens the document made from them. The window holds the bank trust table from FormCreate
 * until FormClose, and that table's current row is shared state: choosing a name moves it, and
 * OKBtnClick reads the bank details from wherever it stands. OKBtnClick fills the merge table and
 * writes its data file under a lock, then gives the lock up before opening the document. FormClose
 * can be reached from both done and the destructor, and releases the table once.
 */
#include "tax/Form856.h"

#include "base/Text1252.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MergeDocument.h"
#include "core/MergeFile.h"
#include "core/MergeTable.h"
#include "core/Vem32.h"
#include "reports/ReportDialog.h"
#include "tax/Dre856.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>
#include <memory>
#include <vector>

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

// Positions BANKTRST.DBF (tag "trust_name") on the account of that name; stays where it was
// when there is none.
void SeekTrust(xbase::Table& bank, const std::string& name)
{
    // Depends on the index that FormCreate selects. A closed table or an empty name leaves the
    // position alone.
    if (bank.isOpen() && !name.empty())
        bank.findKey(base::cp1252::upper(name));
}

} // namespace

Tfrm856::Tfrm856(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frm856"));
    setWindowTitle(QStringLiteral("DRE 856 Form"));
    // Leaves the title bar without help, minimize, maximize and close buttons, so it offers no way
    // out beside OK and Cancel.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint &
                   ~Qt::WindowCloseButtonHint);
    auto* box = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("As of"), this), 0, 0);
    dAsOf = new ui::DatePicker(QStringLiteral("dAsOf"), this);
    grid->addWidget(dAsOf, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Select Trust"), this), 1, 0);
    cbxTrust = new QComboBox(this);
    cbxTrust->setObjectName(QStringLiteral("cbxTrust"));
    cbxTrust->setEditable(false);  // only listed names can be chosen
    grid->addWidget(cbxTrust, 1, 1);
    box->addLayout(grid);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    box->addLayout(row);
    setButtonResult(CancelBtn, ui::mrCancel);
    setDefaultButton(OKBtn);
    setCancelButton(CancelBtn);
    // mrOk is set even when OKBtnClick has shown a warning or an error, because it handles those
    // itself and returns normally.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        setModalResult(ui::mrOk);
    });
    // Runs before the change signal is connected: filling the box alters its current index, which
    // would otherwise trigger seeks during the setup. FormCreate does the one seek that is needed
    // at its end.
    FormCreate();
    connect(cbxTrust, &QComboBox::currentIndexChanged, this, [this](int) { cbxTrustChange(); });
    if (parent)
        move(parent->geometry().center() - rect().center());
}

// Covers a window destroyed without passing through done; after a normal close acquired_ is
// already false and the call does nothing.
Tfrm856::~Tfrm856() { FormClose(); }

void Tfrm856::FormCreate()
{
    TData& d = *Data;
    dAsOf->setDate(vem32::MonthEnd(base::Date::today()));
    xbase::Table& bank = d.tblBankTrust;
    try {
        d.SetIndexName(bank, "trust_name");
        d.AcquireTable(bank);
        // Set only once AcquireTable has returned, so a failure there leaves FormClose nothing to
        // release.
        acquired_ = true;
        // The list in two columns, the name the box shows.
        auto* model = new QStandardItemModel(0, 2, cbxTrust);
        model->setHorizontalHeaderLabels({QStringLiteral("TRUST NAME"), QStringLiteral("ACCT DEFINITION")});
        // Filling the list moves the table's cursor to the end, so the position is kept and
        // restored. At end of file there is no row to mark, and the empty bookmark skips the
        // return.
        const xbase::Bookmark at = bank.eof() ? xbase::Bookmark{} : bank.bookmark();
        for (bank.first(); !bank.eof(); bank.next())
            model->appendRow({new QStandardItem(QString::fromStdString(base::trimRight(bank.asString("TRUST_NAME")))),
                              new QStandardItem(QString::fromStdString(base::trimRight(bank.asString("ACCT_DEF"))))});
        if (at.valid())
            bank.gotoBookmark(at);
        auto* view = new QTableView(cbxTrust);
        view->horizontalHeader()->setVisible(true);
        view->verticalHeader()->setVisible(false);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        cbxTrust->setModel(model);
        cbxTrust->setView(view);
        // Column 0 is what the closed box shows, what findText searches below and what chosenTrust
        // reads back, so the trust name has to stay there.
        cbxTrust->setModelColumn(0);
        view->setColumnWidth(0, fontMetrics().horizontalAdvance(QLatin1Char('W')) * 8);
        view->setColumnWidth(1, fontMetrics().horizontalAdvance(QLatin1Char('n')) * 45);
        // MatchFixedString ignores case. When the remembered account is not in the list, findText
        // gives -1, which leaves the box with no selection.
        const int i = cbxTrust->findText(QString::fromStdString(base::trimRight(d.TrustAccount)), Qt::MatchFixedString);
        cbxTrust->setCurrentIndex(i);
        SeekTrust(bank, base::trimRight(d.TrustAccount));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

std::string Tfrm856::chosenTrust() const { return base::trimRight(cbxTrust->currentText().toStdString()); }

// Keeps the table's row in step with the box; without it OKBtnClick would combine one account's
// figures with another's bank details.
void Tfrm856::cbxTrustChange() { SeekTrust(Data->tblBankTrust, chosenTrust()); }

void Tfrm856::OKBtnClick()
{
    TData& d = *Data;
    ui::BusyCursor busy;
    try {
        // One preparation at a time: another user's document values would mix with these in the
        // folder's one merge table. Held until the merge data file is written.
        core::MergeTableLock lock;
        if (!lock.Acquire(TfrmMain::DataPath())) {
            ui::prompt().warning(std::string(core::MergeTableBusyText));
            return;
        }
        // These holds last until the try block is left, also on an error. The bank table is
        // already held by the window and is held a second time here.
        HeldTable company(d, d.tblCompany), wp(d, d.tblWpTable), bankHeld(d, d.tblBankTrust),
            trust1(d, d.tblTrust1);
        xbase::Table& bank = d.tblBankTrust;
        // The chosen account's row comes back whatever happens below.
        struct BackTo {
            xbase::Table& t;
            xbase::Bookmark at;
            ~BackTo()
            {
                try {
                    if (at.valid())
                        t.gotoBookmark(at);
                } catch (const std::exception&) {
                }
            }
        } back{bank, bank.eof() ? xbase::Bookmark{} : bank.bookmark()};

        const base::Date asOf = dAsOf->date();
        // The figures are looked up by name, while the bank details below come from the current
        // row, or stay at their defaults at end of file.
        const tax::Dre856Figures f = tax::ComputeDre856(d.tblTrust1, chosenTrust(), asOf);
        const tax::Dre856Bank account =
            bank.eof() ? tax::Dre856Bank{} : tax::ReadDre856Bank(bank);
        xbase::Table& co = d.tblCompany;
        co.first();
        const std::string coName = co.eof() ? std::string() : base::trimRight(co.asString("CO_NAME"));
        const std::string coLicense = co.eof() ? std::string() : base::trimRight(co.asString("CO_LICENSE"));

        xbase::Table& table = d.tblWpTable;
        // Blanked before filling, so that values of an earlier document don't end up in this one.
        core::BlankMergeTable(table);
        const std::vector<std::string> values = tax::Dre856Values(f, account, coName, coLicense, asOf);
        // Fields are numbered from 1 and the vector from 0: values[0] goes to field 1. The order
        // of Dre856Values therefore decides which field gets which value.
        for (std::size_t i = 0; i < values.size(); ++i)
            tax::Set856Field(table, static_cast<int>(i + 1), values[i]);

        core::MergeFileTarget target;
        target.dataFolder = TfrmMain::DataPath();
        target.docFolder = DocFolder;
        target.wordProcessor = d.Options.OptWordProcessor();
        target.docsInProgramFolder = d.Options.OptDocsInProgramFolder() == 'Y';
        const core::MergeStatus status = core::ThrottledStatus(MainPanel, RepaintMain);
        core::WriteMergeDataFile(table, target, status);
        // Released here rather than at the end of the block, so other users need not wait while
        // the document is copied and opened.
        lock.Release();

        // The document is always a ".DOC" copy, whatever word processor is configured.
        core::CopyAndOpenTemplate(target.dataFolder, core::TemplatePath(target.dataFolder, "856.Doc"), DocFolder,
                                  [&d] { return d.NextTempDocName(); }, ".DOC", status);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// The base class goes first, so the result is settled when it is tested. With mrNone the table
// stays acquired.
void Tfrm856::done(int r)
{
    ui::ModalWindow::done(r);
    if (modalResult() != ui::mrNone)
        FormClose();
}

void Tfrm856::FormClose()
{
    if (!acquired_ || !Data)
        return;
    // Cleared before the release, so a release that throws is not tried again by the destructor.
    acquired_ = false;
    try {
        Data->ReleaseTable(Data->tblBankTrust);
    } catch (const std::exception&) {
    }
}
