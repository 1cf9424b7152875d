#include "records/StepRate.h"

#include "core/DataMod.h"
#include "records/NewAccount.h"
#include "records/Sources.h"
#include "records/StepRateRules.h"
#include "records/TermWindowKit.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/Prompt.h"
#include "base/Trim.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>
#include <string>

TfrmStepRate::TfrmStepRate(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmStepRate"));
    setWindowTitle(QStringLiteral("Step Rate Breakdown"));
    srcLoans = records::MakeDataSource(Data->tblLoans, this);
    srcLoans->setObjectName(QStringLiteral("srcLoans"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const QString heads[] = {QStringLiteral("Start Date"), QStringLiteral("Term (Month)"), QStringLiteral("Rate (%)"),
                             QStringLiteral("Payment ($)")};
    for (int c = 0; c < 4; ++c)
        grid->addWidget(new QLabel(heads[c], this), 0, c + 1);
    for (int s = 0; s < 4; ++s) {
        const std::string n = std::to_string(s + 1);
        const QString q = QString::fromStdString(n);
        grid->addWidget(new QLabel(QStringLiteral("Step ") + q, this), s + 1, 0);
        auto* date = new ui::DatePicker(QStringLiteral("dtStep") + q + QStringLiteral("Date"), this);
        date->setDataSource(srcLoans);
        date->setDataField("STEP" + n + "DATE");
        auto edit = [&](const QString& name, const std::string& field) {
            auto* e = new ui::DbEdit(name, this);
            e->setDataSource(srcLoans);
            e->setDataField(field);
            return e;
        };
        dtStepDate[s] = date;
        edtTerm[s] = edit(QStringLiteral("edtTerm") + q, "STEP" + n + "TERM");
        edtRate[s] = edit(QStringLiteral("edtRate") + q, "STEP" + n + "RATE");
        edtPmt[s] = edit(QStringLiteral("edtPmt") + q, "STEP" + n + "PMT");
        grid->addWidget(date, s + 1, 1);
        grid->addWidget(edtTerm[s], s + 1, 2);
        grid->addWidget(edtRate[s], s + 1, 3);
        grid->addWidget(edtPmt[s], s + 1, 4);
        for (ui::DbEdit* e : {edtTerm[s], edtRate[s]})
            connect(e, &ui::DbEdit::exited, this, [this, e] { CalcMonthlyPmt(e); });
    }
    edtPmt[0]->setToolTip(QString::fromLatin1(records::HintManualSteps));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    setButtonResult(btnOK, ui::mrOk);
    setDefaultButton(btnOK);
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    FormCreate();
}

void TfrmStepRate::FormCreate()
{
    // 100 pixels from the top of the screen, 25 from its right edge.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.right() - width() - 25, area.top() + 100);
    }
}

void TfrmStepRate::CalcMonthlyPmt(QWidget* sender)
{
    xbase::Table& loans = Data->tblLoans;
    if (!loans.isOpen() || loans.eof() || loans.recNo() == 0 || Data->ReadOnlyUser)
        return;
    try {
        const std::string type = base::trim(loans.asString("TYPE_LOAN"));
        if (type == "M")
            return;
        int step = 3;
        for (int s = 0; s < 3; ++s)
            if (sender == edtTerm[s] || sender == edtRate[s])
                step = s;
        const std::string n = std::to_string(step + 1);
        const double rate = loans.asFloat("STEP" + n + "RATE");
        const int term = static_cast<int>(loans.asInteger("TERM"));
        if (rate == 0 || term == 0)
            return;
        records::EditLoanRow(loans);
        if (const auto payment = records::StepPayment(type, loans.asCurrency("LOANAMT"), rate, term))
            loans.setCurrency("STEP" + n + "PMT", *payment);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}
