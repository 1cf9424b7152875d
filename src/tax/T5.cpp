/*
 * Sets up the Canadian statement dialog on the shared investor inputs and carries out the selected
 * item. OKBtnClick and Run both hand the list index to RunReport, which either shows the
 * electronic media message or checks the year and starts the report. Errors from the report are
 * shown here and go no further.
 */
#include "tax/T5.h"

#include "core/DataMod.h"
#include "tax/Filing.h"
#include "tax/IrsFile.h"
#include "tax/Regulatory.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

TFrmT5::TFrmT5(QWidget* parent) : tax::TInvestorYearDialog(QStringLiteral("Canadian Statement"), parent)
{
    setObjectName(QStringLiteral("FrmT5"));
    addYearInputs({QStringLiteral("T5 Report"), QStringLiteral("T5 Slips"), QStringLiteral("Electronic Media")});
    // This dialog stays open after a report, so its OK is its own.
    disconnect(OKBtn, &QPushButton::clicked, this, nullptr);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    FormCreate();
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
    // Tested before the year, so the message appears whatever the year field holds.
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
        // Index 0 asks for the listing; any other index that gets here asks for the slips.
        tax::RunT5Report(*Data, tax::Inv1099Options{startInv(), endInv(), year, gross()}, choice != 0);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}
