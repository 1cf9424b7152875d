/*
 * Builds a grid and a navigator over the shared check entry table; both follow the same current
 * record through one data source of the data module. The constructor lays out the controls and
 * then takes the table. The destructor goes through one release step that settles a pending edit,
 * detaches the controls and gives the table back. The range, filter and index are left as the
 * caller set them, so the caller decides which entries are on view.
 */
#include "servicing/ReviewCheckEntry.h"

#include "core/DataMod.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QVBoxLayout>

#include <exception>

TfrmReviewCheckEntry::TfrmReviewCheckEntry(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmReviewCheckEntry"));
    setWindowTitle(QStringLiteral("Review Check Entries"));
    auto* layout = new QVBoxLayout(this);
    LoanDistGrid = new ui::DbGrid(QStringLiteral("LoanDistGrid"), this);
    LoanDistGrid->setToolTip(QStringLiteral("Double Click To Select Item"));
    LoanDistGrid->setColumns({{"INV_NUM", "Investor #"},        {"ACCOUNT", "Account #"},
                              {"TOTAL_CHK", "Check Total $"},   {"SRVC_FEE", "Svc Fee $"},
                              {"SVCDIF_FEE", "Diff Svc Fee $"}, {"BORR_LNAME", "Last Name"},
                              {"HOLD_DATE", "Hold Date"},       {"CHK_DATE", "Check Date"},
                              {"CHK_NUM", "Check #"},           {"COMMENTS", "Comments"},
                              {"INTEREST", "Interest $"},       {"I_PAID_TO", "Int Paid To"},
                              {"INV_PRCT", "Inv %"},            {"LATE_FEE", "Inv Late Fee"},
                              {"INV_PPP", "Inv PPP"},           {"ADVANCE", "Inv Advance"},
                              {"INT_ADJ", "Int. Adj."},         {"MISC", "Miscl."},
                              {"PMT_NUM", "Pmt #"},             {"PMT_NUM_2", "Additional"},
                              {"PRINCIPAL", "Principal $"},     {"PRTJRNL", "Print Journal"},
                              {"OTHER_FEES", "Other Fee $"},    {"CHK_PAID", "Check Paid"},
                              {"REM_BAL", "Rem. Balance"},      {"SRVC_FEE_P", "Svc. Fee Paid"},
                              {"SRVC_FEE_D", "Svc. Fee Date"},  {"SRVC_FEE_C", "Svc. Fee Chk #"},
                              {"US_ACRI", "Accrued Int."}});
    LoanDistGrid->setDataSource(&Data->srcChkFile);
    layout->addWidget(LoanDistGrid, 1);
    auto* bottom = new QHBoxLayout;
    CheckEntryNav = new ui::DbNavigator(QStringLiteral("CheckEntryNav"), this);
    CheckEntryNav->setDataSource(&Data->srcChkFile);
    CheckEntryNav->setVisibleButtons({ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next,
                                      ui::NavButton::Last, ui::NavButton::Insert, ui::NavButton::Delete,
                                      ui::NavButton::Post, ui::NavButton::Cancel});
    // The loss of focus reaches the window through eventFilter, which settles the edit.
    CheckEntryNav->installEventFilter(this);
    bottom->addWidget(CheckEntryNav);
    bottom->addStretch();
    CloseBtn = new QPushButton(QStringLiteral("&OK"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    bottom->addWidget(CloseBtn);
    layout->addLayout(bottom);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);
    resize(900, 420);
    connect(CloseBtn, &QPushButton::clicked, this, [this] {
        // Settled before the result is set, so that an edit still open is dealt with while the
        // window is up.
        CheckEntryNavExit();
        setModalResult(ui::mrOk);
        // A modal run ends through its result; a window shown without one has to be closed here.
        if (!isModal())
            close();
    });
    FormCreate();
}

TfrmReviewCheckEntry::~TfrmReviewCheckEntry()
{
    FormClose();
}

void TfrmReviewCheckEntry::FormCreate()
{
    Data->AcquireTable(Data->tblChkFile);
}

void TfrmReviewCheckEntry::FormClose()
{
    // Runs once: a repeated call, or one after the data module has gone, must not release the
    // table a second time.
    if (released_ || !Data)
        return;
    released_ = true;
    // The edit is settled while the controls are still attached, and they are detached before the
    // table is given back.
    CheckEntryNavExit();
    LoanDistGrid->setDataSource(nullptr);
    CheckEntryNav->setDataSource(nullptr);
    Data->ReleaseTable(Data->tblChkFile);
}

void TfrmReviewCheckEntry::CheckEntryNavExit()
{
    xbase::Table& t = Data->tblChkFile;
    try {
        // A failure is shown and stops here, because this also runs from the destructor and from
        // an event filter, which an exception must not leave.
        ui::DataSource::settleEdit(t);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmReviewCheckEntry::setStatusText(const std::string& text)
{
    StatusBar->showMessage(ui::toQ(text));
}

void TfrmReviewCheckEntry::showEvent(QShowEvent* e)
{
    // The property wins over a text given earlier through setStatusText; when it was not set, that
    // text stays.
    const QVariant text = property("StatusText");
    if (text.isValid())
        StatusBar->showMessage(text.toString());
    if (property("StatusBarVisible").toString().compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        StatusBar->setVisible(false);
    ui::ModalWindow::showEvent(e);
}

bool TfrmReviewCheckEntry::eventFilter(QObject* watched, QEvent* e)
{
    // The event is watched but not consumed; it goes on to the base class.
    if (watched == CheckEntryNav && e->type() == QEvent::FocusOut)
        CheckEntryNavExit();
    return ui::ModalWindow::eventFilter(watched, e);
}
