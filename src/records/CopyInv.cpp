#include "records/CopyInv.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "core/UpperEdit.h"
#include "records/Investors.h"
#include "records/NewAccount.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "base/Trim.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

QLineEdit* InvestorEdit(QWidget* parent, const char* name)
{
    auto* e = new core::UpperEdit(QString::fromLatin1(name), parent);
    e->setMaxLength(8);  // INV_NUM
    return e;
}

} // namespace

TfrmCopyInv::TfrmCopyInv(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmCopyInv"));
    setWindowTitle(QStringLiteral("Copy Investor"));
    auto* grid = new QGridLayout;
    auto* lblSource = new QLabel(QStringLiteral("Source Investor#"), this);
    edtSource = InvestorEdit(this, "edtSource");
    lblSource->setBuddy(edtSource);
    sbtnSearch = new QPushButton(QStringLiteral("..."), this);
    sbtnSearch->setObjectName(QStringLiteral("sbtnSearch"));
    sbtnSearch->setAutoDefault(false);
    auto* lblNew = new QLabel(QStringLiteral("New Investor#"), this);
    edtNew = InvestorEdit(this, "edtNew");
    lblNew->setBuddy(edtNew);
    grid->addWidget(lblSource, 0, 0);
    grid->addWidget(edtSource, 0, 1);
    grid->addWidget(sbtnSearch, 0, 2);
    grid->addWidget(lblNew, 1, 0);
    grid->addWidget(edtNew, 1, 1);
    OKtBtn = new QPushButton(QStringLiteral("OK"), this);
    OKtBtn->setObjectName(QStringLiteral("OKtBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKtBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setDefaultButton(OKtBtn);
    setCancelButton(CancelBtn);
    connect(sbtnSearch, &QPushButton::clicked, this, [this] { sbtnSearchClick(); });
    connect(OKtBtn, &QPushButton::clicked, this, [this] { OKtBtnClick(); });
    FormCreate();
}

TfrmCopyInv::~TfrmCopyInv()
{
    if (created_ && !closed_ && Data)
        FormClose();
}

void TfrmCopyInv::FormCreate()
{
    created_ = true;
    Data->AcquireTable(Data->tblInvestors);
}

void TfrmCopyInv::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    T.close();
    Data->ReleaseTable(Data->tblInvestors);
}

void TfrmCopyInv::done(int r)
{
    ui::ModalWindow::done(r);
    if (modalResult() != ui::mrNone)
        FormClose();
}

void TfrmCopyInv::sbtnSearchClick()
{
    Data->CurInvestor.clear();
    if (frmMain && frmMain->SelectInvestor(false) && !Data->CurInvestor.empty())
        edtSource->setText(ui::toQ(Data->CurInvestor));
}

void TfrmCopyInv::OKtBtnClick()
{
    const std::string source = base::trim(ui::fromQ(edtSource->text()));
    const std::string target = base::trim(ui::fromQ(edtNew->text()));
    xbase::Table& investors = Data->tblInvestors;
    try {
        if (const auto refusal = records::CheckInvestorCopy(investors, source, target)) {
            ui::prompt().warning(refusal->message);
            (refusal->onSource ? edtSource : edtNew)->setFocus(Qt::OtherFocusReason);
            return;
        }
        T.setPath(investors.path());
        T.open(investors.readOnly() ? xbase::OpenMode::ReadOnly : xbase::OpenMode::Shared);
        try {
            records::CopyInvestorRow(investors, T, source, target);
        } catch (...) {
            T.close();
            throw;
        }
        T.close();
        // The data module's cursor sees the new row.
        investors.refresh();
    } catch (const std::exception& e) {
        // The copy did not happen: the reason is shown and the dialog stays open.
        ui::prompt().error(std::string("Investor# ") + source + " was not copied: " + e.what());
        return;
    }
    Data->CurInvestor = target;
    ui::prompt().information("Investor# " + source + " copied!");
    setModalResult(ui::mrOk);
}
