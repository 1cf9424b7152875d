#include "trust/InpuVend.h"

#include "core/ChangeDir.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "records/ImageFiles.h"
#include "trust/ActiveV.h"
#include "ui/DbControls.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

xbase::Table& Vendors()
{
    return Data->tblVendors;
}

} // namespace

TfrmInpuVend::TfrmInpuVend(QWidget* parent) : ui::MdiChild(parent)
{
    setObjectName(QStringLiteral("frmInpuVend"));
    setWindowTitle(QStringLiteral("Input Vendor Form"));
    ui::DataSource* src = &Data->srcVendors;
    auto* layout = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    lblVendorNumber = new QLabel(QStringLiteral("Vendor Account Number:"), this);
    lblVendorNumber->setObjectName(QStringLiteral("lblVendorNumber"));
    DBText1 = new ui::DbLabel(QStringLiteral("DBText1"), this);
    DBText1->setDataSource(src);
    DBText1->setDataField("VEND_NUM");
    DBNavigator1 = new ui::DbNavigator(QStringLiteral("DBNavigator1"), this);
    DBNavigator1->setVisibleButtons(
        {ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next, ui::NavButton::Last});
    DBNavigator1->setDataSource(src);
    SelectBtn = new QPushButton(QStringLiteral("&Select"), this);
    SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    header->addWidget(lblVendorNumber);
    header->addWidget(DBText1);
    header->addStretch(1);
    header->addWidget(DBNavigator1);
    header->addWidget(SelectBtn);
    header->addWidget(CloseBtn);
    layout->addLayout(header);

    auto* grid = new QGridLayout;
    auto edit = [&](ui::DbEdit*& e, const char* field, int row, int col, int span = 1) {
        e = new ui::DbEdit(QStringLiteral("Edit") + QString::fromLatin1(field), this);
        e->setDataSource(src);
        e->setDataField(field);
        grid->addWidget(e, row, col, 1, span);
    };
    auto label = [&](const char* text, int row, int col) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        grid->addWidget(l, row, col);
        return l;
    };
    label("Vendor #", 0, 0);
    edit(EditVEND_NUM, "VEND_NUM", 0, 1);
    EditVEND_NUM->setUpperCase(true);
    label("Name", 1, 0);
    edit(EditVEND_NAME, "VEND_NAME", 1, 1, 3);
    label("Contact", 2, 0);
    edit(EditVEND_WHO, "VEND_WHO", 2, 1, 3);
    label("Street Address", 3, 0);
    edit(EditVEND_STR, "VEND_STR", 3, 1, 3);
    label("Add'l Address", 4, 0);
    edit(EditVEND_ADDR2, "VEND_ADDR2", 4, 1, 3);
    label("City, State, Zip", 5, 0);
    edit(EditVEND_CTY, "VEND_CTY", 5, 1);
    edit(EditVEND_ST, "VEND_ST", 5, 2);
    edit(EditVEND_ZIP, "VEND_ZIP", 5, 3);
    label("Phone #", 6, 1);
    label("Description", 6, 2);
    edit(EditVEND_PH1, "VEND_PH1", 7, 1);
    edit(EditVEND_PH1D, "VEND_PH1D", 7, 2);
    edit(EditVEND_PH2, "VEND_PH2", 8, 1);
    edit(EditVEND_PH2D, "VEND_PH2D", 8, 2);
    edit(EditVEND_PH3, "VEND_PH3", 9, 1);
    edit(EditVEND_PH3D, "VEND_PH3D", 9, 2);
    lblVEND_SSN = label("SSN / Tax ID", 10, 0);
    lblVEND_SSN->setObjectName(QStringLiteral("lblVEND_SSN"));
    edit(EditVEND_SSN, "VEND_SSN", 10, 1);
    EditVEND_SSN->setToolTip(QStringLiteral("Don't enter dashes"));
    CheckVEND_PSSN =
        new ui::DbCheckBox(QStringLiteral("CheckVEND_PSSN"), QStringLiteral("Check The Box if This is Personal SSN"), this);
    CheckVEND_PSSN->setDataSource(src);
    CheckVEND_PSSN->setDataField("VEND_PSSN");
    grid->addWidget(CheckVEND_PSSN, 10, 2, 1, 2);
    label("Image Folder", 11, 0);
    edit(EditIMAGE_NAME, "IMAGE_NAME", 11, 1, 2);
    EditIMAGE_NAME->setToolTip(QStringLiteral("Enter file name or click button to select"));
    btnChgDir = new QPushButton(QStringLiteral("..."), this);
    btnChgDir->setObjectName(QStringLiteral("btnChgDir"));
    btnChgDir->setToolTip(QStringLiteral("Change Directory Location"));
    grid->addWidget(btnChgDir, 11, 3);
    ViewBtn = new QPushButton(QStringLiteral("&View Images"), this);
    ViewBtn->setObjectName(QStringLiteral("ViewBtn"));
    ViewBtn->setToolTip(QStringLiteral("Click to preview file"));
    grid->addWidget(ViewBtn, 12, 1);
    layout->addLayout(grid);
    layout->addStretch(1);

    connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(btnChgDir, &QPushButton::clicked, this, [this] { btnChgDirClick(); });
    connect(ViewBtn, &QPushButton::clicked, this, [this] { ViewBtnClick(); });
    FormCreate();
}

TfrmInpuVend::~TfrmInpuVend()
{
    if (!released_ && Data) {
        try {
            FormClose();
        } catch (const std::exception&) {
        }
    }
}

void TfrmInpuVend::FormCreate()
{
    setOpenFlag(&Data->VendorWindowOpen);
    Data->SetIndexName(Vendors(), "VEND_NUM");
    Data->AcquireTable(Vendors());
    xbase::Table& t = Vendors();
    try {
        if (t.isOpen())
            t.findKey(trust::VendorKey(Data->CurVendor));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    // Social security numbers are for level 4 and up.
    const bool taxId = Data->UserLevel >= 4;
    lblVEND_SSN->setVisible(taxId);
    EditVEND_SSN->setVisible(taxId);
}

void TfrmInpuVend::showEvent(QShowEvent* e)
{
    ui::MdiChild::showEvent(e);
    FormActivate();
}

void TfrmInpuVend::FormActivate()
{
    EditVEND_NUM->setFocus(Qt::OtherFocusReason);
}

void TfrmInpuVend::SelectBtnClick()
{
    Data->CurVendor.clear();
    if (frmMain)
        frmMain->SelectVendor(true);
    EditVEND_NUM->setFocus(Qt::OtherFocusReason);
}

void TfrmInpuVend::btnChgDirClick()
{
    xbase::Table& t = Vendors();
    const std::string start = !t.atEnd() ? t.asString("IMAGE_NAME") : std::string();
    const std::optional<std::string> folder = core::ChooseFolder(start, 60, "IMAGE_NAME");
    if (!folder || t.atEnd())
        return;
    try {
        if (t.state() == xbase::State::Browse)
            t.edit();
        t.setString("IMAGE_NAME", *folder);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmInpuVend::ViewBtnClick()
{
    xbase::Table& t = Vendors();
    records::ViewImageFile(!t.atEnd() ? t.asString("IMAGE_NAME") : std::string());
}

void TfrmInpuVend::CloseBtnClick()
{
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

bool TfrmInpuVend::canClose()
{
    FormClose();
    return true;
}

void TfrmInpuVend::FormClose()
{
    if (released_)
        return;
    released_ = true;
    Data->VendorWindowOpen = false;
    Data->ReleaseTable(Vendors());
}
