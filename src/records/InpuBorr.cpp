#include "records/InpuBorr.h"

#include "base/Format.h"
#include "base/Text1252.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/Vem32.h"
#include "core/MainCommands.h"
#include "records/ClosingCost.h"
#include "records/CrossE.h"
#include "records/Disclosure851D.h"
#include "core/MergeDocument.h"
#include "core/MergeFile.h"
#include "core/MergeTable.h"
#include "records/Encumbrance.h"
#include "records/LoanFieldRules.h"
#include "records/TBill.h"
#include "records/Investors.h"
#include "core/FormCRpt.h"
#include "core/ReportRunner.h"
#include "core/RecordCopy.h"
#include "records/Distribution.h"
#include "records/HighCost.h"
#include "records/LoanDist.h"
#include "records/LoanFigures.h"
#include "records/DREDeflt.h"
#include "records/InpuDefRate.h"
#include "records/InpuIncr.h"
#include "records/InpuIncrB.h"
#include "records/InpuPPP.h"
#include "records/StepRate.h"
#include "records/Incremental.h"
#include "records/InpuBorrPages.h"
#include "records/LoanPaymentRow.h"
#include "records/LoanWindowRules.h"
#include "records/NewAccount.h"
#include "records/Sources.h"
#include "ui/DataSource.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/LookupCombo.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "base/Trim.h"
#include "ui/Guard.h"
#include "core/Installation.h"

#include <QApplication>
#include <QShortcut>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <set>

QPointer<TfrmInpuBorr> frmInpuBorr;

namespace {

using records::FieldControl;
using records::LoanTable;
using records::PageField;
using base::Currency;

QString Q(std::string_view s)
{
    return ui::toQ(s);
}

// The controls over a source show the table's current row when the account has one, and
// empty fields when it has none.
void follow(ui::DataSource* src, xbase::Table& t, bool found)
{
    if (found) {
        if (src->table() != &t)
            src->setTable(&t);
    } else if (src->table()) {
        src->setTable(nullptr);
    }
}

// The eighteen tables of the window with the tag each is used in.
std::vector<std::pair<xbase::Table*, const char*>> WindowTables(TData& d)
{
    return {{&d.tblCompany, "LINK"},      {&d.tblBorrowers, "ACCOUNT"}, {&d.tblLoans, "ACCOUNT"},
            {&d.tblNotes, "ACCOUNT"},     {&d.tblEncum, "ACCOUNT"},     {&d.tblShare, "ACCOUNT"},
            {&d.tblInvestors, "INV_NUM"}, {&d.tblCrossE, "ACCOUNT"},    {&d.tblLookUp, "TYPE"},
            {&d.tblLupAdj, "VALUE"},      {&d.tblLupFund, "VALUE"},     {&d.tblLupLStat, "VALUE"},
            {&d.tblLupLType, "VALUE"},    {&d.tblLupAmort, "VALUE"},    {&d.tblTBill, "PUB_DATE"},
            {&d.tblCommerce, "ACCOUNT"},  {&d.tblCrossP, "ACCOUNT"},    {&d.tblProperties, "ACCOUNT"}};
}

xbase::Table& TableOf(LoanTable t)
{
    switch (t) {
    case LoanTable::Borrower: return Data->tblBorrowers;
    case LoanTable::Loan: return Data->tblLoans;
    case LoanTable::Property: return Data->tblProperties;
    case LoanTable::Commerc: return Data->tblCommerce;
    case LoanTable::Encumber: return Data->tblEncum;
    case LoanTable::CrossP: return Data->tblCrossP;
    }
    return Data->tblLoans;
}

xbase::Table* LookupTable(const char* component)
{
    for (xbase::Table* t : Data->Components())
        if (Data->ComponentName(*t) == component)
            return t;
    return nullptr;
}

// Group boxes the rules of the window refer to by name.
QString GroupObjectName(const QString& caption, const QString& page)
{
    const QString c = caption.trimmed();
    if (c == QStringLiteral("Outside Servicing Agency Information"))
        return QStringLiteral("grpBxOutSvcAgt");
    if (c == QStringLiteral("Income") && page == QStringLiteral("TsProperty"))
        return QStringLiteral("IncomeBox");
    QString name = QStringLiteral("grp");
    for (const QChar ch : c)
        if (ch.isLetterOrNumber())
            name += ch;
    return name + QLatin1Char('_') + page;
}

// The four detail boxes that stand inside the additional-information box.
bool IsAdditionalInfoDetail(const QString& caption)
{
    const QString c = caption.trimmed();
    return c == QStringLiteral("Subordination Provisions") || c == QStringLiteral("Business Entity") ||
           c == QStringLiteral("Delinquent Encumbrances") || c == QStringLiteral("Bankruptcy");
}

// The fee-title editors of the closing-cost labels: COMPANY field by label name.
struct FeeTitle {
    const char* label;
    const char* companyField;
};
constexpr FeeTitle kFeeTitles[] = {
    {"lblDTOTPOINTS", "DTOTPOINTS"}, {"lblDLENDORIG", "DLENDORIG"},   {"lblDAPP_FEE", "DAPP_FEE"},
    {"lblDCR_REPORT", "DCR_REPORT"}, {"lblDLENDINSP", "DLENDINSP"},   {"lblDPROC_FEE", "DPROC_FEE"},
    {"lblDUNDERWRIT", "DUNDERWRIT"}, {"lblDWIREFEE", "DWIREFEE"},     {"lblDTAX_SERV", "DTAX_SERV"},
    {"lblDCREDIT_IN", "DCREDIT_IN"}, {"lblDHAZARD_IN", "DHAZARD_IN"}, {"lblDPROP_TAXE", "DPROP_TAXE"},
    {"lblDVA_FUNDIN", "DVA_FUNDIN"}, {"lblDMOR_RESER", "DMOR_RESER"}, {"lblDPEST_INSP", "DPEST_INSP"},
    {"lblDBENE_STAT", "DBENE_STAT"}, {"lblDRECON", "DRECON"},         {"lblDCREDIT_LI", "DCREDIT_LI"},
};

constexpr const char* kFeeTitleFields[] = {
    "DTOTPOINTS", "DLENDORIG",  "DAPP_FEE",   "DCR_REPORT", "DLENDINSP",  "DPROC_FEE",
    "DUNDERWRIT", "DWIREFEE",   "DTAX_SERV",  "DCREDIT_IN", "DHAZARD_IN", "DPROP_TAXE",
    "DVA_FUNDIN", "DMOR_RESER", "DPEST_INSP", "DBENE_STAT", "DRECON",     "DCREDIT_LI",
};

int FeePosition(std::string_view field)
{
    const auto fees = records::FeeFields();
    for (std::size_t i = 0; i < fees.size(); ++i)
        if (field == fees[i])
            return static_cast<int>(i) + 1;
    return 0;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QString& hint = {})
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The width of a character field of at most four characters; 0 for any other field.
int ShortTextWidth(ui::DataSource& src, const char* field)
{
    const int i = src.dataset()->fieldIndex(field);
    if (i < 0)
        return 0;
    const xbase::FieldDef& f = src.dataset()->fields().at(static_cast<std::size_t>(i));
    return f.type == xbase::FieldType::Char && f.width <= 4 ? f.width : 0;
}

} // namespace

// ---------------------------------------------------------------- creation

TfrmInpuBorr::TfrmInpuBorr(QWidget* parent) : ui::MdiChild(parent)
{
    setObjectName(QStringLiteral("frmInpuBorr"));
    setWindowTitle(QStringLiteral("Edit Borrower Information"));
    frmInpuBorr = this;
    FormCreate();
}

TfrmInpuBorr::~TfrmInpuBorr()
{
    // The controls are deleted after this body has run, and moving the focus away from them
    // would otherwise call the handlers of a window that is no longer there.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    if (area_)
        QObject::disconnect(area_, nullptr, this, nullptr);
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    if (!released_) {
        if (Data) {
            try {
                releaseTables();
            } catch (const std::exception&) {
            }
        } else {
            // The data module went first: its tables are gone, so the sources must not reach
            // back into them on their way out.
            for (ui::DataSource* s : sources_)
                s->setParent(nullptr);
        }
    }
    if (frmInpuBorr == this)
        frmInpuBorr = nullptr;
}

bool TfrmInpuBorr::mayEdit() const
{
    return !Data->ReadOnlyUser;
}

bool TfrmInpuBorr::shows(const ui::DataSource* src) const
{
    return src && src->table() && src->table()->onRowBeforeEnd();
}

void TfrmInpuBorr::acquireTables()
{
    for (auto [table, tag] : WindowTables(*Data)) {
        Data->SetIndexName(*table, tag);
        Data->AcquireTable(*table);
    }
}

void TfrmInpuBorr::releaseTables()
{
    if (released_)
        return;
    released_ = true;
    for (auto [table, tag] : WindowTables(*Data))
        Data->ReleaseTable(*table);
    tblTempShare.close();
    Data->ForgetTable(tblTempShare);
    // The controls and sources stop following the tables now; the window is freed later.
    for (ui::DataSource* s : sources_)
        s->setTable(nullptr);
}

void TfrmInpuBorr::FormCreate()
{
    created_ = true;
    ui::BusyCursor busy;
    // 1. The open flag and the tables.
    setOpenFlag(&Data->BorrowerEditorOpen);
    acquireTables();
    buildWindow();
    wireHandlers();

    const core::OptionStrings& opt = Data->Options;
    // 2. Canadian installations.
    if (opt.OptCanadianFeatures() == 'Y') {
        showField("ckbxCA_DRE", true);
        if (auto* b = qobject_cast<QCheckBox*>(control("ckbxNO_P1098")))
            b->setText(QStringLiteral("Exclude from Printed T5"));
        if (auto* b = qobject_cast<QCheckBox*>(control("ckbxNO_M1098")))
            b->setText(QStringLiteral("Exclude from Magnetic T5"));
    } else {
        showField("ckbxCA_DRE", false);
    }
    // 3. California installations.
    const bool california = opt.OptCaliforniaFeatures() == 'Y';
    setPageVisible("tsSec32", california);
    for (const char* note : {"lblCANote1", "lblCANote2", "lblCANote3"})
        if (QWidget* w = control(note))
            w->setVisible(california);
    // 4. The fee boxes lose their captions; the per-loan APR boxes and the company-wide fee
    // titles are for administrators only.
    for (QCheckBox* b : findChildren<QCheckBox*>()) {
        const std::string name = base::cp1252::upper(ui::fromQ(b->objectName()));
        if (name.find("CKBX_PPP") != std::string::npos || name.find("CKBX_DEF_PPP") != std::string::npos) {
            b->setText(QString());
            b->setFixedWidth(17);
        }
        if (name.find("CKBX_DEF_PPP") != std::string::npos)
            b->setEnabled(false);
    }
    for (ui::DbEdit* e : findChildren<ui::DbEdit*>()) {
        const std::string name = base::cp1252::upper(ui::fromQ(e->objectName()));
        if (name.find("EDTD") != std::string::npos && e->property("tag").toInt() == 5)
            e->hide();
    }
    // 5. The business-borrower layout of one customer.
    if (core::IsInstallation(Data->CompanyAccount, "KESTRAVIN"))
        applyKestravinLayout();
    // 6. Step-rate details only for a step-rate loan.
    if (auto* box = qobject_cast<QCheckBox*>(control("ckbxStepRate")))
        StepRateButton->setEnabled(box->isChecked());
    // The fields the leave warnings ask for stand out as the head panel says.
    for (const char* name : {"L_Date_fund", "L_Date_pmt_1"})
        if (QWidget* c = control(name))
            if (QLabel* l = captionOf(c)) {
                QPalette red = l->palette();
                red.setColor(QPalette::WindowText, Qt::red);
                l->setPalette(red);
            }
    // 7. Start on the borrower page, dated today.
    if (auto* scroll = page("tsBorrowerPage1")->findChild<QScrollArea*>())
        scroll->verticalScrollBar()->setValue(0);
    dtToday->setDate(base::Date::today());
    FirstDistributionCalc = true;
}

void TfrmInpuBorr::buildWindow()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    // Head panel.
    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("pnlHead"));
    auto* headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    auto* lblAccount = Label(head, "lblAccount", QStringLiteral("Borrower Account Number"));
    EditACCOUNT = new ui::DbEdit(QStringLiteral("EditACCOUNT"), head);
    EditACCOUNT->setDataReadOnly(true);
    EditACCOUNT->setReadOnly(true);
    EditACCOUNT->setFocusPolicy(Qt::ClickFocus);
    EditACCOUNT->setMaximumWidth(120);
    lblAccount->setBuddy(EditACCOUNT);
    auto* lblRequired = Label(head, "lblRequired", QStringLiteral("Red fields are required"));
    QPalette red = lblRequired->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblRequired->setPalette(red);
    CloseBtn = Button(head, "CloseBtn", QStringLiteral("&Close"));
    SelectBtn = Button(head, "SelectBtn", QStringLiteral("&Select"));
    DBNavigator1 = new ui::DbNavigator(QStringLiteral("DBNavigator1"), head);
    DBNavigator1->setVisibleButtons({ui::NavButton::Post});
    DBNavigator1->setToolTip(QStringLiteral("Save changes (Close and Select also save)"));
    headLayout->addWidget(lblAccount);
    headLayout->addWidget(EditACCOUNT);
    headLayout->addWidget(lblRequired);
    headLayout->addStretch(1);
    headLayout->addWidget(DBNavigator1);
    headLayout->addWidget(SelectBtn);
    headLayout->addWidget(CloseBtn);
    layout->addWidget(head);
    controls_["EditACCOUNT"] = EditACCOUNT;
    controls_["CloseBtn"] = CloseBtn;
    controls_["SelectBtn"] = SelectBtn;
    controls_["DBNavigator1"] = DBNavigator1;

    pcBorrowerInfo = new ui::PageControl(QStringLiteral("pcBorrowerInfo"), this);
    layout->addWidget(pcBorrowerInfo, 1);

    // Data sources, named as the data module names its own.
    auto source = [this](xbase::Table& t, const char* name) {
        ui::DataSource* s = records::MakeDataSource(t, this);
        s->setObjectName(QString::fromLatin1(name));
        sources_.push_back(s);
        return s;
    };
    srcCompany = source(Data->tblCompany, "srcCompany");
    srcBorrowers = source(Data->tblBorrowers, "srcBorrowers");
    srcLoans = source(Data->tblLoans, "srcLoans");
    srcProperties = source(Data->tblProperties, "srcProperties");
    srcCommerce = source(Data->tblCommerce, "srcCommerce");
    srcEncum = source(Data->tblEncum, "srcEncum");
    srcCrossP = source(Data->tblCrossP, "srcCrossP");
    srcCrossE = source(Data->tblCrossE, "srcCrossE");
    srcNotes = source(Data->tblNotes, "srcNotes");
    srcTempShare = source(tblTempShare, "srcTempShare");
    EditACCOUNT->setDataSource(srcBorrowers);
    EditACCOUNT->setDataField("ACCOUNT");
    DBNavigator1->setDataSource(srcLoans);

    buildPages();
}

