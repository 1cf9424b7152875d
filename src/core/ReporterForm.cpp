#include "core/ReporterForm.h"

#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/Main.h"
#include "core/Reporter.h"
#include "ui/DataSource.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/LookupCombo.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

ui::LookupCombo* RangeCombo(QWidget* parent, const char* name, ui::DataSource& rows, const char* key,
                            std::vector<std::string> fields, std::vector<std::string> titles)
{
    auto* c = new ui::LookupCombo(QString::fromLatin1(name), parent);
    c->setLookupSource(&rows);
    c->setLookupField(key);
    c->setListFields(std::move(fields), std::move(titles));
    return c;
}

// The range text of a combo: the chosen key, or the default while none was chosen.
std::string RangeText(const ui::LookupCombo* c, const char* fallback)
{
    return c->currentIndex() >= 0 ? c->lookupValue() : std::string(fallback);
}

} // namespace

// ---- TfrmReporter

TfrmReporter::TfrmReporter(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmReporter"));
    setWindowTitle(QStringLiteral("Quorvane Custom Reports"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Select Report"), this));
    DBNavigator1 = new ui::DbNavigator(QStringLiteral("DBNavigator1"), this);
    DBNavigator1->setDataSource(&Data->srcReports);
    DBNavigator1->setVisibleButtons({ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next,
                                     ui::NavButton::Last, ui::NavButton::Insert, ui::NavButton::Delete,
                                     ui::NavButton::Edit, ui::NavButton::Post, ui::NavButton::Cancel});
    top->addWidget(DBNavigator1);
    top->addStretch(1);
    DBGrid1 = new ui::DbGrid(QStringLiteral("DBGrid1"), this);
    DBGrid1->setDataSource(&Data->srcReports);
    DBGrid1->setColumns({{"TITLE", "Report Title"}, {"FILE", "Report FileName"}, {"TYPE", "Report Type"}});
    DBGrid1->setToolTip(QStringLiteral("The list may be edited; double click a report to run it"));

    const std::vector<std::string> borrFields{"ACCOUNT", "F_NAME", "L_NAME"};
    const std::vector<std::string> borrTitles{"Account#", "First Name", "Last Name"};
    cbStartAcct = RangeCombo(this, "cbStartAcct", Data->srcBorrowers, "ACCOUNT", borrFields, borrTitles);
    cbEndAcct = RangeCombo(this, "cbEndAcct", Data->srcBorrowers, "ACCOUNT", borrFields, borrTitles);
    cbStartInv = RangeCombo(this, "cbStartInv", Data->srcInvestors, "INV_NUM", {"INV_NUM", "INV_NAME"},
                            {"Investor#", "Name"});
    cbEndInv = RangeCombo(this, "cbEndInv", Data->srcInvestors, "INV_NUM", {"INV_NUM", "INV_NAME"},
                          {"Investor#", "Name"});
    dtStart = new ui::DatePicker(QStringLiteral("dtStart"), this);
    dtStart->setDataSource(&Data->srcUsers);
    dtStart->setDataField("START_DATE");
    dtEnd = new ui::DatePicker(QStringLiteral("dtEnd"), this);
    dtEnd->setDataSource(&Data->srcUsers);
    dtEnd->setDataField("END_DATE");
    edtStartOther = new ui::DbEdit(QStringLiteral("edtStartOther"), this);
    edtStartOther->setDataSource(&Data->srcUsers);
    edtStartOther->setDataField("START_REP");
    edtStartOther->setUpperCase(true);
    edtStartOther->setToolTip(QStringLiteral("Leave Blank for All"));
    edtEndOther = new ui::DbEdit(QStringLiteral("edtEndOther"), this);
    edtEndOther->setDataSource(&Data->srcUsers);
    edtEndOther->setDataField("END_REP");
    edtEndOther->setUpperCase(true);
    edtEndOther->setToolTip(QStringLiteral("ZZZ for All"));

    auto* ranges = new QGridLayout;
    const auto row = [&](int r, const char* caption, QWidget* from, QWidget* to) {
        ranges->addWidget(new QLabel(QString::fromLatin1(caption), this), r, 0);
        ranges->addWidget(from, r, 1);
        ranges->addWidget(new QLabel(QStringLiteral("To"), this), r, 2);
        ranges->addWidget(to, r, 3);
    };
    row(0, "From Account", cbStartAcct, cbEndAcct);
    row(1, "From Investor", cbStartInv, cbEndInv);
    row(2, "From Date", dtStart, dtEnd);
    row(3, "From Other", edtStartOther, edtEndOther);

    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setAutoDefault(false);
    CanBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CanBtn->setObjectName(QStringLiteral("CanBtn"));
    CanBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CanBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ranges);
    layout->addLayout(buttons);
    setCancelButton(CanBtn);
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(CanBtn, &QPushButton::clicked, this, [this] { CanBtnClick(); });
    connect(DBGrid1, &ui::DbGrid::dblClick, this, [this] { OkBtnClick(); });
    FormCreate();
}

TfrmReporter::~TfrmReporter()
{
    if (created_ && !closed_ && Data)
        FormClose();
}

void TfrmReporter::FormCreate()
{
    created_ = true;
    Data->AcquireTable(Data->tblReports);
    Data->AcquireTable(Data->tblUsers);
    Data->SetIndexName(Data->tblBorrowers, "ACCOUNT");
    Data->AcquireTable(Data->tblBorrowers);
    Data->SetIndexName(Data->tblInvestors, "INV_NUM");
    Data->AcquireTable(Data->tblInvestors);
    // Each user edits his own ranges: the users' table stands on the logged-on user's row.
    try {
        xbase::Table& users = Data->tblUsers;
        if (users.isOpen()) {
            for (users.first(); !users.eof(); users.next())
                if (users.asString("NAME") == Data->UserName)
                    break;
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    cbStartAcct->setCurrentIndex(-1);
    cbEndAcct->setCurrentIndex(-1);
    cbStartInv->setCurrentIndex(-1);
    cbEndInv->setCurrentIndex(-1);
}

void TfrmReporter::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    Data->ReleaseTable(Data->tblReports);
    Data->ReleaseTable(Data->tblUsers);
    Data->ReleaseTable(Data->tblBorrowers);
    Data->ReleaseTable(Data->tblInvestors);
}

void TfrmReporter::done(int r)
{
    ui::ModalWindow::done(r);
    if (modalResult() != ui::mrNone)
        FormClose();
}

void TfrmReporter::OkBtnClick()
{
    core::CustomReportRanges ranges;
    std::string file;
    try {
        ui::DataSource::settleEdit(Data->tblReports);
        ui::DataSource::settleEdit(Data->tblUsers);
        xbase::Table& reports = Data->tblReports;
        if (reports.isOpen() && reports.recNo() != 0)
            file = reports.asString("FILE");
        xbase::Table& users = Data->tblUsers;
        if (users.isOpen() && !users.eof() && users.recNo() != 0) {
            ranges.startDate = users.asDate("START_DATE");
            ranges.endDate = users.asDate("END_DATE");
            ranges.startOther = users.asString("START_REP");
            ranges.endOther = users.asString("END_REP");
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    if (file.empty()) {
        ui::prompt().warning("Please select a report first.");
        return;
    }
    ranges.startAcct = RangeText(cbStartAcct, "");
    ranges.endAcct = RangeText(cbEndAcct, "ZZZ");
    ranges.startInv = RangeText(cbStartInv, "");
    ranges.endInv = RangeText(cbEndInv, "ZZZ");
    if (frmCRpt)
        frmCRpt->ExecuteReport(core::CustomReportRequest(file, ranges, Data->CompanyName));
}

void TfrmReporter::CanBtnClick() { setModalResult(ui::mrCancel); }

// ---- TfrmAuditRpt

TfrmAuditRpt::TfrmAuditRpt(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmAuditRpt"));
    setWindowTitle(QStringLiteral("Audit Log Report"));
    dtFrom = new ui::DatePicker(QStringLiteral("dtFrom"), this);
    dtTo = new ui::DatePicker(QStringLiteral("dtTo"), this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("From Date"), this), 0, 0);
    grid->addWidget(dtFrom, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), this), 0, 2);
    grid->addWidget(dtTo, 0, 3);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setDefaultButton(OKBtn);
    setCancelButton(CancelBtn);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    FormCreate();
}

void TfrmAuditRpt::FormCreate()
{
    const base::Date today = base::Date::today();
    dtFrom->setDate(base::Date::fromYmd(today.year(), 1, 1));
    dtTo->setDate(today);
}

void TfrmAuditRpt::OKBtnClick()
{
    if (frmCRpt)
        frmCRpt->ExecuteReport(core::AuditReportRequest(Data->ConnectionPath(), dtFrom->date(), dtTo->date()));
    setModalResult(ui::mrOk);
}
