#include "records/TBill.h"

#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "platform/Shell.h"
#include "records/Sources.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace records {
std::string TBillLinkError(int shellError)
{
    return " Error Opening web page. Error # " + std::to_string(shellError);
}
} // namespace records

TfrmTBill::TfrmTBill(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmTBill"));
    setWindowTitle(QStringLiteral("T-Bill Entries Form"));
    Data->SetIndexName(Data->tblTBill, "PUB_DATE");
    Data->AcquireTable(Data->tblTBill);
    srcTBill = records::MakeDataSource(Data->tblTBill, this);
    srcTBill->setObjectName(QStringLiteral("srcTBill"));

    auto* layout = new QVBoxLayout(this);
    Button1 = new QPushButton(
        QStringLiteral("T-Bill Rates must be updated monthly.   Click Here for Federal Reserve Link"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    layout->addWidget(Button1);
    grdTBill = new ui::DbGrid(QStringLiteral("grdTBill"), this);
    grdTBill->setDataSource(srcTBill);
    std::vector<ui::GridColumn> columns;
    for (const char* f : {"PUB_DATE", "YR_1", "YR_2", "YR_3", "YR_5", "YR_7", "YR_10", "YR_20", "YR_30"})
    {
        ui::GridColumn c;
        c.field = f;
        columns.push_back(c);
    }
    grdTBill->setColumns(columns);
    grdTBill->setReadOnly(Data->ReadOnlyUser);
    layout->addWidget(grdTBill, 1);
    auto* bottom = new QHBoxLayout;
    navTBill = new ui::DbNavigator(QStringLiteral("navTBill"), this);
    navTBill->setDataSource(srcTBill);
    navTBill->beforeAction = [](ui::NavButton b) {
        return !Data->ReadOnlyUser ||
               (b != ui::NavButton::Insert && b != ui::NavButton::Delete && b != ui::NavButton::Edit);
    };
    bottom->addWidget(navTBill);
    bottom->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    setButtonResult(btnClose, ui::mrOk);
    setCancelButton(btnClose);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
    resize(640, 360);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    FormCreate();
}

TfrmTBill::~TfrmTBill()
{
    // Giving the table back stores a row still being typed.
    if (Data) {
        try {
            Data->ReleaseTable(Data->tblTBill);
        } catch (const std::exception&) {
        }
    }
    srcTBill->setTable(nullptr);
}

void TfrmTBill::FormCreate()
{
    if (Data->tblTBill.isOpen())
        Data->tblTBill.first();
}

void TfrmTBill::Button1Click()
{
    const int rc = platform::openWithDesktop(core::settings::Text(records::TreasuryRatesLink));
    if (rc != platform::ShellOk)
        ui::prompt().error(records::TBillLinkError(rc));
}
