#include "records/FieldControls.h"
#include "records/InveInp2.h"

#include "core/ChangeDir.h"
#include "core/EntryRules.h"
#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/Placeholders.h"
#include "platform/Shell.h"
#include "records/ImageFiles.h"
#include "records/InveInp2Pages.h"
#include "records/InveNote.h"
#include "records/Investors.h"
#include "records/Sources.h"
#include "ui/DataSource.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"
#include "ui/Guard.h"

#include <QGridLayout>
#include <QShortcut>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>

QPointer<TfrmInveInp2> frmInveInp2;

namespace {

// The investor's fields that the ACH file and the 1099 files read whole.
void SetEntryRule(ui::DbEdit& e, std::string_view field, const QString& shownCaption)
{
    const std::string caption = ui::fromQ(shownCaption);
    if (field == "I_BK_ABA")
        e.setEntryRule([caption](std::string& t) {
            return core::RoutingEntry(t, caption, Data->Options.OptCanadianFeatures() == 'Y');
        });
    else if (field == "I_BK_ACCT")
        e.setEntryRule([caption](std::string& t) { return core::BankAccountEntry(t, caption); });
    else if (field == "INV_SSN")
        e.setEntryRule([caption](std::string& t) { return core::TaxIdEntry(t, caption); });
}

using records::FieldControl;

QString Q(std::string_view s)
{
    return ui::toQ(s);
}

xbase::Table& Investors()
{
    return Data->tblInvestors;
}

} // namespace

TfrmInveInp2::TfrmInveInp2(QWidget* parent) : ui::MdiChild(parent)
{
    setObjectName(QStringLiteral("frmInveInp2"));
    setWindowTitle(QStringLiteral("Edit Investor Information"));
    frmInveInp2 = this;
    FormCreate();
}

TfrmInveInp2::~TfrmInveInp2()
{
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    if (!released_ && Data) {
        try {
            releaseTables();
        } catch (const std::exception&) {
        }
    } else if (!Data && srcInvestors) {
        srcInvestors->setParent(nullptr);
    }
    if (frmInveInp2 == this)
        frmInveInp2 = nullptr;
}