void TfrmInpuBorr::buildPages()
{
    auto sourceOf = [this](LoanTable t) -> ui::DataSource* {
        switch (t) {
        case LoanTable::Borrower: return srcBorrowers;
        case LoanTable::Loan: return srcLoans;
        case LoanTable::Property: return srcProperties;
        case LoanTable::Commerc: return srcCommerce;
        case LoanTable::Encumber: return srcEncum;
        case LoanTable::CrossP: return srcCrossP;
        }
        return srcLoans;
    };
    std::map<std::string, ui::DataSource*> lookupSources;

    for (const records::PageInfo& info : records::LoanWindowPages()) {
        QWidget* pageWidget = pcBorrowerInfo->addPage(QString::fromLatin1(info.name), Q(info.caption));
        auto* pageLayout = new QVBoxLayout(pageWidget);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(pageWidget);
        scroll->setObjectName(QString::fromLatin1(info.name) + QStringLiteral("Scroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        pageLayout->addWidget(scroll);
        auto* content = new QWidget(scroll);
        content->setObjectName(QString::fromLatin1(info.name) + QStringLiteral("Content"));
        auto* contentLayout = new QVBoxLayout(content);
        scroll->setWidget(content);

        const QString pageName = QString::fromLatin1(info.name);
        QGroupBox* addlInfo = nullptr;   // the box around the additional-information details
        std::map<QString, std::pair<QGridLayout*, int>> groups;  // caption -> layout, next cell
        std::vector<QWidget*> tabChain;

        auto groupLayout = [&](const QString& caption) -> std::pair<QGridLayout*, int>& {
            auto it = groups.find(caption);
            if (it != groups.end())
                return it->second;
            QWidget* holder = content;
            QVBoxLayout* holderLayout = contentLayout;
            if (IsAdditionalInfoDetail(caption)) {
                if (!addlInfo) {
                    addlInfo = new QGroupBox(content);
                    addlInfo->setObjectName(QStringLiteral("GrpBoxAddlInfo"));
                    addlInfo->setFlat(true);
                    new QVBoxLayout(addlInfo);
                    contentLayout->addWidget(addlInfo);
                    controls_["GrpBoxAddlInfo"] = addlInfo;
                }
                holder = addlInfo;
                holderLayout = static_cast<QVBoxLayout*>(addlInfo->layout());
            }
            QWidget* box;
            if (caption.isEmpty()) {
                box = new QWidget(holder);
                box->setObjectName(pageName + QStringLiteral("Fields"));
            } else {
                auto* g = new QGroupBox(caption, holder);
                g->setObjectName(GroupObjectName(caption, pageName));
                box = g;
                controls_[ui::fromQ(g->objectName())] = g;
            }
            holderLayout->addWidget(box);
            auto* grid = new QGridLayout(box);
            return groups.emplace(caption, std::make_pair(grid, 0)).first->second;
        };

        for (const PageField& f : records::LoanWindowFields()) {
            if (pageName != QString::fromLatin1(f.page))
                continue;
            auto& [grid, cell] = groupLayout(Q(f.group));
            QWidget* box = grid->parentWidget();
            ui::DataSource* src = sourceOf(f.table);
            const QString name = QString::fromLatin1(f.name);
            QWidget* w = nullptr;
            QLabel* caption = nullptr;
            switch (f.control) {
            case FieldControl::CheckBox: {
                auto* c = new ui::DbCheckBox(name, Q(f.caption), box);
                c->setDataSource(src);
                c->setDataField(f.field);
                w = c;
                break;
            }
            case FieldControl::Combo: {
                auto* c = new ui::DbComboBox(name, box);
                for (const records::ComboValue& v : records::ComboValues(f.field))
                    c->addValue(v.shown, v.stored);
                c->setDataSource(src);
                c->setDataField(f.field);
                w = c;
                break;
            }
            case FieldControl::Lookup: {
                auto* c = new ui::LookupCombo(name, box);
                const char* component = records::LookupComponent(f.field);
                ui::DataSource*& lookup = lookupSources[component];
                if (!lookup) {
                    if (xbase::Table* t = LookupTable(component)) {
                        lookup = records::MakeDataSource(*t, this);
                        lookup->setObjectName(QStringLiteral("src") + QString::fromLatin1(component + 3));
                        sources_.push_back(lookup);
                    }
                }
                c->setLookupSource(lookup);
                c->setLookupField("VALUE");
                c->setListFields({"VALUE", "MEANING"}, {"Code", "Meaning"});
                c->setMeaningField("MEANING");
                c->setDataSource(src);
                c->setDataField(f.field);
                w = c;
                break;
            }
            case FieldControl::DatePicker: {
                auto* c = new ui::DatePicker(name, box);
                c->setDataSource(src);
                c->setDataField(f.field);
                c->installEventFilter(this);
                w = c;
                break;
            }
            case FieldControl::Memo: {
                auto* c = new ui::DbMemo(name, box);
                c->setDataSource(src);
                c->setDataField(f.field);
                w = c;
                break;
            }
            case FieldControl::Edit:
            case FieldControl::Password:
            case FieldControl::DateEdit: {
                auto* c = new ui::DbEdit(name, box);
                c->setDataSource(src);
                c->setDataField(f.field);
                if (f.control == FieldControl::Password)
                    c->setPassword(true);
                if (*f.format)
                    c->setDisplayFormat(f.format);
                if (f.readOnly) {
                    c->setDataReadOnly(true);
                    c->setReadOnly(true);
                }
                // A short text (a title, a state) is a narrow box, so that it does not read as
                // the place for a name.
                if (f.control == FieldControl::Edit && src && src->isActive())
                    if (const int width = ShortTextWidth(*src, f.field))
                        c->setMaximumWidth(c->fontMetrics().horizontalAdvance(QString(width + 2, QLatin1Char('W'))));
                w = c;
                break;
            }
            }
            if (*f.hint)
                w->setToolTip(Q(f.hint));
            if (f.control != FieldControl::CheckBox && *f.caption) {
                caption = new QLabel(Q(f.caption), box);
                caption->setObjectName(*f.label ? QString::fromLatin1(f.label) : QStringLiteral("lbl") + name);
                caption->setBuddy(w);
                captions_[w] = caption;
                controls_[ui::fromQ(caption->objectName())] = caption;
            } else if (f.control != FieldControl::CheckBox && *f.label) {
                caption = new QLabel(box);
                caption->setObjectName(QString::fromLatin1(f.label));
                captions_[w] = caption;
                controls_[f.label] = caption;
            }
            // Two label-and-control pairs to a row; a closing-cost fee carries its two boxes.
            const int row = cell / 2;
            const int column = (cell % 2) * 4;
            // Long captions wrap and a check box (its caption its own) takes both cells of its
            // pair, so that every page fits the window's width.
            if (caption) {
                caption->setWordWrap(true);
                grid->addWidget(caption, row, column);
                grid->addWidget(w, row, column + 1);
            } else if (f.control == FieldControl::CheckBox && pageName != QStringLiteral("tsClosingCost")) {
                grid->addWidget(w, row, column, 1, 2);
            } else {
                grid->addWidget(w, row, column + 1);
            }
            tabChain.push_back(w);
            // The window sees every key before its controls do.
            w->installEventFilter(this);
            if (pageName == QStringLiteral("tsClosingCost")) {
                if (const int n = FeePosition(f.field)) {
                    auto* inApr = new QCheckBox(QStringLiteral("In APR"), box);
                    inApr->setObjectName(QStringLiteral("ckbx_Def_PPP%1").arg(n));
                    auto* toBroker = new QCheckBox(QStringLiteral("To Broker"), box);
                    toBroker->setObjectName(QStringLiteral("ckbx_PPP%1").arg(n));
                    grid->addWidget(inApr, row, column + 2);
                    grid->addWidget(toBroker, row, column + 3);
                    controls_[ui::fromQ(inApr->objectName())] = inApr;
                    controls_[ui::fromQ(toBroker->objectName())] = toBroker;
                    tabChain.push_back(inApr);
                    tabChain.push_back(toBroker);
                }
            }
            ++cell;
            controls_[f.name] = w;
            pageOf_[w] = pageWidget;
        }

        // What each page holds besides its bound fields.
        auto* extras = new QWidget(content);
        extras->setObjectName(pageName + QStringLiteral("Extras"));
        auto* extrasLayout = new QGridLayout(extras);
        int extraCell = 0;
        auto add = [&](QWidget* w) {
            if (auto* l = qobject_cast<QLabel*>(w))
                l->setWordWrap(true);
            extrasLayout->addWidget(w, extraCell / 4, extraCell % 4);
            ++extraCell;
            controls_[ui::fromQ(w->objectName())] = w;
            pageOf_[w] = pageWidget;
            if (w->focusPolicy() != Qt::NoFocus && !qobject_cast<QLabel*>(w)) {
                tabChain.push_back(w);
                // The window sees every key before its controls do.
                w->installEventFilter(this);
            }
        };
        if (pageName == QStringLiteral("tsBorrowerPage1")) {
            add(Button(extras, "btnBorrNotes", QStringLiteral("&Notes"), QStringLiteral("Private notes about this loan")));
            add(Button(extras, "btnWebNotes", QStringLiteral("&Web Notes"),
                       QStringLiteral("Appears on Investor Web Statement")));
            add(Button(extras, "btnPresentAddressGMapx", QStringLiteral("Map Present Address")));
            add(Button(extras, "btnPresentCityGMap", QStringLiteral("Map Property Address")));
            add(Button(extras, "EnvelopeBtn", QStringLiteral("&Envelope"),
                       QStringLiteral("Click To Print Envelope for This Borrower")));
            add(Label(extras, "lblFirstRatio", QString()));
            add(Label(extras, "lblSecondRatio", QString()));
        } else if (pageName == QStringLiteral("tsLoanPage1")) {
            ckbxCommercial = new QCheckBox(QStringLiteral("Commercial Loan *"), extras);
            ckbxCommercial->setObjectName(QStringLiteral("ckbxCommercial"));
            add(ckbxCommercial);
            StepRateButton = Button(extras, "StepRateButton", QStringLiteral("Details"));
            add(StepRateButton);
            add(Button(extras, "IncrementalBtn", QStringLiteral("Increments")));
            add(Button(extras, "PPPButton", QStringLiteral("Pre-payment Penalty")));
            add(Button(extras, "btnDefRate", QStringLiteral("Default Rate")));
            add(Button(extras, "btnBeneCount", QStringLiteral("Count Beneficiaries")));
            add(Label(extras, "lblPmtWithImpound", QString()));
        } else if (pageName == QStringLiteral("tsExistingNotes")) {
            add(Button(extras, "BitBtnDo_Yld", QStringLiteral("Yield"),
                       QStringLiteral("Compute Yield to Investor (Lender purchase price / Payments)")));
        } else if (pageName == QStringLiteral("TsProperty")) {
            add(Label(extras, "lblAppraisal_LTV", QString()));
            add(Label(extras, "lblBValue_LTV", QString()));
            auto* legal = new QGroupBox(QStringLiteral("Legal Description"), extras);
            legal->setObjectName(QStringLiteral("grpLegal"));
            auto* legalLayout = new QVBoxLayout(legal);
            auto* editLegal = Button(legal, "EditLegalBtn", QStringLiteral("Edit Legal Description"));
            auto* memo = new QPlainTextEdit(legal);
            memo->setObjectName(QStringLiteral("NotesMemo"));
            memo->hide();
            legalLayout->addWidget(editLegal);
            legalLayout->addWidget(memo);
            controls_["EditLegalBtn"] = editLegal;
            controls_["NotesMemo"] = memo;
            add(legal);
            tabChain.push_back(editLegal);
            tabChain.push_back(memo);
            add(Button(extras, "ViewBtn", QStringLiteral("&View Documents")));
            add(Button(extras, "FolderButton", QStringLiteral("..."), QStringLiteral("Change Directory Location")));
            add(Label(extras, "lblOpenInZillow", QStringLiteral("Listing")));
            add(Button(extras, "btnOpenInZillow", QStringLiteral("Open Listing")));
        } else if (pageName == QStringLiteral("tsAgent")) {
            add(Button(extras, "btnInsAgent", QStringLiteral("Insurance Agent"), QStringLiteral("Insurance Agent Lookup")));
            add(Button(extras, "btnEscrowAgent", QStringLiteral("Escrow Agent"), QStringLiteral("Escrow Agent Lookup")));
            add(Button(extras, "btnTitleAgent", QStringLiteral("Title Agent"), QStringLiteral("Title Agent Lookup")));
            add(Button(extras, "btnDmdPayoff", QStringLiteral("Tax Authority"), QStringLiteral("Demand Payoff Lookup Info")));
            add(Button(extras, "btnLoanSource", QStringLiteral("Loan Source"), QStringLiteral("Referral Lookup")));
        } else if (pageName == QStringLiteral("tsEncumbrance")) {
            EncumbranceNav = new ui::DbNavigator(QStringLiteral("EncumbranceNav"), extras);
            EncumbranceNav->setDataSource(srcEncum);
            add(EncumbranceNav);
        } else if (pageName == QStringLiteral("tsClosingCost")) {
            add(Button(extras, "ComputeBtn", QStringLiteral("Press to Re-compute APR (done automatically when exiting)")));
            add(Button(extras, "Oddd_daysBtn", QStringLiteral("Compute total odd days interest due")));
            // The two long buttons share the first row, half of it each.
            extrasLayout->addWidget(control("ComputeBtn"), 0, 0, 1, 2);
            extrasLayout->addWidget(control("Oddd_daysBtn"), 0, 2, 1, 2);
            extraCell = 4;
            add(Button(extras, "btnClosingCostCustomEdit", QStringLiteral("Edit Titles"),
                       QStringLiteral("Edit closing cost titles (for all loans) and In APR variable")));
            for (const char* name : {"lblTotalClosing", "lblAPR", "lblPrepFinChg", "lblAmtFin", "lblTotFin",
                                     "lblNetProceeds", "lblPerDiem"})
                add(Label(extras, name, QString()));
            lbl_io = Label(extras, "lbl_io", QStringLiteral("*"));
            lbl_io->hide();
            add(lbl_io);
            add(Label(extras, "lblCANote1", QStringLiteral("To Broker items included in 881 part III (except commission)")));
            add(Label(extras, "lblCANote2", QStringLiteral("In APR items are included prepaid finance charge")));
            add(Label(extras, "lblCANote3", QStringLiteral("(1) - included in 882")));
            // The company-wide fee titles, each with its editor (shown to administrators only).
            for (const FeeTitle& t : kFeeTitles) {
                auto* e = new ui::DbEdit(QStringLiteral("edtD") + QString::fromLatin1(t.companyField + 1), extras);
                e->setDataSource(srcCompany);
                e->setDataField(t.companyField);
                e->setProperty("tag", 5);
                add(e);
            }
        } else if (pageName == QStringLiteral("tsDistribution")) {
            dtToday = new ui::DatePicker(QStringLiteral("dtToday"), extras);
            add(Label(extras, "lblAsOf", QStringLiteral("As of")));
            add(dtToday);
            LoanDistGrid = new ui::DbGrid(QStringLiteral("LoanDistGrid"), content);
            LoanDistGrid->setDataSource(srcTempShare);
            LoanDistGrid->setReadOnly(true);
            LoanDistGrid->setRowSelect(true);
            LoanDistNav = new ui::DbNavigator(QStringLiteral("LoanDistNav"), extras);
            LoanDistNav->setDataSource(srcTempShare);
            contentLayout->addWidget(LoanDistGrid, 1);
            controls_["LoanDistGrid"] = LoanDistGrid;
            pageOf_[LoanDistGrid] = pageWidget;
            tabChain.push_back(LoanDistGrid);
            add(LoanDistNav);
            // The captions and their values start a row of their own, two pairs to a row.
            extraCell = (extraCell + 3) / 4 * 4;
            const std::pair<const char*, const char*> labels[] = {
                {"lblLoanAmount", "Loan Amount"}, {"lblMonthlyPmt", "Payment"},
                {"lblLoanType", "Amortization Type"}, {"lblPctAssign", "Percent Assigned"},
                {"lblUnAssignBal", "Unassigned Balance"}, {"lblTotSvcFee", "Total Servicing Fee"}};
            for (const auto& [name, text] : labels) {
                add(Label(extras, (std::string(name) + "Caption").c_str(), Q(text)));
                add(Label(extras, name, QString()));
            }
        } else if (pageName == QStringLiteral("tsCrossProp")) {
            navCrossP = new ui::DbNavigator(QStringLiteral("navCrossP"), extras);
            navCrossP->setDataSource(srcCrossP);
            add(navCrossP);
            add(Button(extras, "BitBtn1", QStringLiteral("Cross Collateral Encumbrances")));
            add(Button(extras, "btnUpdatePpty", QStringLiteral("Update First Property"),
                       QStringLiteral("This will copy Property and Encumbrance data for the 851D")));
            // The disclosure's long caption starts a row of its own, so the page keeps its width.
            extraCell = (extraCell + 3) / 4 * 4;
            add(Button(extras, "btn851D", QStringLiteral("Generate 851D-S20 Document"),
                       QStringLiteral("Click To Print the 851D-S20 document for This Borrower")));
        } else if (pageName == QStringLiteral("tsSec32")) {
            add(Button(extras, "btnLoadDREDflt", QStringLiteral("Load DRE Forms Default Rates"),
                       QStringLiteral("Press to load/reset to DRE forms default rates")));
            add(Button(extras, "btnEditDREDflt", QStringLiteral("Edit DRE Forms Default Rates")));
            add(Button(extras, "btnEdit_TBill", QStringLiteral("T-Bill Rates")));
            // The high-cost test: the yield and its limit, the APR test, the fees and their
            // limit, the fee test, the exemption and the overall result.
            extraCell = (extraCell + 3) / 4 * 4;
            add(Label(extras, "lbl_tbill_yrs", QStringLiteral("5 Year T-Bill")));
            add(Label(extras, "lbl_tbill_rate", QString()));
            add(Label(extras, "lbl_tb_plus_limit", QString()));
            add(Label(extras, "lbl_tbill_plus", QString()));
            add(Label(extras, "lblAprTestCaption", QStringLiteral("APR")));
            add(Label(extras, "I_over", QString()));
            add(Label(extras, "lblFeesCaption", QStringLiteral("Fees")));
            add(Label(extras, "lbl_fcharges_32", QString()));
            add(Label(extras, "lblAmtFin32Caption", QStringLiteral("= Amount Financed")));
            add(Label(extras, "lbl_amt_fin_32", QString()));
            add(Label(extras, "lblAmtLimit32Caption", QStringLiteral("6% of Loan Amount Limit")));
            add(Label(extras, "lbl_amt_limit_32", QString()));
            add(Label(extras, "lblFeeTestCaption", QStringLiteral("Fees")));
            add(Label(extras, "F_over", QString()));
            add(Label(extras, "lbl_sec32", QString()));
            add(Label(extras, "lbl_Not32", QString()));
        } else if (pageName == QStringLiteral("tsCustomFields")) {
            add(Button(extras, "btnCustomEdit", QStringLiteral("Edit Titles"),
                       QStringLiteral("Edit custom field titles (for all loans)")));
            // Each custom value is titled by the company row, with a hidden title editor.
            for (int i = 1; i <= 40; ++i) {
                const std::string field = (i < 10 ? "CUSTOM0" : "CUSTOM") + std::to_string(i) + "D";
                QWidget* value = control(((i < 10 ? "EditCUSTOM0" : "EditCUSTOM") + std::to_string(i)).c_str());
                if (!value)
                    continue;
                auto* grid = qobject_cast<QGridLayout*>(value->parentWidget()->layout());
                auto* title = new ui::DbLabel(QStringLiteral("lbl") + Q(field), value->parentWidget());
                title->setDataSource(srcCompany);
                title->setDataField(field);
                auto* editor = new ui::DbEdit(QStringLiteral("edt") + Q(field), value->parentWidget());
                editor->setDataSource(srcCompany);
                editor->setDataField(field);
                editor->hide();
                if (grid) {
                    int index = grid->indexOf(value);
                    int row = 0, column = 0, rs = 0, cs = 0;
                    grid->getItemPosition(index, &row, &column, &rs, &cs);
                    auto* stack = new QWidget(value->parentWidget());
                    auto* v = new QVBoxLayout(stack);
                    v->setContentsMargins(0, 0, 0, 0);
                    v->addWidget(title);
                    v->addWidget(editor);
                    grid->addWidget(stack, row, column - 1 < 0 ? 0 : column - 1);
                }
                captions_[value] = title;
                controls_[ui::fromQ(title->objectName())] = title;
                controls_[ui::fromQ(editor->objectName())] = editor;
            }
        }
        contentLayout->addWidget(extras);
        contentLayout->addStretch(1);

        for (std::size_t i = 1; i < tabChain.size(); ++i)
            QWidget::setTabOrder(tabChain[i - 1], tabChain[i]);
    }
    // The page "Cross Collateral Enc." of the old layout is never shown: its encumbrances are
    // edited in their own dialog.
}

QWidget* TfrmInpuBorr::control(const char* name) const
{
    auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

QWidget* TfrmInpuBorr::page(const char* name) const
{
    return pcBorrowerInfo->page(QString::fromLatin1(name));
}

QLabel* TfrmInpuBorr::captionOf(const QWidget* c) const
{
    auto it = captions_.find(c);
    return it == captions_.end() ? nullptr : it->second;
}

void TfrmInpuBorr::showField(const char* name, bool visible)
{
    QWidget* w = control(name);
    if (!w)
        return;
    w->setVisible(visible);
    if (QLabel* l = captionOf(w))
        l->setVisible(visible);
}

void TfrmInpuBorr::setPageVisible(const char* name, bool visible)
{
    if (QWidget* p = page(name))
        pcBorrowerInfo->setPageVisible(p, visible);
}

void TfrmInpuBorr::applyKestravinLayout()
{
    if (auto* b = qobject_cast<QPushButton*>(control("PPPButton")))
        b->setText(QStringLiteral("Kestravin Other"));
    for (const char* name : {"EditMR_MRS", "EditF_NAME", "EditM_NAME", "EditSMR_MRS", "EditSF_NAME", "EditSM_NAME",
                             "EditSL_NAME", "EditFICO", "EditFICO_DATE", "EditCO_SS_NUM", "ckbxSUBORD", "ckbxCORP",
                             "ckbxPO_DEL", "ckbxBANKRUPT", "lblFirstRatio", "lblSecondRatio"})
        showField(name, false);
    for (const char* group : {"grpEmployment_tsBorrowerPage1", "grpIncome_tsBorrowerPage1", "grpExpenses_tsBorrowerPage1",
                              "GrpBoxAddlInfo"})
        if (QWidget* g = control(group))
            g->hide();
    if (QWidget* lastName = control("EditL_NAME"))
        lastName->setMinimumWidth(400);
    auto retitle = [this](const char* name, const char* text) {
        if (QWidget* w = control(name))
            if (QLabel* l = captionOf(w))
                l->setText(QString::fromLatin1(text));
    };
    retitle("EditPRES_STRET", "Company Address");
    retitle("EditPROP_STRET", "Officer # 1 Address");
    retitle("EditSS_NUM", "TIN");
    retitle("EditCOBORR2", "Officer # 1");
    retitle("EditCOBORR3", "Officer # 2");
    retitle("EditCOBORR4", "Officer # 3");
    retitle("EditCOBORR5", "Officer # 4");
    retitle("EditPROP2A", "Description # 1");
    retitle("EditPROP2D", "Description # 2");
    retitle("EditPROP3A", "Description # 3");
    retitle("EditPROP3D", "Description # 4");
    for (const char* name : {"EditPROP2A", "EditPROP2D", "EditPROP3A", "EditPROP3D"})
        if (QWidget* w = control(name))
            w->setMinimumWidth(350);
    if (auto* g = qobject_cast<QGroupBox*>(control("grpAdditionalBorrowers_tsBorrowerPage1")))
        g->setTitle(QStringLiteral("Officers / Signatories"));
    for (const char* group : {"grpIncome_tsBorrowerPage1", "grpEmployment_tsBorrowerPage1"})
        if (auto* g = qobject_cast<QGroupBox*>(control(group)))
            g->setTitle(QString());
    // The name headings of the names block go with the names.
    if (auto* g = qobject_cast<QGroupBox*>(control("grpBorrower_tsBorrowerPage1")))
        g->setTitle(QString());
}

void TfrmInpuBorr::wireHandlers()
{
    auto onExit = [this](const char* name, auto handler) {
        QWidget* w = control(name);
        if (auto* e = qobject_cast<ui::DbEdit*>(w))
            connect(e, &ui::DbEdit::exited, this, handler);
        else if (auto* d = qobject_cast<ui::DatePicker*>(w))
            connect(d, &ui::DatePicker::exited, this, handler);
        else if (auto* c = qobject_cast<ui::DbCheckBox*>(w))
            connect(c, &ui::DbCheckBox::exited, this, handler);
        else if (auto* b = qobject_cast<ui::DbComboBox*>(w))
            connect(b, &ui::DbComboBox::exited, this, handler);
        else if (auto* l = qobject_cast<ui::LookupCombo*>(w))
            connect(l, &ui::LookupCombo::exited, this, handler);
    };
    auto onEnter = [this](const char* name, auto handler) {
        QWidget* w = control(name);
        if (auto* e = qobject_cast<ui::DbEdit*>(w))
            connect(e, &ui::DbEdit::entered, this, handler);
        else if (auto* d = qobject_cast<ui::DatePicker*>(w))
            connect(d, &ui::DatePicker::entered, this, handler);
    };
    auto onClick = [this](const char* name, auto handler) {
        if (auto* b = qobject_cast<QAbstractButton*>(control(name)))
            connect(b, &QAbstractButton::clicked, this, handler);
    };

    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
    CloseBtn->installEventFilter(this);
    SelectBtn->installEventFilter(this);
    connect(DBNavigator1, &ui::DbNavigator::clicked, this, [this](ui::NavButton b) { DBNavigator1Click(b); });
    // Ctrl+S saves as the Save button does.
    auto* save = new QShortcut(QKeySequence::Save, this, this, [this] { DBNavigator1->click(ui::NavButton::Post); });
    save->setContext(Qt::WidgetWithChildrenShortcut);
    // Save belongs to the loan row but stores the account's other rows too: it is offered while
    // any of them is being edited, and with the loan row at rest it stores the others alone.
    auto editing = [](const ui::DataSource* src) {
        const xbase::Table* t = src ? src->table() : nullptr;
        return t && t->editing();
    };
    auto offerSave = [this, editing] {
        if (QToolButton* save = DBNavigator1->button(ui::NavButton::Post))
            if (!editing(srcLoans))
                save->setEnabled(!Data->ReadOnlyUser &&
                                 (editing(srcBorrowers) || editing(srcProperties) || editing(srcCommerce)));
    };
    for (ui::DataSource* src : {srcLoans, srcBorrowers, srcProperties, srcCommerce})
        if (src)
            connect(src, &ui::DataSource::stateChanged, this, offerSave);
    DBNavigator1->beforeAction = [this, editing](ui::NavButton b) {
        if (b != ui::NavButton::Post || editing(srcLoans))
            return true;
        DBNavigator1Click(b);
        DBNavigator1->button(ui::NavButton::Post)->setEnabled(false);
        return false;
    };
    connect(pcBorrowerInfo, &QTabWidget::currentChanged, this, [this] {
        QWidget* from = lastPage_;
        lastPage_ = pcBorrowerInfo->currentWidget();
        if (from && from != lastPage_)
            pcBorrowerInfoChanging(from);
        pcBorrowerInfoChange();
    });
    lastPage_ = pcBorrowerInfo->currentWidget();

    // Loan payment.
    for (const char* name : {"L_LoanAmt", "L_Rate", "L_Term", "L_Type_Loan", "L_Payment", "L_Ballon_Mos", "L_Late_Prc",
                             "L_Balloon_Day", "edtBorrCollFee", "edtRem_bal", "edtPER_PERIOD", "edtADJ_MARGIN"})
        onExit(name, [this] { AutoCalcFields(); });
    // A loan has no negative amount, rate or term to compute from.
    for (const char* name : {"L_LoanAmt", "L_Rate", "L_Term"})
        if (auto* e = qobject_cast<ui::DbEdit*>(control(name)))
            e->setNonNegative(true);
    onExit("ckbxCA_DRE", [this] { ckbxCA_DREExit(); });
    onExit("ckbxCONS_LOAN", [this] { ckbxCA_DREExit(); });
    onEnter("L_Balloon_Day", [this] { L_Balloon_DayEnter(); });
    // Closing costs.
    onClick("ComputeBtn", [this] { ComputeBtnClick(); });
    // Odd days, points, reserves, ratios, loan-to-value, yield.
    onExit("L_Date_pmt_1", [this] { L_Date_pmt_1Exit(); });
    onClick("Oddd_daysBtn", [this] { Oddd_daysBtnClick(); });
    onExit("EditODD_DAY_N", [this] { EditODD_DAY_NExit(); });
    onExit("EditPOINTS", [this] { EditPOINTSExit(); });
    onExit("EditHAZ_R_MO", [this] { EditHAZ_R_AMTExit(); });
    onExit("EditHAZ_R_AMT", [this] { EditHAZ_R_AMTExit(); });
    onExit("EditMOR_R_MO", [this] { EditMOR_R_AMTExit(); });
    onExit("EditMOR_R_AMT", [this] { EditMOR_R_AMTExit(); });
    onExit("EditPRO_R_MO", [this] { EditPRO_R_AMTExit(); });
    onExit("EditPRO_R_AMT", [this] { EditPRO_R_AMTExit(); });
    onExit("EditAPP_VALUE", [this] { ComputeLTVs(); });
    onExit("EditBKR_VALUE", [this] { ComputeLTVs(); });
    for (const char* name : {"EditDRE_IMP_MO", "edtDRE_IMP_NT", "EditDRE_IMP_LA", "editDRE_IMP_OD"})
        onExit(name, [this] { ComputePmtWithImpound(); });
    onClick("BitBtnDo_Yld", [this] { BitBtnDo_YldClick(); });
    // Distribution.
    connect(LoanDistGrid, &ui::DbGrid::dblClick, this, [this] { LoanDistGridDblClick(); });
    LoanDistNav->beforeAction = [this](ui::NavButton b) { return LoanDistNavBeforeAction(b); };
    connect(LoanDistNav, &ui::DbNavigator::clicked, this, [this](ui::NavButton b) { LoanDistNavClick(b); });
    connect(dtToday, &ui::DatePicker::changed, this, [this] { dtTodayChange(); });
    tblTempShare.addListener([this](xbase::Table&, xbase::TableEvent e, int) {
        if (e == xbase::TableEvent::BeforePost)
            tblTempShareBeforePost();
    });
    onClick("btnBeneCount", [this] { btnBeneCountClick(); });
    // Encumbrances and cross-collateral.
    EncumbranceNav->beforeAction = [this](ui::NavButton b) { return EncumbranceNavBeforeAction(b); };
    onExit("ckbxCC", [this] { ckbxCCExit(); });
    navCrossP->beforeAction = [this](ui::NavButton b) { return navCrossPBeforeAction(b); };
    connect(navCrossP, &ui::DbNavigator::clicked, this, [this](ui::NavButton b) { navCrossPClick(b); });
    onClick("BitBtn1", [this] { BitBtn1Click(); });
    onClick("btnUpdatePpty", [this] { btnUpdatePptyClick(); });
    // 851D.
    onClick("btn851D", [this] { btn851DClick(); });
    onClick("btnLoadDREDflt", [this] { btnLoadDREDfltClick(); });
    onClick("btnEditDREDflt", [this] { btnEditDREDfltClick(); });
    onClick("btnEdit_TBill", [this] { btnEdit_TBillClick(); });
    // Fundings.
    onClick("IncrementalBtn", [this] { IncrementalBtnClick(); });
    onExit("L_Incr_Loan", [this] { L_Incr_LoanExit(); });
    // Referrals, notes, links.
    for (const char* name : {"btnInsAgent", "btnEscrowAgent", "btnTitleAgent", "btnDmdPayoff", "btnLoanSource"}) {
        auto* b = qobject_cast<QPushButton*>(control(name));
        if (b)
            connect(b, &QPushButton::clicked, this, [this, b] { btnLoanSourceClick(b); });
    }
    onExit("L_ExNote", [this] { L_ExNoteExit(); });
    for (const char* name : {"btnBorrNotes", "btnWebNotes"}) {
        auto* b = qobject_cast<QPushButton*>(control(name));
        if (b)
            connect(b, &QPushButton::clicked, this, [this, b] { btnBorrNotesClick(b); });
    }
    onClick("EditLegalBtn", [this] { EditLegalBtnClick(); });
    if (QWidget* memo = control("NotesMemo"))
        memo->installEventFilter(this);
    onClick("ViewBtn", [this] { ViewBtnClick(); });
    onClick("FolderButton", [this] { FolderButtonClick(); });
    onClick("btnPresentAddressGMapx", [this] { btnPresentAddressGMapxClick(); });
    onClick("btnPresentCityGMap", [this] { btnPresentCityGMapClick(); });
    onClick("btnOpenInZillow", [this] { btnOpenInZillowClick(); });
    // Field rules and buttons.
    onExit("EditPROP_STRET", [this] { b_prop_stretExit(); });
    for (const char* name :
         {"EditB_PMT_1", "EditB_PMT_2", "EditB_PMT_3", "EditB_PMT_4", "EditB_PMT_5", "EditCR_PMT_1", "EditCR_PMT_2",
          "EditCR_PMT_3", "EditCR_PMT_4", "EditCR_PMT_5", "EditPAYMENT", "EditRENT", "EditCHARGE_PMT", "EditMORT_PMT",
          "EditCHILD_PMT", "EditLIFE_I_PMT", "EditVEHIC_PMT", "EditOTHER_PMT"})
        onExit(name, [this] { CalcTotIncExp(); });
    onEnter("EditTOT_INC", [this] { CalcTotIncExp(); });
    onEnter("EditTOT_EXP", [this] { CalcTotIncExp(); });
    for (const char* name : {"ckbxSUBORD", "ckbxCORP", "ckbxPO_DEL", "ckbxBANKRUPT"})
        onClick(name, [this] { lShowGrpBoxAddl(); });
    for (const char* name : {"CheckBoxINC_Y_N", "ckbxMO_IMP_TXB", "ckbxCH_IMP_TX", "ckbxCH_IMP_FL", "ckbxCH_IMP_HZ",
                             "ckbxCH_IMP_MI", "ckbxCH_IMP_OT"})
        onClick(name, [this] { CheckBoxINC_Y_NClick(); });
    if (auto* l = qobject_cast<ui::LookupCombo*>(control("L_Type_Loan")))
        connect(l, &ui::LookupCombo::changed, this, [this] { L_Type_LoanCloseUp(); });
    if (auto* l = qobject_cast<ui::LookupCombo*>(control("L_PipeStat"))) {
        connect(l, &ui::LookupCombo::changed, this, [this] { CheckIncremental(); });
        l->installEventFilter(this);
    }
    if (auto* b = qobject_cast<QAbstractButton*>(control("ckbxInactive"))) {
        connect(b, &QAbstractButton::clicked, this, [this] { ckbxInactiveMouseUp(); });
        b->installEventFilter(this);
    }
    for (const char* name : {"L_Date_fund", "EditRECIND_DT", "EditGFE_GOODTH", "EditGFE_ESTSTL"})
        onExit(name, [this] { L_Date_fundExit(); });
    if (auto* l = qobject_cast<ui::LookupCombo*>(control("L_Adjustable"))) {
        connect(l, &ui::LookupCombo::changed, this, [this] { L_AdjustableChanged(); });
        l->installEventFilter(this);
    }
    connect(ckbxCommercial, &QCheckBox::clicked, this, [this] { ckbxCommercialClick(); });
    onExit("EdtCommOthLoan", [this] { EdtCommOthLoanExit(); });
    if (auto* b = qobject_cast<QAbstractButton*>(control("ckbxStepRate"))) {
        connect(b, &QAbstractButton::clicked, this, [this] { ckbxStepRateMouseUp(); });
        b->installEventFilter(this);
    }
    connect(StepRateButton, &QPushButton::clicked, this, [this] { StepRateButtonClick(); });
    onClick("PPPButton", [this] { PPPButtonClick(); });
    onClick("btnDefRate", [this] { btnDefRateClick(); });
    onClick("btnClosingCostCustomEdit", [this] { btnClosingCostCustomEditClick(); });
    onClick("btnCustomEdit", [this] { btnCustomEditClick(); });
    onClick("EnvelopeBtn", [this] { EnvelopeBtnClick(); });
    // Leaving a closing-cost group recomputes the closing costs; the window sees every focus move.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        lastFocus_ = now;
        if (!old || !isAncestorOf(old))
            return;
        auto groupOf = [this](QWidget* w) -> QWidget* {
            for (QWidget* p = w; p && p != this; p = p->parentWidget())
                if (qobject_cast<QGroupBox*>(p) && pageOf_.count(w) && pageOf_[w] == page("tsClosingCost"))
                    return p;
            return nullptr;
        };
        QWidget* left = groupOf(old);
        if (left && left != (now ? groupOf(now) : nullptr))
            CalcTotalClosing();
        if (!now || !pcBorrowerInfo->isAncestorOf(now))
            if (pcBorrowerInfo->isAncestorOf(old))
                pcBorrowerInfoExit();
    });
}

// ---------------------------------------------------------------- activation

void TfrmInpuBorr::showEvent(QShowEvent* e)
{
    ui::MdiChild::showEvent(e);
    hookMdiArea();
}

void TfrmInpuBorr::hookMdiArea()
{
    if (hooked_)
        return;
    QMdiSubWindow* sub = subWindow();
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    hooked_ = true;
    area_ = area;
    // At the top left of the main window's client area, 800 wide and 80 less high than it.
    sub->setGeometry(0, 0, 800, std::max(200, area->viewport()->height() - 80));
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) { onSubWindowActivated(w); });
    if (area->activeSubWindow() == sub)
        onSubWindowActivated(sub);
}

