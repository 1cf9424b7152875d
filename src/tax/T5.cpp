#include "tax/T5.h"

#include "core/DataMod.h"
#include "tax/Filing.h"
#include "tax/IrsFile.h"
#include "tax/Regulatory.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

TFrmT5::TFrmT5(QWidget* parent)
    : reports::TReportDialog(reports::DialogInputs{.investors = true}, QStringLiteral("Canadian Statement"), parent)
{
    setObjectName(QStringLiteral("FrmT5"));
    auto* form = new QFormLayout;
    RptYear = new QLineEdit(this);
    RptYear->setObjectName(QStringLiteral("RptYear"));
    RptYear->setMaxLength(4);
    cbxSelection = new QComboBox(this);
    cbxSelection->setObjectName(QStringLiteral("cbxSelection"));
    cbxSelection->addItems({QStringLiteral("T5 Report"), QStringLiteral("T5 Slips"), QStringLiteral("Electronic Media")});
    cbxReportType = new QComboBox(this);
    cbxReportType->setObjectName(QStringLiteral("cbxReportType"));
    cbxReportType->addItems({QStringLiteral("Net Income"), QStringLiteral("Gross Income")});
    form->addRow(QStringLiteral("Calendar Year"), RptYear);
    form->addRow(QStringLiteral("Create"), cbxSelection);
    form->addRow(QStringLiteral("Report Type"), cbxReportType);
    body()->addLayout(form);
    // This dialog stays open after a report, so its OK is its own.
    disconnect(OKBtn, &QPushButton::clicked, this, nullptr);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    FormCreate();
}

TFrmT5::~TFrmT5()
{
    if (!formClosed())
        FormClose();
}

void TFrmT5::FormCreate()
{
    TData& d = *Data;
    d.SetIndexName(d.tblInvestors, "INV_NUM");
    d.AcquireTable(d.tblInvestors);
    acquired_ = true;
    reports::TReportDialog::FormCreate();
    RptYear->setText(QString::number(base::Date::today().addDays(-360).year()));
    cbxSelection->setCurrentIndex(0);
    cbxReportType->setCurrentIndex(0);
}

void TFrmT5::FormClose()
{
    reports::TReportDialog::FormClose();
    if (acquired_ && Data) {
        acquired_ = false;
        try {
            Data->ReleaseTable(Data->tblInvestors);
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
    }
}

void TFrmT5::OKBtnClick()
{
    OKBtnEnter();
    RunReport(cbxSelection->currentIndex());
}

void TFrmT5::Run() { RunReport(cbxSelection->currentIndex()); }

void TFrmT5::T5ElectronicMediaError() { ui::prompt().error(tax::kT5ElectronicMediaError); }

void TFrmT5::RunReport(int choice)
{
    if (choice == 2) {
        T5ElectronicMediaError();
        setModalResult(ui::mrOk);
        return;
    }
    // The year goes into the report as a bare number: only four digits may.
    const std::string year = ui::fromQ(RptYear->text().trimmed());
    if (!tax::ValidTaxYear(year)) {
        ui::prompt().error(tax::kTaxYearError);
        return;
    }
    try {
        const bool gross = cbxReportType->currentText().startsWith(QLatin1Char('G'));
        tax::RunT5Report(*Data, tax::Inv1099Options{startInv(), endInv(), year, gross}, choice != 0);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}