QWidget* TfrmInveInp2::control(const char* name) const
{
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

QWidget* TfrmInveInp2::page(const char* name) const
{
    return pcInvestor->page(QString::fromLatin1(name));
}

QLabel* TfrmInveInp2::captionOf(const QWidget* c) const
{
    const auto it = captions_.find(c);
    return it == captions_.end() ? nullptr : it->second;
}

void TfrmInveInp2::FormCreate()
{
    setOpenFlag(&Data->InvestorEditorOpen);
    Data->SetIndexName(Investors(), "inv_num");
    Data->AcquireTable(Investors());
    Data->AcquireTable(Data->tblCompany);
    buildWindow();
}

void TfrmInveInp2::buildWindow()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    srcInvestors = records::MakeDataSource(Investors(), this);
    srcInvestors->setObjectName(QStringLiteral("srcInvestors"));

    pcInvestor = new ui::PageControl(QStringLiteral("pcInvestor"), this);
    layout->addWidget(pcInvestor, 1);
    for (const records::PageInfo& info : records::InvestorWindowPages()) {
        QWidget* pageWidget = pcInvestor->addPage(QString::fromLatin1(info.name), Q(info.caption));
        auto* pageLayout = new QVBoxLayout(pageWidget);
        std::map<QString, std::pair<QGridLayout*, int>> groups;
        auto groupLayout = [&](const QString& caption) -> std::pair<QGridLayout*, int>& {
            auto it = groups.find(caption);
            if (it != groups.end())
                return it->second;
            QWidget* box;
            if (caption.isEmpty()) {
                box = new QWidget(pageWidget);
            } else {
                box = new QGroupBox(caption, pageWidget);
            }
            pageLayout->addWidget(box);
            auto* grid = new QGridLayout(box);
            return groups.emplace(caption, std::make_pair(grid, 0)).first->second;
        };
        QHBoxLayout* line = nullptr;  // the line the next Beside field joins
        for (const records::InvestorField& f : records::InvestorWindowFields()) {
            if (std::string_view(f.page) != info.name)
                continue;
            auto& [grid, cell] = groupLayout(Q(f.group));
            QWidget* box = grid->parentWidget();
            const QString name = QString::fromLatin1(f.name);
            records::FieldControlOptions options;
            if (f.control == FieldControl::Combo)
                options.comboValues = records::InvestorComboValues(f.field);
            options.upper = f.upper;
            // The investor's fields are edits where they are not check boxes, combos or dates.
            const FieldControl kind = f.control == FieldControl::CheckBox || f.control == FieldControl::Combo ||
                                              f.control == FieldControl::DatePicker || f.control == FieldControl::Password
                                          ? f.control
                                          : FieldControl::Edit;
            QWidget* w = records::MakeFieldControl(kind, name, Q(f.caption), box, srcInvestors, f.field, options);
            if (*f.hint)
                w->setToolTip(Q(f.hint));
            QLabel* caption = nullptr;
            if (f.control != FieldControl::CheckBox && *f.caption) {
                caption = records::MakeFieldCaption(Q(f.caption), QStringLiteral("lbl") + name, w, box);
                captions_[w] = caption;
                controls_[ui::fromQ(caption->objectName())] = caption;
            }
            if (f.place == records::FieldPlace::Beside && line) {
                // The line's own caption stands in the grid; those beside it stand on the line.
                if (caption)
                    line->addWidget(caption);
                line->addWidget(w, 1);
            } else if (f.place == records::FieldPlace::Line) {
                if (cell % 2)
                    ++cell;
                const int row = cell / 2;
                if (caption)
                    grid->addWidget(caption, row, 0);
                auto* holder = new QWidget(box);
                line = new QHBoxLayout(holder);
                line->setContentsMargins(0, 0, 0, 0);
                line->addWidget(w, 3);
                grid->addWidget(holder, row, 1, 1, 3);
                cell += 2;
            } else {
                line = nullptr;
                const int row = cell / 2;
                const int column = (cell % 2) * 2;
                if (caption)
                    grid->addWidget(caption, row, column);
                grid->addWidget(w, row, column + 1);
                ++cell;
            }
            controls_[f.name] = w;
            if (auto* e = qobject_cast<ui::DbEdit*>(w))
                SetEntryRule(*e, f.field, Q(f.caption));
        }
        if (std::string_view(info.name) == "tsAddlInfo") {
            auto* extras = new QWidget(pageWidget);
            auto* extrasLayout = new QHBoxLayout(extras);
            btnChgDir = records::MakeWindowButton(extras, "btnChgDir", QStringLiteral("..."), QStringLiteral("Change Directory Location"));
            ViewBtn = records::MakeWindowButton(extras, "ViewBtn", QStringLiteral("&View Images"));
            extrasLayout->addWidget(btnChgDir);
            extrasLayout->addWidget(ViewBtn);
            extrasLayout->addStretch(1);
            pageLayout->addWidget(extras);
            controls_["btnChgDir"] = btnChgDir;
            controls_["ViewBtn"] = ViewBtn;
        }
        pageLayout->addStretch(1);
    }

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    auto* lblAccount = new QLabel(QStringLiteral("Investor Account#"), bottom);
    lblAccount->setObjectName(QStringLiteral("lblInvAccount"));
    EditINV_NUM = new ui::DbEdit(QStringLiteral("EditINV_NUM"), bottom);
    EditINV_NUM->setDataSource(srcInvestors);
    EditINV_NUM->setDataField("INV_NUM");
    EditINV_NUM->setDataReadOnly(true);
    EditINV_NUM->setReadOnly(true);
    EditINV_NUM->setFocusPolicy(Qt::ClickFocus);
    lblAccount->setBuddy(EditINV_NUM);
    CloseBtn = records::MakeWindowButton(bottom, "CloseBtn", QStringLiteral("&Close"));
    SelectBtn = records::MakeWindowButton(bottom, "SelectBtn", QStringLiteral("&Select"));
    EnvelopeBtn = records::MakeWindowButton(bottom, "EnvelopeBtn", QStringLiteral("&Envelope"));
    InvNotesBtn = records::MakeWindowButton(bottom, "InvNotesBtn", QStringLiteral("&Notes"));
    BitBtn1 = records::MakeWindowButton(bottom, "BitBtn1", QStringLiteral("&Adjustment"), QStringLiteral("Click To Go To Check Adjustment"));
    navButtons = new ui::DbNavigator(QStringLiteral("navButtons"), bottom);
    navButtons->setVisibleButtons({ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next, ui::NavButton::Last});
    navButtons->setDataSource(srcInvestors);
    for (QWidget* w : std::initializer_list<QWidget*>{lblAccount, EditINV_NUM, CloseBtn, SelectBtn, EnvelopeBtn,
                                                      InvNotesBtn, BitBtn1, navButtons})
        bottomLayout->addWidget(w);
    layout->addWidget(bottom);
    for (QWidget* w : std::initializer_list<QWidget*>{EditINV_NUM, CloseBtn, SelectBtn, EnvelopeBtn, InvNotesBtn,
                                                      BitBtn1, navButtons})
        controls_[ui::fromQ(w->objectName())] = w;

    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
    connect(EnvelopeBtn, &QPushButton::clicked, this, [this] { EnvelopeBtnClick(); });
    connect(InvNotesBtn, &QPushButton::clicked, this, [this] { InvNotesBtnClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(btnChgDir, &QPushButton::clicked, this, [this] { btnChgDirClick(); });
    connect(ViewBtn, &QPushButton::clicked, this, [this] { ViewBtnClick(); });
    if (auto* payTo = qobject_cast<ui::DbEdit*>(control("i_pay_to_1")))
        connect(payTo, &ui::DbEdit::exited, this, [this] { i_pay_to_1Exit(); });
    navButtons->beforeAction = [this](ui::NavButton b) { return navButtonsBeforeAction(b); };
    connect(navButtons, &ui::DbNavigator::clicked, this, [this](ui::NavButton b) { navButtonsClick(b); });
    // Ctrl+S saves as the navigator's Post does.
    auto* save = new QShortcut(QKeySequence::Save, this, this, [this] { navButtons->click(ui::NavButton::Post); });
    save->setContext(Qt::WidgetWithChildrenShortcut);
}

void TfrmInveInp2::showEvent(QShowEvent* e)
{
    ui::MdiChild::showEvent(e);
    // Once the window has let go of its tables, activation brings nothing back.
    hookActivation([this] {
        if (!released_)
            FormActivate();
    });
}

void TfrmInveInp2::FormActivate()
{
    if (!Data->InvestorEditorOpen || released_)
        return;
    xbase::Table& t = Investors();
    ui::guarded([&] {
        if (t.isOpen()) {
            t.setIndexTag("inv_num");
            t.findNearest(records::InvestorKey(Data->CurInvestor));
        }
    });
    // Tax ids are for level 4 and up, as on the borrower window.
    const bool taxId = Data->UserLevel >= 4;
    if (QWidget* w = control("i_inv_ssn"))
        w->setVisible(taxId);
    if (QWidget* w = control("lbli_inv_ssn"))
        w->setVisible(taxId);
    pcInvestor->setActivePage(page("tsInvestorInfo"));
    if (QWidget* w = control("i_inv_name"))
        w->setFocus(Qt::OtherFocusReason);
}

void TfrmInveInp2::settlePending()
{
    xbase::Table& t = Investors();
    if (!t.editing())
        return;
    if (t.modified())
        t.post();
    else
        t.cancel();
}

bool TfrmInveInp2::navButtonsBeforeAction(ui::NavButton)
{
    try {
        settlePending();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return false;
    }
    return true;
}

void TfrmInveInp2::navButtonsClick(ui::NavButton)
{
    if (Investors().onRowBeforeEnd())
        Data->CurInvestor = Investors().asString("INV_NUM");
}

void TfrmInveInp2::SelectBtnClick()
{
    try {
        settlePending();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    const std::string kept = Data->CurInvestor;
    Data->CurInvestor.clear();
    bool chosen = false;
    if (frmMain)
        chosen = frmMain->SelectInvestor(true);
    if (!chosen || Data->CurInvestor.empty())
        Data->CurInvestor = kept;
    FormActivate();
}

void TfrmInveInp2::i_pay_to_1Exit()
{
    xbase::Table& t = Investors();
    if (!t.onRowBeforeEnd())
        return;
    const std::string first = ui::fromQ(qobject_cast<ui::DbEdit*>(control("i_pay_to_1"))->text());
    const auto lines = records::PayToSame(t, first);
    if (!lines)
        return;
    ui::guarded([&] {
        if (!t.editing())
            t.edit();
        const char* fields[] = {"PAY_TO_1", "PAY_TO_2", "PAY_TO_3", "PAY_TO_4"};
        for (int i = 0; i < 4; ++i)
            t.setString(fields[i], (*lines)[static_cast<std::size_t>(i)]);
    });
}

void TfrmInveInp2::InvNotesBtnClick()
{
    TfrmInveNote note(this);
    note.setWindowTitle(QStringLiteral("Investor Notepad"));
    core::NotifyWindowCreated(note);
    core::ShowModalWindow(note);
}

void TfrmInveInp2::EnvelopeBtnClick()
{
    try {
        settlePending();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    xbase::Table& company = Data->tblCompany;
    ui::guarded([&] {
        if (company.isOpen())
            company.first();
    });
    const bool returnAddress = ui::prompt().yesNo("Include Return Address?", ui::Answer::Yes) == ui::Answer::Yes;
    const records::Formulas f = records::EnvelopeFormulas(Data->CurInvestor, company, returnAddress);
    if (!frmCRpt)
        return;
    frmCRpt->ExecuteReport("Investor Envelope", "", core::ChooseReportFile("QV_IENVP.RPT", "QX_IENVP.RPT"), "", "",
                           -1, "", {}, f.names, f.values, {}, {}, {}, {}, 1);
}

void TfrmInveInp2::BitBtn1Click()
{
    if (Data->AdjustmentEditorOpen) {
        if (frmMain)
            if (QWidget* open = frmMain->FindOpenWindow("TfrmAdjustment")) {
                open->show();
                open->raise();
            }
        return;
    }
    QWidget* w = core::CreateWindowOf("TfrmAdjustment", nullptr, false, {}, &Data->AdjustmentEditorOpen);
    core::NotifyWindowCreated(*w);
    if (frmMain && frmMain->mdiArea()) {
        QMdiSubWindow* sub = frmMain->mdiArea()->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
    } else {
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
    }
}

void TfrmInveInp2::btnChgDirClick()
{
    xbase::Table& t = Investors();
    const std::string start = t.onRowBeforeEnd() ? t.asString("IMAGE_NAME") : std::string();
    const std::optional<std::string> folder = core::ChooseFolder(start, 60, "IMAGE_NAME");
    if (!folder || !t.onRowBeforeEnd())
        return;
    ui::guarded([&] {
        if (!t.editing())
            t.edit();
        t.setString("IMAGE_NAME", *folder);
    });
}

void TfrmInveInp2::ViewBtnClick()
{
    xbase::Table& t = Investors();
    records::ViewImageFile(t.onRowBeforeEnd() ? t.asString("IMAGE_NAME") : std::string());
}

void TfrmInveInp2::CloseBtnClick()
{
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

bool TfrmInveInp2::canClose()
{
    FormClose();
    return true;
}

void TfrmInveInp2::FormClose()
{
    if (released_)
        return;
    Data->InvestorEditorOpen = false;
    releaseTables();
}

void TfrmInveInp2::releaseTables()
{
    if (released_)
        return;
    released_ = true;
    srcInvestors->setTable(nullptr);
    // A pending edit is posted or cancelled as the table is given back.
    Data->ReleaseTable(Investors());
    Data->ReleaseTable(Data->tblCompany);
}
