#include "records/CrossE.h"

#include "core/DataMod.h"
#include "records/Sources.h"
#include "records/TermWindowKit.h"
#include "ui/DbControls.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

TdlgCrossE::TdlgCrossE(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("dlgCrossE"));
    setWindowTitle(QStringLiteral("Cross Collateral Encumbrances"));
    srcCrossE = records::MakeDataSource(Data->tblCrossE, this);
    srcCrossE->setObjectName(QStringLiteral("srcCrossE"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QWidget(this);
    auto* grid = new QGridLayout(fields);
    int row = 0;
    auto edit = [&](const char* caption, const char* field) {
        records::AddFieldRow(grid, row++, QString::fromLatin1(caption), (std::string("edt") + field).c_str(), srcCrossE,
                             field);
    };
    auto date = [&](const char* caption, const char* field) {
        records::AddDateRow(grid, row++, QString::fromLatin1(caption), (std::string("edt") + field).c_str(),
                            srcCrossE, field);
    };
    edit("Beneficiary", "BENEFCIARY");
    edit("Property #", "PROPERTYNO");
    edit("Encumbrance #", "ENCUM_NUM");
    edit("Original Amount", "ORIG_AMT");
    edit("Current Balance", "ORIG_BAL");
    date("Maturity Date", "ORIG_MATUR");
    date("Balloon Date", "ORIG_BALON");
    edit("Balloon Amount", "ORIG_BAMT");
    edit("Interest Rate %", "ORIG_RATE");
    edit("Term", "ORIG_TERM");
    edit("Position/Type", "ORIG_TYPE");
    edit("Payment $", "ORIG_PMT");
    edit("PITI", "TAX_INS");
    edit("Amount Needed To Cure", "DEL_AMT");
    edit("# of Payment", "DEL_MO");
    const std::pair<const char*, const char*> flags[] = {
        {"Loan is Current", "ORIG_CURR"},
        {"There is A Payment Due", "PMT_DUE"},
        {"Will This Be A Senior Lien", "SENIOR"},
        {"An Expected or Anticipated Encumbrance Only", "EXPECTED"},
        {"Loan is Going To Be Paid Off", "ORIG_PAYOF"},
    };
    for (const auto& [caption, field] : flags) {
        auto* box = new ui::DbCheckBox(QStringLiteral("ckbx") + QString::fromLatin1(field), QString::fromLatin1(caption),
                                       fields);
        box->setDataSource(srcCrossE);
        box->setDataField(field);
        grid->addWidget(box, row++, 0, 1, 2);
    }
    layout->addWidget(fields);
    auto* bottom = new QHBoxLayout;
    navCrossE = new ui::DbNavigator(QStringLiteral("navCrossE"), this);
    navCrossE->setDataSource(srcCrossE);
    navCrossE->setVisibleButtons({ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next, ui::NavButton::Last,
                                  ui::NavButton::Insert, ui::NavButton::Delete, ui::NavButton::Post,
                                  ui::NavButton::Cancel});
    navCrossE->setConfirmDelete(false);
    navCrossE->beforeAction = [](ui::NavButton b) {
        return !Data->ReadOnlyUser ||
               (b != ui::NavButton::Insert && b != ui::NavButton::Delete && b != ui::NavButton::Post);
    };
    bottom->addWidget(navCrossE);
    bottom->addStretch(1);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setAutoDefault(false);
    bottom->addWidget(CloseBtn);
    layout->addLayout(bottom);
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
}

TdlgCrossE::~TdlgCrossE()
{
    srcCrossE->setTable(nullptr);
}

void TdlgCrossE::CloseBtnClick()
{
    xbase::Table& t = Data->tblCrossE;
    try {
        if (t.isOpen() && (t.state() == xbase::State::Edit || t.state() == xbase::State::Insert))
            t.post();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    done(ui::mrOk);
}