void TfrmInpuBorr::onSubWindowActivated(QMdiSubWindow* w)
{
    // No window at all is the program handing the focus to a dialog or another program for a
    // while: the window stays the active child and keeps what it shows.
    if (!w || closing_ || released_)
        return;
    if (w == subWindow()) {
        if (!active_) {
            active_ = true;
            FormActivate();
        }
    } else if (active_) {
        active_ = false;
        FormDeactivate();
    }
}

void TfrmInpuBorr::postPending(xbase::Table& t)
{
    if (!t.editing())
        return;
    if (t.modified())
        t.post();
    else
        t.cancel();
}

void TfrmInpuBorr::FormActivate()
{
    if (!Data->BorrowerEditorOpen || released_)
        return;
    TData& d = *Data;
    const core::OptionStrings& opt = d.Options;
    const bool edit = mayEdit();
    const std::string account = d.CurAccount;
    const std::string key = records::AccountKey(account);
    // 1.
    ClosedByButton = false;
    DistributionChanged = false;
    if (opt.OptCanadianFeatures() == 'Y') {
        showField("btnOpenInZillow", false);
        showField("lblOpenInZillow", false);
    }
    // 10. Tax ids for level 4 and up, before anything that could stop the activation.
    showField("EditSS_NUM", d.UserLevel >= 4);
    showField("EditCO_SS_NUM", d.UserLevel >= 4);
    // A repair that cannot be stored (a row another workstation holds) is skipped; the other
    // steps still run, and the user is told once.
    std::string repairFailure;
    struct Skipped {};
    std::set<const xbase::Table*> held;  // rows that could not be put into edit mode
    auto tryRepair = [&repairFailure](auto&& step) {
        try {
            step();
        } catch (const Skipped&) {
        } catch (const records::SilentAbort&) {
            throw;
        } catch (const std::exception& e) {
            if (repairFailure.empty())
                repairFailure = e.what();
        }
    };
    // Each further repair of a row found held elsewhere is skipped without waiting again.
    auto editRow = [&held](xbase::Table& t) {
        if (held.count(&t))
            throw Skipped{};
        try {
            t.editRow();
        } catch (...) {
            held.insert(&t);
            throw;
        }
    };
    // A new row that could not be stored is given up.
    auto dropUnstored = [](xbase::Table& t) {
        if (t.isOpen() && t.state() == xbase::State::Insert)
            t.cancel();
    };
    try {
        // 2. The account's rows; a missing loan or property row is made again.
        xbase::Table& borrowers = d.tblBorrowers;
        if (borrowers.indexTag() != "ACCOUNT")
            borrowers.setIndexTag("ACCOUNT");
        if (!borrowers.findKey(key)) {
            // Another workstation may have removed the account: the window shows none of
            // another account's rows and repairs nothing under its number.
            for (ui::DataSource* s : {srcBorrowers, srcLoans, srcProperties, srcCommerce})
                s->setTable(nullptr);
            ui::prompt().warning("Account " + account + " was not found.");
            return;
        }
        follow(srcBorrowers, borrowers, true);
        xbase::Table& loans = d.tblLoans;
        bool haveLoan = loans.findKey(key);
        if (!haveLoan && edit) {
            tryRepair([&] {
                try {
                    loans.append();
                    loans.setString("ACCOUNT", account);
                    loans.post();
                } catch (...) {
                    dropUnstored(loans);
                    throw;
                }
                ui::prompt().information("Missing Loan file corrected. Please verify data.");
            });
            haveLoan = loans.findKey(key);
        }
        // A row that is missing (for a user who may not repair it) shows as empty fields, not as
        // the row the table happens to stand on.
        follow(srcLoans, loans, haveLoan);
        xbase::Table& properties = d.tblProperties;
        bool haveProperty = properties.findKey(key);
        if (!haveProperty && edit) {
            tryRepair([&] {
                try {
                    properties.append();
                    properties.setString("ACCOUNT", account);
                    properties.post();
                } catch (...) {
                    dropUnstored(properties);
                    throw;
                }
                ui::prompt().information("Missing property record corrected. Please verify data.");
            });
            haveProperty = properties.findKey(key);
        }
        follow(srcProperties, properties, haveProperty);
        // 3.
        d.tblEncum.setRange(key, key);
        // 4. The commercial page.
        tryRepair([&] {
            try {
                commercialPageRule();
            } catch (...) {
                dropUnstored(d.tblCommerce);
                throw;
            }
        });
        if (haveLoan && edit) tryRepair([&] {
            // 5. The prepayment penalty terms.
            records::PenaltyTerms terms;
            terms.PPP_USED = loans.asBoolean("PPP_USED");
            terms.PPP_EXP = loans.asDate("PPP_EXP");
            terms.PPP_MO = static_cast<int>(loans.asInteger("PPP_MO"));
            terms.PPP_BAL = loans.asFloat("PPP_BAL");
            terms.BALLON_DAY = loans.asDate("BALLON_DAY");
            const records::PenaltyRepair repair = records::RepairPrepaymentPenalty(terms);
            if (repair.any()) {
                editRow(loans);
                if (repair.PPP_EXP)
                    loans.setDate("PPP_EXP", *repair.PPP_EXP);
                if (repair.PPP_MO)
                    loans.setInteger("PPP_MO", *repair.PPP_MO);
                if (repair.PPP_BAL)
                    loans.setFloat("PPP_BAL", *repair.PPP_BAL);
                if (repair.PPP_UNPBAL)
                    loans.setBoolean("PPP_UNPBAL", *repair.PPP_UNPBAL);
            }
        });
        // 6. Cross-collateral properties of the account and the liens of the current one.
        d.tblCrossP.setRange(key, key);
        const std::string crossKey = key + (d.tblCrossP.onRowBeforeEnd() ? d.tblCrossP.asString("PROPERTYNO") : std::string());
        d.tblCrossE.setRange(crossKey, crossKey);
        ckbxCCExit();
        // 7. The note pages.
        const bool exNote = haveLoan && loans.asBoolean("EXNOTE");
        const std::string noteType = haveLoan ? loans.asString("EXNOT_TYPE") : std::string();
        setPageVisible("tsHypotication", exNote && noteType == "H");
        setPageVisible("tsExistingNotes", exNote && noteType == "E");
        // 8.
        setPageVisible("tsCustomFields", opt.OptBorrowerCustomFields() == 'Y');
        // 9. The borrower collection fee.
        const bool collectionFee = opt.OptBorrowerCollectionFee() == 'B';
        showField("edtBorrCollFee", collectionFee);
        if (!collectionFee && haveLoan && edit && loans.asCurrency("BORR_FEE") != base::Currency()) tryRepair([&] {
            editRow(loans);
            loans.setInteger("BORR_FEE", 0);
        });
        // 11. Defaults of the loan.
        if (haveLoan && edit) tryRepair([&] {
            if (base::trim(loans.asString("PPP_3")).empty()) {
                editRow(loans);
                loans.setString("PPP_3", d.AprFeeFlags());
            }
            if (base::trim(loans.asString("PER_PERIOD")).empty()) {
                editRow(loans);
                loans.setString("PER_PERIOD", "Monthly");
            }
        });
        // 12. A logical field that holds nothing reads as unchecked and is stored so.
        if (edit) {
            for (const PageField& f : records::LoanWindowFields()) {
                if (f.control != FieldControl::CheckBox)
                    continue;
                xbase::Table& t = TableOf(f.table);
                if (!t.onRowBeforeEnd() || t.readOnly() || !t.isBlank(f.field))
                    continue;
                if ((&t == &loans && !haveLoan) || (&t == &properties && !haveProperty))
                    continue;
                tryRepair([&] {
                    editRow(t);
                    t.setBoolean(f.field, false);
                });
            }
        }
        loadFeeBoxes();
        // 13. The distribution and the ratios.
        DistLoanAmount = haveLoan ? loans.asCurrency("LOANAMT") : base::Currency();
        if (auto* l = qobject_cast<QLabel*>(control("lblPctAssign")))
            l->setText(QStringLiteral("0.00"));
        if (auto* l = qobject_cast<QLabel*>(control("lblUnAssignBal")))
            l->setText(QStringLiteral("0.00"));
        ui::guarded([this] {
            CreateTempShare();
            loadTempShare();
            DoTheCalc();
        });
        PCalcRatios();
        // 14. The property's document folder.
        if (edit && haveProperty && base::trim(properties.asString("IMAGE_NAME")).empty() && frmMain &&
            !frmMain->ImageFolder.empty()) tryRepair([&] {
            editRow(properties);
            properties.setString("IMAGE_NAME", frmMain->ImageFolder);
        });
        // The repairs are stored at once, so that other windows and workstations see them.
        for (xbase::Table* t : {&loans, &borrowers, &properties})
            tryRepair([&] { postPending(*t); });
        // 15.
        ComputeLTVs();
        ComputePmtWithImpound();
        L_AdjustableChanged();
        if (auto* box = qobject_cast<QCheckBox*>(control("ckbxStepRate")))
            StepRateButton->setEnabled(box->isChecked());
        // The boxes and groups that follow the row's marks.
        ckbxCommercial->setChecked(haveLoan && base::trim(loans.asString("COMM_OTHLN")) == "C");
        lShowGrpBoxAddl();
        CheckBoxINC_Y_NClick();
        if (QWidget* g = control("grpBxOutSvcAgt"))
            g->setVisible(haveLoan && base::trim(loans.asString("PIPESTAT")) == "F");
        // 16.
        pcBorrowerInfo->setActivePage(page("tsBorrowerPage1"));
        if (auto* l = qobject_cast<QLabel*>(control("lblLOANAMT")))
            l->setText(haveLoan && loans.asString("TYPE_LOAN") == "O" ? QStringLiteral("Asset Price")
                                                                       : QStringLiteral("Loan Amount"));
        // The payment's caption names the loan's own frequency.
        if (auto* l = qobject_cast<QLabel*>(control("lblPayment")))
            l->setText(haveLoan && base::trim(loans.asString("PER_PERIOD")) != "Monthly" ? QStringLiteral("Payment")
                                                                                   : QStringLiteral("Monthly Pmt"));
        if (!core::IsInstallation(d.CompanyAccount, "KESTRAVIN"))
            if (QWidget* w = control("EditMR_MRS"))
                w->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    if (!repairFailure.empty())
        ui::prompt().warning(repairFailure);
}

void TfrmInpuBorr::commercialPageRule()
{
    TData& d = *Data;
    const core::OptionStrings& opt = d.Options;
    xbase::Table& loans = d.tblLoans;
    const bool commercial = shows(srcLoans) && loans.asString("COMM_OTHLN") == "C";
    if (!commercial && opt.OptBorrowerCustomFields() != 'Y') {
        setPageVisible("tsCommerce", false);
        follow(srcCommerce, d.tblCommerce, d.tblCommerce.findKey(records::AccountKey(d.CurAccount)));
        return;
    }
    setPageVisible("tsCommerce", commercial);
    xbase::Table& commerce = d.tblCommerce;
    const std::string key = records::AccountKey(d.CurAccount);
    // The commercial row is made for every user; a table that is open read-only cannot take it.
    bool found = commerce.findKey(key);
    if (!found && !commerce.readOnly()) {
        commerce.append();
        commerce.setString("ACCOUNT", d.CurAccount);
        commerce.post();
        found = commerce.findKey(key);
        if (d.DebugMode())
            ui::prompt().information("DEBUG - Missing commercial record corrected.");
    }
    follow(srcCommerce, commerce, found);
}

void TfrmInpuBorr::loadFeeBoxes()
{
    const xbase::Table& loans = Data->tblLoans;
    const bool haveLoan = shows(srcLoans);
    const std::string toBroker = haveLoan ? loans.asString("PPP_1") : std::string();
    const std::string inApr = haveLoan ? loans.asString("PPP_3") : std::string();
    for (QCheckBox* b : findChildren<QCheckBox*>()) {
        const std::string name = ui::fromQ(b->objectName());
        if (const int n = records::FeeBoxPosition(name, "ckbx_Def_PPP"))
            b->setChecked(records::FeeFlag(inApr, n));
        else if (const int m = records::FeeBoxPosition(name, "ckbx_PPP"))
            b->setChecked(records::FeeFlag(toBroker, m));
    }
}

void TfrmInpuBorr::FormDeactivate()
{
    if (ClosedByButton)
        return;
    try {
        PostLoanDist();
    } catch (const records::SilentAbort&) {
        // The user stays with the distribution as it is: only the write-back is skipped.
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// ---------------------------------------------------------------- pages

void TfrmInpuBorr::pcBorrowerInfoChanging(QWidget* from)
{
    if (from == page("tsEncumbrance"))
        ui::guarded([this] { pCheckEncumbrance(); });
}

void TfrmInpuBorr::pcBorrowerInfoChange()
{
    if (released_)
        return;
    TData& d = *Data;
    xbase::Table& loans = d.tblLoans;
    std::string typeMeaning;
    ui::guarded([&] {
        if (mayEdit()) {
            b_prop_stretExit();
            CheckIncremental();
            CalcAll();
            postPending(d.tblBorrowers);
            postPending(loans);
            DistLoanAmount = shows(srcLoans) ? loans.asCurrency("LOANAMT") : base::Currency();
        }
        if (shows(srcLoans) && d.tblLupAmort.isOpen()) {
            const xbase::Bookmark here = d.tblLupAmort.bookmark();
            if (d.tblLupAmort.findKey(base::cp1252::upper(loans.asString("TYPE_LOAN"))))
                typeMeaning = d.tblLupAmort.asString("MEANING");
            if (here.valid())
                d.tblLupAmort.gotoBookmark(here);
        }
    });
    auto setLabel = [this](const char* name, const std::string& text) {
        if (auto* l = qobject_cast<QLabel*>(control(name)))
            l->setText(Q(text));
    };
    const char* pattern = "###,###,##0.00";
    const bool haveLoan = shows(srcLoans);
    setLabel("lblMonthlyPmt", base::formatCurrency(pattern, haveLoan ? loans.asCurrency("PAYMENT") : base::Currency()));
    setLabel("lblTotSvcFee", base::formatCurrency(pattern, haveLoan ? loans.asCurrency("SRVC_DOL") : base::Currency()));
    setLabel("lblLoanAmount", base::formatCurrency(pattern, DistLoanAmount));
    setLabel("lblLoanType", typeMeaning);
    dtToday->setDate(base::Date::today());
    QWidget* now = pcBorrowerInfo->currentWidget();
    if (now == page("tsDistribution"))
        ui::guarded([this] { DoTheCalc(); });
    else if (now == page("tsClosingCost"))
        ui::guarded([this] { UpdateClosingCostTabCustomLabels(); });
}

void TfrmInpuBorr::pcBorrowerInfoExit()
{
    ui::guarded([this] { SaveLoanPPP(); });
}

void TfrmInpuBorr::DBNavigator1Click(ui::NavButton button)
{
    if (button != ui::NavButton::Post)
        return;
    // "Save changes": the account's other rows are stored with the loan row.
    ui::guarded([this] {
        for (xbase::Table* t : {&Data->tblBorrowers, &Data->tblProperties, &Data->tblCommerce})
            postPending(*t);
        CalcAll();
    });
}

// ---------------------------------------------------------------- leaving

void TfrmInpuBorr::pCheckLoanEntries()
{
    TData& d = *Data;
    xbase::Table& loans = d.tblLoans;
    if (!shows(srcLoans))
        return;
    records::LoanEntryFacts f;
    f.PIPESTAT = base::trim(loans.asString("PIPESTAT"));
    f.INACTIVE = shows(srcBorrowers) && d.tblBorrowers.asBoolean("INACTIVE");
    f.DATE_PMT_1 = loans.asDate("DATE_PMT_1");
    f.NEXT_PMT = loans.asDate("NEXT_PMT");
    f.DATE_FUND = loans.asDate("DATE_FUND");
    f.INT_PAID_2 = loans.asDate("INT_PAID_2");
    f.INCR_LOAN = loans.asBoolean("INCR_LOAN");
    f.DRE_IMP_MO = loans.asCurrency("DRE_IMP_MO");
    f.REM_BAL = loans.asCurrency("REM_BAL");
    f.RATE = loans.asFloat("RATE");
    f.companyAccount = base::trim(d.CompanyAccount);
    f.zeroRateLoans = d.Options.OptZeroRateLoans() == 'Y';
    f.mayEdit = mayEdit();
    const records::LoanEntryChecks checks = records::CheckLoanEntries(f);
    if (checks.NEXT_PMT || checks.INT_PAID_2) {
        loans.editRow();
        if (checks.NEXT_PMT)
            loans.setDate("NEXT_PMT", *checks.NEXT_PMT);
        if (checks.INT_PAID_2)
            loans.setDate("INT_PAID_2", *checks.INT_PAID_2);
    }
    for (const std::string& m : checks.messages)
        ui::prompt().warning(m);
}

void TfrmInpuBorr::SelectBtnClick()
{
    TData& d = *Data;
    try {
        pCheckLoanEntries();
        if (!PostLoanDist())
            return;
        for (xbase::Table* t : {&d.tblBorrowers, &d.tblCommerce, &d.tblCrossE, &d.tblCrossP, &d.tblEncum, &d.tblLoans,
                                &d.tblProperties})
            postPending(*t);
    } catch (const records::SilentAbort&) {
        return;
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    const std::string kept = d.CurAccount;
    d.CurAccount.clear();
    bool chosen = false;
    if (frmMain)
        chosen = frmMain->SelectBorrower(true);
    if (!chosen || d.CurAccount.empty())
        d.CurAccount = kept;
    FormActivate();
    if (!core::IsInstallation(d.CompanyAccount, "KESTRAVIN"))
        if (QWidget* w = control("EditMR_MRS"))
            w->setFocus(Qt::OtherFocusReason);
}

void TfrmInpuBorr::CloseBtnClick()
{
    ClosedByButton = true;
    if (mayEdit())
        ui::guarded([this] { pCheckLoanEntries(); });
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

bool TfrmInpuBorr::canClose()
{
    if (released_)
        return true;
    return FormClose();
}

bool TfrmInpuBorr::FormClose()
{
    if (released_)
        return true;
    TData& d = *Data;
    // 1.
    pcBorrowerInfo->setActivePage(page("tsBorrowerPage1"));
    // 2.
    try {
        PostLoanDist();
    } catch (const records::SilentAbort&) {
        return false;
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    closing_ = true;
    // 3.
    if (d.tblEncum.editing())
        ui::guarded([this] { pCheckEncumbrance(); });
    // 4.
    ui::guarded([&] {
        for (xbase::Table* t : {&d.tblShare, &d.tblEncum, &d.tblCrossP, &d.tblCrossE})
            if (t->isOpen())
                t->cancelRange();
    });
    ui::guarded([this] { SaveLoanPPP(); });
    // 5. Each table's pending edit is posted or cancelled as it is given back.
    releaseTables();
    d.BorrowerEditorOpen = false;
    return true;
}

bool TfrmInpuBorr::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(ke->key(), ke->modifiers()))
            return true;
        // Enter moves to the next field, as Tab does (a memo keeps its line breaks).
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && !(ke->modifiers() & Qt::ControlModifier) &&
            (qobject_cast<ui::DbEdit*>(watched) || qobject_cast<ui::DatePicker*>(watched) ||
             qobject_cast<ui::DbComboBox*>(watched) || qobject_cast<ui::LookupCombo*>(watched) ||
             qobject_cast<ui::DbCheckBox*>(watched))) {
            focusNextChild();
            return true;
        }
        if (qobject_cast<ui::DatePicker*>(watched) && StuffDate(static_cast<QWidget*>(watched), ke->key()))
            return true;
    } else if (event->type() == QEvent::KeyRelease) {
        if (watched == control("L_PipeStat"))
            L_PipeStatKeyUp();
        else if (watched == control("L_Adjustable"))
            L_AdjustableKeyUp();
        else if (watched == control("ckbxInactive") && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
            ckbxInactiveKeyUp();
        else if (watched == control("ckbxStepRate") && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
            ckbxStepRateKeyUp();
    } else if (event->type() == QEvent::FocusIn) {
        // The user moving to Close or Select (not the focus handed on by a page change).
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool byUser = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                            reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        // The user comes from a field of the window; a field hidden by a page change, or the
        // window taking the focus as it opens or closes, hands it on by itself.
        const bool fromField = lastFocus_ && lastFocus_->isVisible() && isAncestorOf(lastFocus_);
        if ((watched == CloseBtn || watched == SelectBtn) && byUser && fromField)
            CloseBtnEnter();
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == control("NotesMemo"))
            NotesMemoExit();
    }
    return ui::MdiChild::eventFilter(watched, event);
}

// ---------------------------------------------------------------- closing-cost flags

void TfrmInpuBorr::SaveLoanPPP()
{
    if (!mayEdit() || released_)
        return;
    xbase::Table& loans = Data->tblLoans;
    if (!shows(srcLoans))
        return;
    std::vector<std::pair<int, bool>> toBroker, inApr;
    for (QCheckBox* b : findChildren<QCheckBox*>()) {
        const std::string name = ui::fromQ(b->objectName());
        if (const int n = records::FeeBoxPosition(name, "ckbx_Def_PPP"))
            inApr.emplace_back(n, b->isChecked());
        else if (const int m = records::FeeBoxPosition(name, "ckbx_PPP"))
            toBroker.emplace_back(m, b->isChecked());
    }
    const std::string first = records::FeeFlagText(toBroker);
    const std::string second = records::FeeFlagText(inApr);
    // Nothing to store when the boxes say what the row holds.
    if (loans.asString("PPP_1") == base::trim(first) && loans.asString("PPP_3") == base::trim(second))
        return;
    loans.editRow();
    loans.setString("PPP_1", first);
    loans.setString("PPP_3", second);
}

// ---------------------------------------------------------------- loan payment

void TfrmInpuBorr::AutoCalcFields()
{
    if (released_)
        return;
    TData& d = *Data;
    bool refresh = true;
    // The bound controls have stored what they hold by the time their exit runs this, so the
    // row holds the terms as typed.
    ui::guarded([&] {
        if (!shows(srcLoans))
            return;
        xbase::Table& loans = d.tblLoans;
        records::LoanPaymentOptions options;
        options.readOnlyUser = d.ReadOnlyUser;
        options.canadianFeatures = d.Options.OptCanadianFeatures() == 'Y';
        const records::LoanPaymentResult result = records::ComputeLoanPayment(records::LoanTermsFromRow(loans), options);
        refresh = result.refreshFigures;
        const std::vector<std::string> unfit = records::ApplyLoanPaymentToRow(result, loans);
        if (result.lblPaymentCaption)
            if (auto* l = qobject_cast<QLabel*>(control("lblPayment")))
                l->setText(Q(*result.lblPaymentCaption));
        records::ShowLoanPaymentMessages(result);
        for (const std::string& m : unfit)
            ui::prompt().warning(m);
    });
    if (!refresh)
        return;
    ComputeLTVs();
    ComputePmtWithImpound();
}

void TfrmInpuBorr::ckbxCA_DREExit()
{
    if (Data->Options.OptCanadianFeatures() == 'Y')
        AutoCalcFields();
}

void TfrmInpuBorr::L_Balloon_DayEnter()
{
    if (released_ || !shows(srcLoans))
        return;
    ui::guarded([this] {
        xbase::Table& loans = Data->tblLoans;
        if (const auto day = records::BalloonDayOnEnter(records::LoanTermsFromRow(loans), Data->ReadOnlyUser)) {
            loans.editRow();
            loans.setDate("BALLON_DAY", *day);
        }
    });
}

// ---------------------------------------------------------------- handlers of the rules that
// follow: their rules come with the loan calculations, the distribution, the encumbrances, the
// fundings, the referrals and notes, and the field rules of the window.

// ---------------------------------------------------------------- closing costs and APR

void TfrmInpuBorr::setLabel(const char* name, const std::string& text)
{
    if (auto* l = qobject_cast<QLabel*>(control(name)))
        l->setText(Q(text));
}

void TfrmInpuBorr::readFeeBoxes(std::array<bool, 41>& inApr, std::array<bool, 41>& toBroker) const
{
    inApr.fill(false);
    toBroker.fill(false);
    for (QCheckBox* b : findChildren<QCheckBox*>()) {
        const std::string name = ui::fromQ(b->objectName());
        if (const int n = records::FeeBoxPosition(name, "ckbx_Def_PPP"); n >= 1 && n <= 41)
            inApr[static_cast<std::size_t>(n - 1)] = b->isChecked();
        else if (const int m = records::FeeBoxPosition(name, "ckbx_PPP"); m >= 1 && m <= 41)
            toBroker[static_cast<std::size_t>(m - 1)] = b->isChecked();
    }
}

void TfrmInpuBorr::CalcAll()
{
    if (released_ || !shows(srcLoans))
        return;
    TData& d = *Data;
    xbase::Table& loans = d.tblLoans;
    // 1. The fundings first, so that the figures follow them (a read-only user changes nothing).
    if (mayEdit() && loans.asBoolean("INCR_LOAN") && d.Options.OptIncrementalOnLoanAmount() != 'Y')
        records::RecalcIncrementalFunding(d.CurAccount);
    // 2.
    CalcClosingCost();
    sec32compute();
    CloseAPR();
    // 3. Only a changed figure edits the row, and a row that was at rest is stored again at once,
    // so that a Save or a page change holds no lock on the loan.
    if (mayEdit() && std::fabs(ComputedApr) < 100) {
        const double apr = vem32::RoundDecimals(ComputedApr, 3);
        if (loans.state() != xbase::State::Browse || loans.asFloat("APR") != apr) {
            const bool atRest = loans.state() == xbase::State::Browse;
            loans.editRow();
            loans.setFloat("APR", apr);
            if (atRest)
                loans.post();
        }
    }
    // 4.
    Article7Total = records::Article7Cost(TotalClosing, loans.asCurrency("TITLE"), loans.asCurrency("RECORDING"));
    if (records::Article7Exceeded(base::trim(loans.asString("PIPESTAT")), Article7Total))
        ui::prompt().warning(records::MsgArticle7);
    // 5.
    if (loans.asBoolean("STEPRT_YN")) {
        setLabel("lblAPR", "STEP RATE");
        ComputedApr = 0;
    } else {
        setLabel("lblAPR", base::formatFloat("###0.000", ComputedApr) + "%");
    }
}

void TfrmInpuBorr::CalcClosingCost()
{
    if (released_ || !shows(srcLoans))
        return;
    TData& d = *Data;
    xbase::Table& loans = d.tblLoans;
    // 3. to 5. The totals are kept for a read-only user too: the Article 7 test reads them.
    records::ClosingCostInput in = records::ClosingCostInputFromRow(loans);
    readFeeBoxes(in.inApr, in.toBroker);
    in.incrementalOnLoanAmount = d.Options.OptIncrementalOnLoanAmount() == 'Y';
    in.perDiem365 = d.Options.Opt365DayInterest() == '5';
    const records::ClosingCost c = records::ComputeClosingCost(in);
    PrepaidFinanceCharge = c.prepaidFinanceCharge;
    PaidToBroker = c.toBroker;
    TotalClosing = c.total;
    PaidToOthers = c.toOthers;
    // 1. and 2.
    if (!mayEdit()) {
        for (const char* name : {"lblAmtFin", "lblTotFin", "lblPrepFinChg"})
            setLabel(name, " ");
        return;
    }
    // 6. and 7.
    PerDiem = c.perDiem;
    setLabel("lblPerDiem", "Days @ " + base::formatCurrency("$###,###,##0.00", PerDiem));
    CalcODD_DAYS();
    // 8. to 11.
    setLabel("lblTotalClosing", base::formatCurrency("$####,###,##0.00", TotalClosing));
    setLabel("lblAPR", base::formatFloat("##0.000", loans.asFloat("APR")) + "%");
    setLabel("lblPrepFinChg", base::formatCurrency("$####,##0.00", PrepaidFinanceCharge));
    setLabel("lblAmtFin", base::formatCurrency("$####,##0.00", c.amountFinanced));
    setLabel("lblTotFin", base::formatCurrency("$####,##0.00", c.financeCharge));
    setLabel("lblNetProceeds", base::formatCurrency("$####,##0.00", c.netProceeds));
    // 12. Unchanged totals leave a row at rest alone.
    const bool unchanged = loans.state() == xbase::State::Browse && loans.asCurrency("TOTFEES") == c.total &&
                           loans.asCurrency("TOT_TO_BKR") == c.toBroker && loans.asCurrency("TOT_TO_OTH") == c.toOthers &&
                           loans.asCurrency("APRFEES") == c.prepaidFinanceCharge &&
                           loans.asCurrency("APRFINCHRG") == c.financeCharge &&
                           loans.asCurrency("APRAMTFIN") == c.amountFinanced &&
                           loans.asCurrency("APRTOTPMTS") == c.totalOfPayments;
    if (unchanged)
        return;
    loans.editRow();
    loans.setCurrency("TOTFEES", c.total);
    loans.setCurrency("TOT_TO_BKR", c.toBroker);
    loans.setCurrency("TOT_TO_OTH", c.toOthers);
    loans.setCurrency("APRFEES", c.prepaidFinanceCharge);
    loans.setCurrency("APRFINCHRG", c.financeCharge);
    loans.setCurrency("APRAMTFIN", c.amountFinanced);
    loans.setCurrency("APRTOTPMTS", c.totalOfPayments);
    loans.post();
}

void TfrmInpuBorr::CloseAPR()
{
    ComputedApr = 0;
    if (released_ || !shows(srcLoans))
        return;
    TData& d = *Data;
    const records::LoanApr apr =
        records::ComputeLoanApr(records::LoanAprInputFromRow(d.tblLoans, d.Options.OptIncrementalOnLoanAmount() == 'Y'));
    if (apr.warning)
        ui::prompt().warning(records::MsgAprErrors);
    // The marker stays once shown while the window is open.
    if (apr.solved && lbl_io)
        lbl_io->show();
    ComputedApr = apr.apr;
}

void TfrmInpuBorr::ComputeBtnClick()
{
    if (released_)
        return;
    ui::guarded([this] {
        CalcAll();
        if (!shows(srcLoans))
            return;
        const xbase::Table& loans = Data->tblLoans;
        if (Currency::fromReal(loans.asCurrency("PAYMENT").real() * 0.9L) > loans.asCurrency("BALLON_AMT"))
            ui::prompt().information(records::MsgBalloonIncludesLast);
    });
}

bool TfrmInpuBorr::fLoanPmtOk()
{
    const bool have = shows(srcLoans);
    const xbase::Table& loans = Data->tblLoans;
    if (have && records::LoanPaymentEntered(base::trim(loans.asString("PIPESTAT")), base::trim(loans.asString("TYPE_LOAN")),
                                            loans.asCurrency("PAYMENT")))
        return true;
    ui::prompt().warning(records::MsgEnterPaymentFirst);
    return false;
}
void TfrmInpuBorr::sec32compute()
{
    if (released_ || !shows(srcLoans))
        return;
    TData& d = *Data;
    xbase::Table& loans = d.tblLoans;
    records::HighCostInput in;
    in.DATE_REC = loans.asDate("DATE_REC");
    in.TERM = static_cast<int>(loans.asInteger("TERM"));
    in.POSITION = static_cast<int>(loans.asInteger("POSITION"));
    in.APR = loans.asFloat("APR");
    in.LOANAMT = loans.asCurrency("LOANAMT");
    in.INCR_LOAN = loans.asBoolean("INCR_LOAN");
    in.COMM_OTHLN = base::trim(loans.asString("COMM_OTHLN"));
    in.OWNER_OCC = shows(srcProperties) && d.tblProperties.asBoolean("OWNER_OCC");
    in.brokerFees = PaidToBroker;
    const records::HighCost h = records::ComputeHighCost(in, records::ReadTBillRows(d.tblTBill));
    // 1. to 9.
    setLabel("lbl_tbill_yrs", h.yearsText);
    setLabel("lbl_tb_plus_limit", h.limitCaption);
    setLabel("lbl_tbill_rate", h.yieldText);
    setLabel("lbl_tbill_plus", h.limitText);
    setResultLabel("I_over", h.aprTest);
    setResultLabel("F_over", h.feeTest);
    setLabel("lbl_fcharges_32", h.feesText);
    setLabel("lbl_amt_fin_32", h.amountFinancedText);
    setLabel("lbl_amt_limit_32", h.feeLimitText);
    setLabel("lbl_Not32", h.exemption);
    // 10.
    if (!mayEdit())
        return;
    // 11. and 12.
    if (h.exemption.empty()) {
        if (h.overall)
            setResultLabel("lbl_sec32", *h.overall);
        if (QWidget* l = control("lbl_sec32"))
            l->show();
    } else if (QWidget* l = control("lbl_sec32")) {
        l->hide();
    }
    if (h.sec32 && (loans.isBlank("SEC32") || loans.asBoolean("SEC32") != *h.sec32)) {
        loans.editRow();
        loans.setBoolean("SEC32", *h.sec32);
    }
}

void TfrmInpuBorr::setResultLabel(const char* name, records::HighCostResult result)
{
    auto* l = qobject_cast<QLabel*>(control(name));
    if (!l)
        return;
    l->setText(QString::fromLatin1(records::HighCostText(result)));
    QPalette p = l->palette();
    switch (result) {
    case records::HighCostResult::Pass: p.setColor(QPalette::Window, QColor(0, 255, 0)); break;
    case records::HighCostResult::Fail: p.setColor(QPalette::Window, QColor(255, 0, 0)); break;
    case records::HighCostResult::Incomplete: p.setColor(QPalette::Window, QColor(255, 255, 0)); break;
    }
    l->setAutoFillBackground(true);
    l->setPalette(p);
}

void TfrmInpuBorr::L_Date_pmt_1Exit()
{
    if (released_)
        return;
    ui::guarded([this] {
        if (!shows(srcLoans))
            return;
        xbase::Table& loans = Data->tblLoans;
        const base::Date fund = loans.asDate("DATE_FUND");
        const base::Date first = loans.asDate("DATE_PMT_1");
        if (fund.isBlank() || first.isBlank())
            return;
        const records::OddDaysCount count =
            records::CountOddDays(loans.asString("TYPE_LOAN"), loans.asString("PIPESTAT"),
                                  loans.asString("PER_PERIOD"), fund, first, false);
        if (count.engineType) {
            engineTypeOddDays();
            return;
        }
        const bool noAmount = static_cast<long long>(loans.asFloat("ODD_DAYS")) == 0;
        if (records::OddDaysStorable(count.days) && noAmount) {
            if (mayEdit()) {
                loans.editRow();
                loans.setInteger("ODD_DAY_N", count.days);
                ui::prompt().information("Payment Zero Odd Days = " + std::to_string(count.days));
            }
        } else if (Data->DebugMode()) {
            ui::prompt().information("Payment Zero Odd Days (not overwritten) = " + std::to_string(count.days));
        }
    });
    pCheckLoanEntries();
}

void TfrmInpuBorr::engineTypeOddDays()
{
    // The engine's own schedule carries the first period's interest: no odd days.
    if (mayEdit()) {
        Data->tblLoans.editRow();
        Data->tblLoans.setInteger("ODD_DAY_N", 0);
    }
    AutoCalcFields();
}

void TfrmInpuBorr::Oddd_daysBtnClick()
{
    if (released_ || !shows(srcLoans))
        return;
    ui::guarded([this] {
        xbase::Table& loans = Data->tblLoans;
        const records::OddDaysCount count =
            records::CountOddDays(loans.asString("TYPE_LOAN"), loans.asString("PIPESTAT"), loans.asString("PER_PERIOD"),
                                  loans.asDate("DATE_FUND"), loans.asDate("DATE_PMT_1"), true);
        if (count.engineType) {
            engineTypeOddDays();
            return;
        }
        if (!records::OddDaysStorable(count.days) || !mayEdit())
            return;
        loans.editRow();
        loans.setInteger("ODD_DAY_N", count.days);
        loans.setCurrency("ODD_DAYS", records::OddDaysInterest(count.days, PerDiem));
        loans.post();
    });
}

void TfrmInpuBorr::CalcODD_DAYS()
{
    if (released_ || !mayEdit() || !shows(srcLoans))
        return;
    xbase::Table& loans = Data->tblLoans;
    const int days = static_cast<int>(loans.asInteger("ODD_DAY_N"));
    if (days == 0)
        return;
    const Currency amount = records::OddDaysInterest(days, PerDiem);
    // The field keeps cents: an amount that reads the same leaves a row at rest alone.
    if (loans.state() == xbase::State::Browse && loans.asCurrency("ODD_DAYS") == amount.cents())
        return;
    loans.editRow();
    loans.setCurrency("ODD_DAYS", amount);
}

void TfrmInpuBorr::EditODD_DAY_NExit()
{
    if (!released_)
        ui::guarded([this] { CalcODD_DAYS(); });
}

void TfrmInpuBorr::EditPOINTSExit()
{
    if (released_ || !mayEdit() || !shows(srcLoans))
        return;
    ui::guarded([this] {
        xbase::Table& loans = Data->tblLoans;
        const bool onNote = loans.asBoolean("INCR_LOAN") && Data->Options.OptIncrementalOnLoanAmount() != 'Y';
        const auto amount = records::PointsAmount(loans.asFloat("POINTS"), onNote, loans.asCurrency("NOTEPUR"),
                                                  loans.asCurrency("LOANAMT"));
        if (!amount)
            return;
        loans.editRow();
        loans.setCurrency("TOTPOINTS", *amount);
    });
}

void TfrmInpuBorr::reserve(const char* months, const char* monthly, const char* reserveField)
{
    if (released_ || !mayEdit() || !shows(srcLoans))
        return;
    ui::guarded([&] {
        xbase::Table& loans = Data->tblLoans;
        const auto amount = records::ReserveAmount(loans.asFloat(months), loans.asCurrency(monthly));
        if (!amount)
            return;
        loans.editRow();
        loans.setCurrency(reserveField, *amount);
    });
}

void TfrmInpuBorr::EditHAZ_R_AMTExit()
{
    reserve("HAZ_R_MO", "HAZ_R_AMT", "HAZ_RESERV");
}
void TfrmInpuBorr::EditMOR_R_AMTExit()
{
    reserve("MOR_R_MO", "MOR_R_AMT", "MOR_RESERV");
}
void TfrmInpuBorr::EditPRO_R_AMTExit()
{
    reserve("PRO_R_MO", "PRO_R_AMT", "PRO_RESERV");
}

void TfrmInpuBorr::PCalcRatios()
{
    setLabel("lblFirstRatio", "");
    setLabel("lblSecondRatio", "");
    if (released_ || !shows(srcBorrowers))
        return;
    const xbase::Table& b = Data->tblBorrowers;
    const Currency payment = shows(srcLoans) ? Data->tblLoans.asCurrency("PAYMENT") : Currency();
    const records::Ratios r = records::BorrowerRatios(payment, b.asCurrency("TOT_INC"), b.asCurrency("TOT_EXP"));
    setLabel("lblFirstRatio", r.first);
    setLabel("lblSecondRatio", r.second);
}

void TfrmInpuBorr::ComputeLTVs()
{
    if (released_)
        return;
    ui::guarded([this] {
        const bool haveLoan = shows(srcLoans);
        const bool haveProperty = shows(srcProperties);
        xbase::Table& properties = Data->tblProperties;
        const Currency loanAmt = haveLoan ? Data->tblLoans.asCurrency("LOANAMT") : Currency();
        const Currency senior = haveLoan ? Data->tblLoans.asCurrency("ENC_SENIOR") : Currency();
        const std::pair<const char*, const char*> values[] = {{"APP_VALUE", "LTV_APP"}, {"BKR_VALUE", "LTV_BKR"}};
        const char* labels[] = {"lblAppraisal_LTV", "lblBValue_LTV"};
        for (int i = 0; i < 2; ++i) {
            auto* label = qobject_cast<QLabel*>(control(labels[i]));
            const auto ltv = haveProperty ? records::LoanToValue(loanAmt, senior, properties.asCurrency(values[i].first))
                                          : std::nullopt;
            if (!ltv) {
                if (label)
                    label->hide();
                continue;
            }
            if (label) {
                label->setText(Q(records::LoanToValueText(*ltv)));
                label->show();
            }
            // The stored figure follows, except for a user who may not change the row.
            if (mayEdit() && !properties.readOnly() && properties.asInteger(values[i].second) != *ltv) {
                properties.editRow();
                properties.setInteger(values[i].second, *ltv);
            }
        }
    });
}

void TfrmInpuBorr::ComputePmtWithImpound()
{
    if (released_)
        return;
    auto* label = qobject_cast<QLabel*>(control("lblPmtWithImpound"));
    if (!label)
        return;
    const xbase::Table& loans = Data->tblLoans;
    const auto text = shows(srcLoans) ? records::PaymentWithImpound(loans.asCurrency("DRE_IMP_MO"),
                                                                    loans.asCurrency("PAYMENT"),
                                                                    loans.asCurrency("BORR_FEE"))
                                      : std::nullopt;
    if (!text) {
        label->hide();
        return;
    }
    label->setText(Q(*text));
    label->show();
}

void TfrmInpuBorr::BitBtnDo_YldClick()
{
    if (released_ || !mayEdit() || !shows(srcLoans))
        return;
    ui::guarded([this] {
        xbase::Table& loans = Data->tblLoans;
        const double yield =
            records::NoteYield(loans.asCurrency("LOANAMT"), loans.asFloat("RATE"), loans.asCurrency("NOTEPUR"));
        loans.editRow();
        loans.setFloat("NOTESEL_Y", yield);
    });
}
void TfrmInpuBorr::CreateTempShare()
{
    Data->ForgetTable(tblTempShare);
    // Without a work folder of its own (no user logged on) the data folder serves.
    records::CreateTempShareTable(tblTempShare, Data->UserFolder.empty() ? Data->ConnectionPath() : Data->UserFolder);
    Data->onAfterOpen(tblTempShare, "tblTempShare");
    if (srcTempShare && srcTempShare->table() != &tblTempShare)
        srcTempShare->setTable(&tblTempShare);
}

void TfrmInpuBorr::loadTempShare()
{
    TData& d = *Data;
    loadedShares_.clear();
    if (!shows(srcLoans) || !d.tblShare.isOpen() || !tblTempShare.isOpen())
        return;
    const xbase::Table& loans = d.tblLoans;
    loadingShares_ = true;
    try {
        loadedShares_ = records::LoadTempShare(tblTempShare, d.tblShare, d.tblInvestors, d.CurAccount, DistLoanAmount,
                                               loans.asCurrency("PAYMENT"), mayEdit());
    } catch (...) {
        loadingShares_ = false;
        throw;
    }
    loadingShares_ = false;
    tblTempShare.first();
    // The grid and the navigator take the reopened, refilled table afresh.
    if (srcTempShare) {
        srcTempShare->setTable(nullptr);
        srcTempShare->setTable(&tblTempShare);
    }
}

records::ShareDefaults TfrmInpuBorr::shareDefaults() const
{
    records::ShareDefaults def;
    const xbase::Table& c = Data->tblCompany;
    if (!c.onRowBeforeEnd())
        return def;
    def.defDP = base::trim(c.asString("DEF_D_P"));
    def.defServ = c.asFloat("DEF_SERV");
    def.minServ = c.asCurrency("MIN_SERV");
    def.getPpp = static_cast<int>(c.asFloat("GET_PPP"));
    def.getLate = static_cast<int>(c.asFloat("GET_LATE"));
    return def;
}

void TfrmInpuBorr::DoTheCalc()
{
    if (!tblTempShare.isOpen())
        return;
    TData& d = *Data;
    xbase::Table& loans = d.tblLoans;
    const bool haveLoan = shows(srcLoans);
    records::DistributionLoan loan;
    loan.loanAmount = DistLoanAmount;
    if (haveLoan) {
        loan.payment = loans.asCurrency("PAYMENT");
        loan.incrLoan = loans.asBoolean("INCR_LOAN");
        loan.pipeStat = base::trim(loans.asString("PIPESTAT"));
        loan.intPaid2 = loans.asDate("INT_PAID_2");
    }
    postPending(tblTempShare);
    const xbase::Bookmark here = tblTempShare.bookmark();
    std::vector<records::ShareRow> rows;
    std::vector<std::uint32_t> recs;
    for (tblTempShare.first(); !tblTempShare.eof(); tblTempShare.next()) {
        rows.push_back(records::ReadShareRow(tblTempShare));
        recs.push_back(tblTempShare.recNo());
    }
    const base::Date asOf = dtToday->date().isBlank() ? base::Date::today() : dtToday->date();
    const records::DistributionTotals t =
        records::CalcDistribution(rows, loan, shareDefaults(), asOf, FirstDistributionCalc);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        tblTempShare.go(recs[i]);
        tblTempShare.edit();
        records::WriteShareRow(tblTempShare, rows[i]);
        tblTempShare.post();
    }
    if (here.valid())
        tblTempShare.gotoBookmark(here);
    else
        tblTempShare.first();
    ServicingFeeTotal = t.servicingFeeTotal;
    ShareFractionTotal = t.shareFractionTotal;
    if (t.overHundred)
        ui::prompt().warning("WARNING - Check Distribution. One investor owns over 100% of loan.\r"
                             "             (Disregard if the Loan Amount was Lowered)");
    if (haveLoan && mayEdit() && !loans.readOnly() && loans.asCurrency("SRVC_DOL") != ServicingFeeTotal) {
        loans.editRow();
        loans.setCurrency("SRVC_DOL", ServicingFeeTotal);
    }
    FirstDistributionCalc = false;
    setLabel("lblPctAssign", t.pctAssignText);
    setLabel("lblUnAssignBal", t.unassignedText);
}

int TfrmInpuBorr::xDaysDance(base::Date periodStart, base::Date periodEnd)
{
    if (!tblTempShare.isOpen() || !tblTempShare.onRowBeforeEnd())
        return 0;
    return records::ShareDaysInPeriod(records::ReadShareRow(tblTempShare), periodStart, periodEnd);
}

void TfrmInpuBorr::tblTempShareBeforePost()
{
    if (loadingShares_ || tblTempShare.state() != xbase::State::Insert || !mayEdit())
        return;
    const xbase::Table& loans = Data->tblLoans;
    records::ShareRow r = records::ReadShareRow(tblTempShare);
    r.payment = tblTempShare.asCurrency("PAYMENT");
    records::ApplyNewShareRow(r, DistLoanAmount, shows(srcLoans) ? loans.asCurrency("PAYMENT") : base::Currency(),
                              TfrmMain::IniSwitch(records::DaysWeightedShareEntrySwitch));
    tblTempShare.setCurrency("AMT_INVEST", r.amtInvest);
    tblTempShare.setFloat("PRCT_SHARE", r.prctShare);
    tblTempShare.setCurrency("PAYMENT", r.payment);
}

void TfrmInpuBorr::tblTempShareBeforeDelete()
{
    if (!mayEdit() || !tblTempShare.onRowBeforeEnd())
        return;
    if (ui::prompt().yesNo("If an Investor is cashing out, add a negative entry.\r             Do not Remove it here.\r"
                           "Are you sure you still want to Delete this Investor?",
                           ui::Answer::No) == ui::Answer::Yes) {
        tblTempShare.editRow();
        tblTempShare.setString("INV_NUM", "DELETED");
        tblTempShare.setBoolean("REMOVE", true);
        for (const char* f : {"AMT_INVEST", "PRCT_SHARE", "PAYMENT", "SRVC_FEE", "SRVC_DIFF", "SRVC_MIN", "INV_PPP",
                              "INV_LATE", "DAYS_IN"})
            tblTempShare.setFloat(f, 0);
        tblTempShare.setString("SRVC_D_P", "");
        for (const char* f : {"DATE_IN", "DATE_OUT"})
            tblTempShare.clearField(f);
        tblTempShare.setString("NOTE", "");
        tblTempShare.post();
        DistributionChanged = true;
    }
    DoTheCalc();
}

bool TfrmInpuBorr::LoanDistNavBeforeAction(ui::NavButton button)
{
    using ui::NavButton;
    const bool changes = button == NavButton::Insert || button == NavButton::Delete || button == NavButton::Edit;
    if (changes && !mayEdit())
        return false;
    if (button == NavButton::Delete) {
        // The row is only marked; the write-back removes it from SHARE.
        ui::guarded([this] { tblTempShareBeforeDelete(); });
        return false;
    }
    if (button == NavButton::Insert || button == NavButton::Edit) {
        // The detail window makes the row itself; the navigator only asks for it.
        ui::guarded([this, button] { LoanDistNavClick(button); });
        return false;
    }
    return true;
}

void TfrmInpuBorr::LoanDistNavClick(ui::NavButton button)
{
    using ui::NavButton;
    if (!fLoanPmtOk())
        return;
    DistributionChanged = true;
    if (button == NavButton::Insert || button == NavButton::Edit) {
        if (button == NavButton::Edit && !tblTempShare.onRowBeforeEnd())
            return;
        auto window = std::make_unique<TfrmLoanDist>(this, tblTempShare);
        window->deleteRow = [this] { tblTempShareBeforeDelete(); };
        if (button == NavButton::Insert)
            window->DistDetailNavClick(NavButton::Insert);
        if (button == NavButton::Edit || tblTempShare.editing())
            core::ShowModalWindow(*window);
        window.reset();
    }
    DoTheCalc();
    const xbase::Table& loans = Data->tblLoans;
    setLabel("lblTotSvcFee", base::formatCurrency("###,###,##0.00",
                                                  shows(srcLoans) ? loans.asCurrency("SRVC_DOL") : base::Currency()));
}

void TfrmInpuBorr::LoanDistGridDblClick()
{
    if (!mayEdit() || !tblTempShare.onRowBeforeEnd() || base::trim(tblTempShare.asString("INV_NUM")).empty())
        return;
    ui::guarded([this] { LoanDistNavClick(ui::NavButton::Edit); });
}

void TfrmInpuBorr::dtTodayChange()
{
    if (!released_)
        ui::guarded([this] { DoTheCalc(); });
}

void TfrmInpuBorr::emptyTempShare()
{
    if (tblTempShare.path().empty())
        return;
    tblTempShare.close();
    tblTempShare.open(xbase::OpenMode::Exclusive);
    tblTempShare.emptyTable();
    tblTempShare.close();
    tblTempShare.open(xbase::OpenMode::Shared);
    tblTempShare.setIndexTag("INV_NUM");
}

bool TfrmInpuBorr::PostLoanDist()
{
    if (!shows(srcLoans))
        return false;
    TData& d = *Data;
    xbase::Table& loans = d.tblLoans;
    const bool edit = mayEdit() && !loans.readOnly();
    // 2.
    b_prop_stretExit();
    if (edit && loans.asBoolean("EXNOTE") && loans.asFloat("NOTESEL_Y") == 0) {
        loans.editRow();
        loans.setFloat("NOTESEL_Y", loans.asFloat("RATE"));
    }
    // 3.
    auto label = [this](const char* name) {
        auto* l = qobject_cast<QLabel*>(control(name));
        return l ? l->text() : QString();
    };
    // A loan without any participation yet (nothing on the page) is not asked about.
    const bool haveRows = tblTempShare.isOpen() && !tblTempShare.isEmpty();
    if (haveRows && base::trim(loans.asString("PIPESTAT")) != "I" && loans.asCurrency("REM_BAL") != base::Currency() &&
        (label("lblPctAssign") != QStringLiteral("100.00") || label("lblUnAssignBal") != QStringLiteral("0.00")) &&
        ui::prompt().yesCancel("As of today the loan is not fully distributed. Exit Anyway?") != ui::Answer::Yes)
        throw records::SilentAbort{};
    // 4.
    if (DistributionChanged && edit && tblTempShare.isOpen()) {
        dtToday->setDate(base::Date::today());
        DoTheCalc();
        const std::string account = d.CurAccount;
        if (records::AccountShareKeys(d.tblShare, account) != loadedShares_) {
            // Another workstation wrote this account's distribution since it was loaded here.
            ui::prompt().warning(records::MsgDistributionChangedElsewhere);
            DistributionChanged = false;
            CreateTempShare();
            loadTempShare();
            DoTheCalc();
            return true;
        }
        const std::string lastName = d.tblBorrowers.onRowBeforeEnd() ? d.tblBorrowers.asString("L_NAME") : std::string();
        records::WriteBackShares(tblTempShare, d.tblShare, account, lastName, [&account] {
            TfrmMain::WriteAuditLog(account, "DEL", "DELELED DISTRIBUTION RECORD");
        });
        loans.editRow();
        loans.setCurrency("SRVC_DOL", ServicingFeeTotal);
        loans.setCurrency("PRC_DIST", ShareFractionTotal / 100);
        postPending(loans);
        DistributionChanged = false;
        loadedShares_ = records::AccountShareKeys(d.tblShare, account);
    }
    // 5.
    emptyTempShare();
    return true;
}

void TfrmInpuBorr::btnBeneCountClick()
{
    if (!tblTempShare.isOpen() || !shows(srcLoans) || !mayEdit())
        return;
    postPending(tblTempShare);
    std::vector<records::ShareRow> rows;
    const xbase::Bookmark here = tblTempShare.bookmark();
    for (tblTempShare.first(); !tblTempShare.eof(); tblTempShare.next())
        rows.push_back(records::ReadShareRow(tblTempShare));
    if (here.valid())
        tblTempShare.gotoBookmark(here);
    xbase::Table& loans = Data->tblLoans;
    loans.editRow();
    loans.setInteger("BENE_NUM", records::CountInvestors(rows, base::Date::today()));
}
void TfrmInpuBorr::pCheckEncumbrance()
{
    // 1.
    if (released_ || !mayEdit())
        return;
    TData& d = *Data;
    // 2.
    if (frmMain)
        if (QLabel* panel = frmMain->StatusPanel(0))
            panel->setText(QStringLiteral("One moment please..."));
    // 3.
    postPending(d.tblEncum);
    if (!d.tblEncum.isOpen() || !shows(srcLoans) || !shows(srcBorrowers))
        return;
    const records::EncumbranceTotals totals = records::TotalEncumbrances(records::ReadLiens(d.tblEncum));
    // 4. Rows that already hold the totals are left at rest.
    xbase::Table& loans = d.tblLoans;
    xbase::Table& borrowers = d.tblBorrowers;
    const bool same = loans.asCurrency("ENC_TOTAL") == totals.ENC_TOTAL &&
                      loans.asCurrency("ENC_PAYOFF") == totals.ENC_PAYOFF &&
                      loans.asCurrency("ENC_STAY") == totals.ENC_STAY &&
                      loans.asCurrency("ENC_SENIOR") == totals.ENC_SENIOR &&
                      loans.asCurrency("ENC_EXPECT") == totals.ENC_EXPECT &&
                      loans.asCurrency("ENC_REMAIN") == totals.ENC_REMAIN &&
                      loans.asCurrency("ENC_DEL") == totals.ENC_DEL && !borrowers.isBlank("PO_ENC") &&
                      borrowers.asBoolean("PO_ENC") == totals.PO_ENC;
    if (same)
        return;
    loans.editRow();
    borrowers.editRow();
    records::WriteEncumbranceTotals(totals, loans, borrowers);
}

base::Currency TfrmInpuBorr::fSnrEnc(const std::string& selector)
{
    return records::SeniorLienSum(records::ReadLiens(Data->tblCrossE), selector);
}

bool TfrmInpuBorr::EncumbranceNavBeforeAction(ui::NavButton button)
{
    using ui::NavButton;
    if ((button == NavButton::Insert || button == NavButton::Delete || button == NavButton::Edit) && !mayEdit())
        return false;
    if (button == NavButton::Edit && (!Data->tblEncum.onRowBeforeEnd() || base::trim(Data->tblEncum.asString("ACCOUNT")).empty())) {
        ui::prompt().warning(records::MsgNoCurrentRecord);
        return false;
    }
    return true;
}
void TfrmInpuBorr::ckbxCCExit()
{
    // The page of the further properties goes with the loan's cross-collateral mark.
    auto* box = qobject_cast<QCheckBox*>(control("ckbxCC"));
    const bool marked = (shows(srcLoans) && Data->tblLoans.asBoolean("CROSSCOL")) || (box && box->isChecked());
    setPageVisible("tsCrossProp", marked);
}
bool TfrmInpuBorr::navCrossPBeforeAction(ui::NavButton button)
{
    using ui::NavButton;
    TData& d = *Data;
    if ((button == NavButton::Insert || button == NavButton::Delete || button == NavButton::Edit) && !mayEdit())
        return false;
    if (button == NavButton::Insert) {
        // 1. and 2.
        NewPropertyNumber = base::trim(ui::prompt().input("New Cross Collateral Property", "Enter Property#").value_or(""));
        if (NewPropertyNumber.empty()) {
            ui::prompt().warning(records::MsgEnterPropertyNumber);
            return false;
        }
        // 3.
        if (crossPropertyExists(NewPropertyNumber)) {
            ui::prompt().warning(records::MsgPropertyExists(NewPropertyNumber));
            return false;
        }
        return true;
    }
    if (button == NavButton::Edit && !d.tblCrossP.onRowBeforeEnd()) {
        ui::prompt().warning(records::MsgNoCurrentRecord);
        return false;
    }
    return true;
}

bool TfrmInpuBorr::crossPropertyExists(const std::string& number)
{
    xbase::Table& crossP = Data->tblCrossP;
    if (!crossP.isOpen())
        return false;
    postPending(crossP);
    const xbase::Bookmark here = crossP.bookmark();
    bool found = false;
    for (crossP.first(); !crossP.eof() && !found; crossP.next())
        found = base::trim(crossP.asString("ACCOUNT")) == base::trim(Data->CurAccount) &&
                base::trim(crossP.asString("PROPERTYNO")) == number;
    if (here.valid())
        crossP.gotoBookmark(here);
    return found;
}

void TfrmInpuBorr::followCrossProperty()
{
    TData& d = *Data;
    if (!d.tblCrossE.isOpen())
        return;
    const std::string key = records::AccountKey(d.CurAccount);
    const std::string crossKey = key + (d.tblCrossP.onRowBeforeEnd() ? d.tblCrossP.asString("PROPERTYNO") : std::string());
    postPending(d.tblCrossE);
    d.tblCrossE.setRange(crossKey, crossKey);
    d.tblCrossE.first();
}

void TfrmInpuBorr::navCrossPClick(ui::NavButton button)
{
    TData& d = *Data;
    ui::guarded([&] {
        // 4.
        if (button == ui::NavButton::Insert && d.tblCrossP.state() == xbase::State::Insert)
            d.tblCrossP.setString("PROPERTYNO", NewPropertyNumber);
        followCrossProperty();
    });
}

void TfrmInpuBorr::BitBtn1Click()
{
    if (released_)
        return;
    TData& d = *Data;
    if (!d.tblCrossP.onRowBeforeEnd()) {
        ui::prompt().warning(records::MsgNoCurrentRecord);
        return;
    }
    ui::guarded([&] {
        postPending(d.tblCrossP);
        followCrossProperty();
        TdlgCrossE dialog(this);
        dialog.setWindowTitle(QStringLiteral("Cross Collateral Encumbrances") + QStringLiteral(" for Property# ") +
                              Q(d.tblCrossP.asString("PROPERTYNO")));
        core::ShowModalWindow(dialog);
    });
}

void TfrmInpuBorr::btnUpdatePptyClick()
{
    if (released_ || !mayEdit())
        return;
    TData& d = *Data;
    ui::guarded([&] {
        // A second subject property would count its liens twice on the disclosure.
        if (crossPropertyExists("1")) {
            ui::prompt().warning(records::MsgPropertyExists("1"));
            return;
        }
        // 1.
        if (ui::prompt().yesCancel(records::MsgLoadSubjectProperty, ui::Answer::Cancel) != ui::Answer::Yes)
            return;
        if (!shows(srcProperties))
            return;
        // 2.
        xbase::Table& crossP = d.tblCrossP;
        postPending(d.tblProperties);
        postPending(crossP);
        crossP.append();
        try {
            core::CopyRecordFields(d.tblProperties, crossP, false);
            crossP.setString("ACCOUNT", d.CurAccount);
            crossP.setString("PROPERTYNO", "1");
            crossP.post();
        } catch (...) {
            if (crossP.state() == xbase::State::Insert)
                crossP.cancel();
            throw;
        }
        // 3. The liens go under the new property.
        followCrossProperty();
        xbase::Table& crossE = d.tblCrossE;
        xbase::Table& encum = d.tblEncum;
        postPending(encum);
        const xbase::Bookmark here = encum.bookmark();
        for (encum.first(); !encum.eof(); encum.next()) {
            crossE.append();
            try {
                core::CopyRecordFields(encum, crossE, false);
                crossE.setString("PROPERTYNO", "1");
                crossE.setString("BENEFCIARY", encum.asString("ORIG_WHO"));
                crossE.post();
            } catch (...) {
                if (crossE.state() == xbase::State::Insert)
                    crossE.cancel();
                throw;
            }
        }
        if (here.valid())
            encum.gotoBookmark(here);
        followCrossProperty();
    });
}
void TfrmInpuBorr::btn851DClick()
{
    if (released_ || !Data)
        return;
    TData& d = *Data;
    ui::guarded([&] {
        // One preparation at a time: two users' values would mix in the one table.
        core::MergeTableLock lock;
        if (!lock.Acquire(TfrmMain::DataPath())) {
            ui::prompt().warning(std::string(core::MergeTableBusyText));
            return;
        }
        // 1.
        HeldTable wp(d, d.tblWpTable), company(d, d.tblCompany);
        if (!d.tblWpTable.isOpen())
            return;
        xbase::Table& crossP = d.tblCrossP;
        postPending(crossP);
        postPending(d.tblCrossE);
        // 8: the property shown before comes back and the views repaint, whatever happens.
        struct Restore {
            xbase::Table& t;
            xbase::Bookmark at;
            ~Restore()
            {
                try {
                    if (at.valid())
                        t.gotoBookmark(at);
                } catch (const std::exception&) {
                }
            }
        } restore{crossP, crossP.onRowBeforeEnd() ? crossP.bookmark() : xbase::Bookmark{}};
        ui::ControlsDisabled quietP(crossP), quietE(d.tblCrossE);
        // 2.
        core::BlankMergeTable(d.tblWpTable);
        // 3 to 5.
        if (!records::Write851DValues(d, [this](int n, const std::string& v) { pSetWpTableValue(n, v); }))
            return;
        // 6.
        core::MergeFileTarget target;
        target.dataFolder = TfrmMain::DataPath();
        target.docFolder = DocFolder;
        target.wordProcessor = d.Options.OptWordProcessor();
        target.docsInProgramFolder = d.Options.OptDocsInProgramFolder() == 'Y';
        const core::MergeStatus status = [](const std::string& text) {
            if (frmMain)
                frmMain->SetPanelText(0, text);
        };
        core::WriteMergeDataFile(d.tblWpTable, target, status);
        lock.Release();
        // 7: the form is always a ".DOC" copy, whatever word processor is configured.
        core::CopyAndOpenTemplate(target.dataFolder, core::TemplatePath(target.dataFolder, "851D-S20.Doc"), DocFolder,
                                  [&d] { return d.NextTempDocName(); }, ".DOC", status);
    });
}

void TfrmInpuBorr::pSetWpTableValue(int recordNumber, const std::string& value)
{
    core::SetMergeValue(Data->tblWpTable, recordNumber, value);
}
void TfrmInpuBorr::btnLoadDREDfltClick()
{
    if (released_ || !mayEdit() || !shows(srcLoans) || !Data->tblCompany.onRowBeforeEnd())
        return;
    ui::guarded([this] {
        xbase::Table& loans = Data->tblLoans;
        const xbase::Table& company = Data->tblCompany;
        loans.editRow();
        for (const auto& [from, to] : {std::pair{"DEF_AMT_RT", "DRE_AMT_RT"}, std::pair{"DEF_INT_RT", "DRE_INT_RT"},
                                       std::pair{"DEF_ARM_RT", "DRE_ARM_RT"}, std::pair{"DEF_ARM_MX", "DRE_ARM_MX"},
                                       std::pair{"DEF_OPT_RT", "DRE_OPT_RT"}, std::pair{"DEF_OPT_IN", "DRE_OPT_IN"},
                                       std::pair{"DEF_OPT_MX", "DRE_OPT_MX"}})
            loans.setFloat(to, company.asFloat(from));
    });
}
void TfrmInpuBorr::btnEditDREDfltClick()
{
    TfrmDREDeflt window(this);
    core::ShowModalWindow(window);
}
void TfrmInpuBorr::btnEdit_TBillClick()
{
    if (released_)
        return;
    TfrmTBill window(this);
    core::ShowModalWindow(window);
}
void TfrmInpuBorr::IncrementalBtnClick()
{
    if (released_ || !shows(srcLoans))
        return;
    {
        const bool withPoints =
            core::IsInstallation(Data->CompanyAccount, "DRO-V") || TfrmMain::IniSwitch("INCRPOINTS=TRUE");
        std::unique_ptr<ui::ModalWindow> window;
        if (withPoints)
            window = std::make_unique<TfrmIncrementalB>(this);
        else
            window = std::make_unique<TfrmIncremental>(this);
        core::ShowModalWindow(*window);
    }
    AutoCalcFields();
}

void TfrmInpuBorr::L_Incr_LoanExit()
{
    if (released_)
        return;
    auto* box = qobject_cast<QCheckBox*>(control("L_Incr_Loan"));
    const bool incremental = box ? box->isChecked() : shows(srcLoans) && Data->tblLoans.asBoolean("INCR_LOAN");
    if (QWidget* b = control("IncrementalBtn"))
        b->setEnabled(incremental);
    if (auto* e = qobject_cast<ui::DbEdit*>(control("edtRem_bal")))
        e->setDataReadOnly(incremental && Data->Options.OptIncrementalOnLoanAmount() != 'Y');
    // The note amount (the most the fundings may reach) goes with incremental loans.
    showField("EditNOTEPUR", incremental);
}
void TfrmInpuBorr::b_prop_stretExit()
{
    // CheckSAME.
    if (released_ || !mayEdit() || !shows(srcBorrowers))
        return;
    xbase::Table& b = Data->tblBorrowers;
    postPending(b);
    if (!records::MeansSameAddress(b.asString("PROP_STRET")))
        return;
    b.editRow();
    b.setString("PROP_STRET", b.asString("PRES_STRET"));
    b.setString("PROP_CITY", base::trim(b.asString("PRES_CITY")));
    b.setString("PROP_ST", base::trim(b.asString("PRES_ST")));
    b.setString("PROP_ZIP", base::trim(b.asString("PRES_ZIP")));
    b.post();
}

void TfrmInpuBorr::CalcTotIncExp()
{
    if (released_)
        return;
    ui::guarded([this] {
        if (mayEdit() && shows(srcBorrowers)) {
            xbase::Table& b = Data->tblBorrowers;
            const Currency payment = shows(srcLoans) ? Data->tblLoans.asCurrency("PAYMENT") : Currency();
            const records::IncomeExpense t = records::TotalIncomeAndExpenses(b, payment);
            if (b.asCurrency("TOT_INC") != t.TOT_INC || b.asCurrency("TOT_EXP") != t.TOT_EXP) {
                b.editRow();
                b.setCurrency("TOT_INC", t.TOT_INC);
                b.setCurrency("TOT_EXP", t.TOT_EXP);
            }
        }
        PCalcRatios();
    });
}

void TfrmInpuBorr::lShowGrpBoxAddl()
{
    auto checked = [this](const char* name) {
        auto* b = qobject_cast<QAbstractButton*>(control(name));
        return b && b->isChecked();
    };
    const bool subord = checked("ckbxSUBORD"), corp = checked("ckbxCORP"), del = checked("ckbxPO_DEL"),
               bankrupt = checked("ckbxBANKRUPT");
    if (QWidget* g = control("GrpBoxAddlInfo"))
        g->setVisible(subord || corp || del || bankrupt);
    const std::pair<const char*, bool> details[] = {{"grpSubordinationProvisions_tsBorrowerPage1", subord},
                                                    {"grpBusinessEntity_tsBorrowerPage1", corp},
                                                    {"grpDelinquentEncumbrances_tsBorrowerPage1", del},
                                                    {"grpBankruptcy_tsBorrowerPage1", bankrupt}};
    for (const auto& [name, shown] : details)
        if (QWidget* g = control(name))
            g->setVisible(shown);
}

void TfrmInpuBorr::CheckBoxINC_Y_NClick()
{
    auto* box = qobject_cast<QAbstractButton*>(control("CheckBoxINC_Y_N"));
    if (QWidget* g = control("IncomeBox"))
        g->setVisible(box && box->isChecked());
}

void TfrmInpuBorr::L_Type_LoanCloseUp()
{
    if (released_ || !shows(srcLoans))
        return;
    xbase::Table& loans = Data->tblLoans;
    const std::string type = base::trim(loans.asString("TYPE_LOAN"));
    ui::guarded([&] {
        if (type == "H" && mayEdit() && !loans.asBoolean("INCR_LOAN")) {
            loans.editRow();
            loans.setBoolean("INCR_LOAN", true);
        }
    });
    L_Incr_LoanExit();
    if (auto* l = qobject_cast<QLabel*>(control("lblLOANAMT")))
        l->setText(type == "O" ? QStringLiteral("Asset Price") : QStringLiteral("Loan Amount"));
    AutoCalcFields();
}

void TfrmInpuBorr::CheckIncremental()
{
    if (released_)
        return;
    // 1.
    L_Incr_LoanExit();
    const bool haveLoan = shows(srcLoans);
    xbase::Table& loans = Data->tblLoans;
    const std::string status = haveLoan ? base::trim(loans.asString("PIPESTAT")) : std::string();
    checkedPipeStat_ = status;
    // 2.
    if (QWidget* g = control("grpBxOutSvcAgt"))
        g->setVisible(status == "F");
    // 3.
    if (!haveLoan || !mayEdit())
        return;
    ui::guarded([&] {
        if (status == "P" && !loans.asCurrency("REM_BAL").isZero() &&
            ui::prompt().yesNo(records::MsgZeroRemainingBalance, ui::Answer::Yes) == ui::Answer::Yes) {
            loans.editRow();
            loans.setCurrency("REM_BAL", Currency());
        }
    });
}

void TfrmInpuBorr::L_PipeStatKeyUp()
{
    // A key that chose another status has run the rule already.
    const std::string status = shows(srcLoans) ? base::trim(Data->tblLoans.asString("PIPESTAT")) : std::string();
    if (status != checkedPipeStat_)
        CheckIncremental();
}

void TfrmInpuBorr::checkInactive()
{
    if (released_ || !mayEdit())
        return;
    auto* box = qobject_cast<QAbstractButton*>(control("ckbxInactive"));
    xbase::Table& loans = Data->tblLoans;
    if (!box || !box->isChecked() || !loans.isOpen() || !shows(srcLoans) || loans.asCurrency("REM_BAL").isZero())
        return;
    ui::guarded([&] {
        if (ui::prompt().yesNo(records::MsgZeroRemainingBalance, ui::Answer::Yes) == ui::Answer::Yes) {
            loans.editRow();
            loans.setCurrency("REM_BAL", Currency());
        }
    });
}
void TfrmInpuBorr::ckbxInactiveMouseUp()
{
    checkInactive();
}
void TfrmInpuBorr::ckbxInactiveKeyUp()
{
    checkInactive();
}
void TfrmInpuBorr::L_Date_fundExit()
{
    if (released_ || !shows(srcLoans))
        return;
    xbase::Table& loans = Data->tblLoans;
    const std::string type = base::trim(loans.asString("TYPE_LOAN"));
    const base::Date fund = loans.asDate("DATE_FUND");
    // 1.
    if (!fund.isBlank() && type == "S" && mayEdit())
        ui::guarded([&] {
            const base::Date due = records::StraightNoteDue(fund, static_cast<int>(loans.asInteger("TERM")));
            loans.editRow();
            loans.setDate("DATE_PMT_1", due);
            loans.setDate("BALLON_DAY", due);
        });
    // 2.
    if (type == "U" || type == "V" || type == "W")
        ui::guarded([this] { engineTypeOddDays(); });
}

void TfrmInpuBorr::L_AdjustableChanged()
{
    if (released_)
        return;
    const bool adjustable = shows(srcLoans) && base::trim(Data->tblLoans.asString("ADJUSTABLE")) == "A";
    const bool shown = adjustable || Data->Options.OptAlwaysShowAdjustment() == 'Y';
    showField("EditADJ_DATE", shown);
    showField("edtADJ_MARGIN", shown);
}
void TfrmInpuBorr::L_AdjustableKeyUp()
{
    L_AdjustableChanged();
}
void TfrmInpuBorr::CloseBtnEnter()
{
    if (released_ || !shows(srcLoans))
        return;
    const xbase::Table& loans = Data->tblLoans;
    const std::string message = records::ZeroLoanAmountMessage(loans.asCurrency("LOANAMT"), Data->CurAccount,
                                                                loans.asString("PIPESTAT"), loans.asString("TYPE_LOAN"));
    if (message.empty())
        return;
    ui::prompt().warning(message);
    pcBorrowerInfo->setActivePage(page("tsLoanPage1"));
    if (QWidget* w = control("L_LoanAmt"))
        w->setFocus(Qt::OtherFocusReason);
}

bool TfrmInpuBorr::ensureCommercialRow(bool& created)
{
    TData& d = *Data;
    xbase::Table& commerce = d.tblCommerce;
    created = false;
    if (!commerce.isOpen())
        return false;
    if (commerce.findKey(records::AccountKey(d.CurAccount))) {
        follow(srcCommerce, commerce, true);
        return true;
    }
    if (ui::prompt().yesNo(records::MsgCreateCommercial, ui::Answer::Yes) != ui::Answer::Yes)
        return false;
    if (!mayEdit() || commerce.readOnly())
        return false;
    commerce.append();
    try {
        commerce.setString("ACCOUNT", d.CurAccount);
        commerce.post();
    } catch (...) {
        if (commerce.state() == xbase::State::Insert)
            commerce.cancel();
        throw;
    }
    created = true;
    const bool found = commerce.findKey(records::AccountKey(d.CurAccount));
    follow(srcCommerce, commerce, found);
    return found;
}

void TfrmInpuBorr::ckbxCommercialClick()
{
    if (released_ || !shows(srcLoans))
        return;
    ui::guarded([this] {
        xbase::Table& loans = Data->tblLoans;
        bool exists = false;
        if (ckbxCommercial->isChecked()) {
            bool created = false;
            exists = ensureCommercialRow(created);
        }
        if (mayEdit()) {
            const std::string mark = exists ? "C" : "";
            if (base::trim(loans.asString("COMM_OTHLN")) != mark) {
                loans.editRow();
                loans.setString("COMM_OTHLN", mark);
            }
        }
        ckbxCommercial->setChecked(exists);
        setPageVisible("tsCommerce", exists);
    });
}

void TfrmInpuBorr::EdtCommOthLoanExit()
{
    if (released_ || !shows(srcLoans))
        return;
    ui::guarded([this] {
        xbase::Table& loans = Data->tblLoans;
        bool exists = false;
        if (base::trim(loans.asString("COMM_OTHLN")) == "C") {
            bool created = false;
            exists = ensureCommercialRow(created);
            if (!exists && mayEdit()) {
                loans.editRow();
                loans.setString("COMM_OTHLN", "");
            }
        }
        ckbxCommercial->setChecked(exists);
        setPageVisible("tsCommerce", exists);
    });
}

void TfrmInpuBorr::CheckStepRate()
{
    if (auto* box = qobject_cast<QAbstractButton*>(control("ckbxStepRate")))
        StepRateButton->setEnabled(box->isChecked());
}
void TfrmInpuBorr::ckbxStepRateMouseUp()
{
    CheckStepRate();
}
void TfrmInpuBorr::ckbxStepRateKeyUp()
{
    CheckStepRate();
}
void TfrmInpuBorr::StepRateButtonClick()
{
    if (released_ || !shows(srcLoans))
        return;
    {
        TfrmStepRate window(this);
        core::ShowModalWindow(window);
    }
    // One installation's step-rate loans are adjustable loans.
    if (core::IsInstallation(Data->CompanyAccount, "DROV") && mayEdit()) {
        ui::guarded([this] {
            Data->tblLoans.editRow();
            Data->tblLoans.setString("ADJUSTABLE", "A");
        });
        AutoCalcFields();
    }
}

void TfrmInpuBorr::PPPButtonClick()
{
    if (released_ || !shows(srcLoans))
        return;
    if (core::IsInstallation(Data->CompanyAccount, "KESTRAVIN")) {
        TfrmInpuKestravin window(this);
        core::ShowModalWindow(window);
    } else {
        TfrmInpuPPP window(this);
        core::ShowModalWindow(window);
    }
}

void TfrmInpuBorr::btnDefRateClick()
{
    if (released_ || !shows(srcLoans))
        return;
    TfrmInpuDefRate window(this);
    core::ShowModalWindow(window);
}
bool TfrmInpuBorr::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (released_ || key != Qt::Key_F10 || !(modifiers & Qt::AltModifier))
        return false;
    QWidget* now = pcBorrowerInfo->currentWidget();
    if (now == page("tsClosingCost")) {
        btnClosingCostCustomEditClick();
        return true;
    }
    if (now == page("tsDistribution")) {
        // The interest paid-to date of the distribution is corrected here by hand.
        if (auto* e = qobject_cast<ui::DbEdit*>(control("EditINT_PAID_2_3"))) {
            e->setDataReadOnly(false);
            e->setReadOnly(false);
            e->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    return false;
}

void TfrmInpuBorr::btnClosingCostCustomEditClick()
{
    if (Data->UserLevel != 5) {
        ui::prompt().warning(records::MsgNotEnoughRights);
        return;
    }
    for (QCheckBox* b : findChildren<QCheckBox*>())
        if (records::FeeBoxPosition(ui::fromQ(b->objectName()), "ckbx_Def_PPP"))
            b->setEnabled(!b->isEnabled());
    for (const char* field : kFeeTitleFields)
        if (QWidget* e = control((std::string("edt") + field).c_str()))
            if (e->property("tag").toInt() == 5)
                e->setVisible(e->isHidden());
}

void TfrmInpuBorr::UpdateClosingCostTabCustomLabels()
{
    const xbase::Table& company = Data->tblCompany;
    if (!company.onRowBeforeEnd())
        return;
    for (const char* field : kFeeTitleFields) {
        const std::string title = base::trim(company.asString(field));
        if (title.empty())
            continue;
        if (auto* l = qobject_cast<QLabel*>(control((std::string("lbl") + field).c_str())))
            l->setText(Q(title));
    }
}

void TfrmInpuBorr::btnCustomEditClick()
{
    if (Data->UserLevel < 5) {
        ui::prompt().warning(records::MsgNotEnoughRights);
        return;
    }
    bool shown = false;
    for (int i = 1; i <= 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "edtCUSTOM%02dD", i);
        if (QWidget* e = control(name)) {
            e->setVisible(e->isHidden());
            shown = e->isVisibleTo(e->parentWidget());
        }
    }
    if (QWidget* first = control(shown ? "edtCUSTOM01D" : "EditCUSTOM01"))
        first->setFocus(Qt::OtherFocusReason);
}

bool TfrmInpuBorr::StuffDate(QWidget* picker, int key)
{
    if (key != Qt::Key_F8 || released_)
        return false;
    auto* p = qobject_cast<ui::DatePicker*>(picker);
    if (!p)
        return false;
    static const std::set<std::string> loanDates = {"PIPESTAT_D", "DATE_REC",   "DATE_CANCL", "DATE_FUND",
                                                    "CLOSE_DATE", "DATE_PMT_1", "BALLON_DAY", "DATE_RECOR",
                                                    "ADJ_DATE",   "RECIND_DT",  "GFE_GOODTH", "GFE_ESTSTL",
                                                    "PRELIMDATE"};
    static const std::set<std::string> borrowerDates = {"FICO_DATE", "DOB"};
    const std::string& field = p->dataField();
    ui::DataSource* src = nullptr;
    if (borrowerDates.count(field))
        src = srcBorrowers;
    else if (loanDates.count(field))
        src = srcLoans;
    if (!src || pageOf_.count(picker) == 0)
        return false;
    if (!mayEdit() || !shows(src))
        return true;
    ui::guarded([&] {
        xbase::Table& t = *src->table();
        t.editRow();
        t.setDate(field, base::Date::today());
        p->setDate(base::Date::today());
    });
    return true;
}

void TfrmInpuBorr::CalcTotalClosing()
{
    if (!released_)
        ui::guarded([this] { CalcClosingCost(); });
}

void TfrmInpuBorr::EnvelopeBtnClick()
{
    if (released_)
        return;
    TData& d = *Data;
    // What was just typed is on the envelope too.
    try {
        if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
            f->clearFocus();
        postPending(d.tblBorrowers);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    xbase::Table& company = d.tblCompany;
    ui::guarded([&] {
        if (company.isOpen() && !company.editing())
            company.first();
    });
    const bool returnAddress = ui::prompt().yesNo("Include Return Address?", ui::Answer::Yes) == ui::Answer::Yes;
    const records::Formulas f = records::EnvelopeFormulas(d.CurAccount, company, returnAddress);
    if (!frmCRpt)
        return;
    frmCRpt->ExecuteReport("Borrower Envelope", "", core::ChooseReportFile("QV_BENVP.RPT", "QX_BENVP.RPT"), "", "",
                           -1, "", {}, f.names, f.values, {}, {}, {}, {}, 1);
}

