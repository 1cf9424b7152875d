/*
 * Edits the company's settings in one modal window of seven pages and puts them into effect when
 * it closes. Most boxes are bound to the shared tables of Data, while the two passwords, the
 * A.P.R. ticks and the one-letter options are loaded by FormCreate and written back by FormClose.
 * The constructor builds the pages first and calls FormCreate last, because loading fills the
 * boxes. FormClose runs once, from done or from the destructor, and does not look at the modal
 * result, so closing saves. One event filter serves the password boxes, the users grid and the
 * pop-up pick list.
 */
#include "core/Setup.h"

#include "base/Text1252.h"
#include "core/ChangeDir.h"
#include "core/CheckPicture.h"
#include "core/CompanySetup.h"
#include "core/DataMod.h"
#include "core/EntryRules.h"
#include "core/Main.h"
#include "core/Options.h"
#include "core/Startup.h"
#include "core/UpperEdit.h"
#include "core/UserNames.h"
#include "core/Users.h"
#include "ui/DbControls.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/LookupCombo.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QAbstractItemView>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int kImageFolderWidth = 60;  // COMPANY.IMG_DIR

QString Q(std::string_view s)
{
    return ui::toQ(s);
}

// Hints hold "\r" for a line break.
QString Hint(const char* hint)
{
    QString h = QString::fromLatin1(hint ? hint : "");
    h.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return h;
}

// One bound box of a page: its caption, field, whether typed letters become capitals, its hint.
struct Box {
    const char* caption;
    const char* field;
    bool upper;
    const char* hint;
};

// The object name is "Edit" plus the field name, so field CO_CITY gives EditCO_CITY. The
// constructor finds the boxes that need an entry rule by these names, so a changed field name must
// be changed there as well.
ui::DbEdit* BoundEdit(QWidget* parent, ui::DataSource& src, const Box& b)
{
    auto* e = new ui::DbEdit(QStringLiteral("Edit") + QString::fromLatin1(b.field), parent);
    e->setDataSource(&src);
    e->setDataField(b.field);
    e->setUpperCase(b.upper);
    if (b.hint)
        e->setToolTip(Hint(b.hint));
    return e;
}

// Rows are added in list order. A page that needs a special row in between, such as two boxes side
// by side, ends one call, adds its row and goes on with another call.
void AddBoxes(QFormLayout* form, QWidget* parent, ui::DataSource& src, std::initializer_list<Box> boxes)
{
    for (const Box& b : boxes)
        form->addRow(QString::fromLatin1(b.caption), BoundEdit(parent, src, b));
}

// A company field chosen from the keys of another table's rows.
ui::LookupCombo* KeyChoice(QWidget* parent, const char* field, ui::DataSource& rows, const char* key,
                           const char* description, const char* hint)
{
    // Two sources meet here: the chosen key is stored in the company row, while the list comes
    // from the rows of another table. The list shows the key and its description, but only the key
    // goes into the field.
    auto* c = new ui::LookupCombo(QStringLiteral("Edit") + QString::fromLatin1(field), parent);
    c->setDataSource(&Data->srcCompany);
    c->setDataField(field);
    c->setLookupSource(&rows);
    c->setLookupField(key);
    c->setListFields({key, description});
    c->setToolTip(QString::fromLatin1(hint));
    return c;
}

QLabel* Note(QWidget* parent, const char* text)
{
    QString t = QString::fromLatin1(text);
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    return l;
}

// Used on the error paths, where a half-changed row would otherwise stay pending in a shared
// table. It acts only on an open table in Edit or Insert state, and swallows a failure of the
// cancel itself so that the caller can still show the first error.
void CancelEditOf(xbase::Table& t)
{
    try {
        if (t.isOpen() && (t.state() == xbase::State::Edit || t.state() == xbase::State::Insert))
            t.cancel();
    } catch (const std::exception&) {
    }
}

// The first key typed into a password box that shows the mark starts a new password: the mark
// itself is no part of it, and a key that would only take some of it away empties the box.
// True when the box was emptied for it.
bool FirstPasswordKey(core::UpperEdit* box, bool& edited, const QKeyEvent& key)
{
    // Once the user has edited, or when the box held no mark at the start, keys work as in an
    // ordinary box.
    if (edited || !box->property("qvShowsMark").toBool())
        return false;
    // With the mark shown, Backspace empties the whole box, and "A" empties it too and is then
    // typed by the caller as the first letter. An arrow key has no text and Ctrl+A has an
    // unprintable one, so both leave the mark alone.
    const bool erases = key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete;
    const bool types = !key.text().isEmpty() && key.text()[0].isPrint();
    if (!erases && !types)
        return false;
    // Clearing from code does not fire textEdited, so the edited flag has to be set by hand;
    // otherwise a password emptied with Backspace would count as untouched when it is saved.
    box->clear();
    edited = true;
    return true;
}

// The editor of a users-grid cell turns typed letters into capitals, as the grid's own keys do;
// the password cell shows what is typed as bullets and starts a new password at the first key,
// as the password boxes do. An editor left as it was writes nothing back.
class UpperCaseDelegate : public QStyledItemDelegate {
public:
    UpperCaseDelegate(int passwordColumn, QObject* parent) : QStyledItemDelegate(parent), passwordColumn_(passwordColumn)
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* e = new core::UpperEdit(QStringLiteral("UsersCellEditor"), parent);
        e->setFrame(false);
        if (index.column() == passwordColumn_)
            e->setEchoMode(QLineEdit::Password);
        // Upper-casing sets the text again, which clears the edit's own modified mark.
        QObject::connect(e, &QLineEdit::textEdited, e, [e] { e->setProperty("qvEdited", true); });
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The base class fills the editor first, so the text tested below is the one the cell
        // shows. An empty password cell gets no mark property, and its first key is then plain
        // typing.
        QStyledItemDelegate::setEditorData(editor, index);
        if (auto* e = qobject_cast<core::UpperEdit*>(editor); e && index.column() == passwordColumn_)
            e->setProperty("qvShowsMark", !e->text().isEmpty());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Without this test, merely opening a cell and leaving it would send the shown text back
        // through the column's store function, and for a password that text is the mark.
        if (!editor->property("qvEdited").toBool())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            if (auto* e = qobject_cast<core::UpperEdit*>(watched)) {
                // FirstPasswordKey wants a bool it can change, so the property is copied out here
                // and put back when the box was emptied. Backspace and Delete stop here because
                // their work is done; a printable key goes on to the editor and becomes the first
                // character.
                bool edited = e->property("qvEdited").toBool();
                const auto* key = static_cast<QKeyEvent*>(event);
                if (FirstPasswordKey(e, edited, *key)) {
                    e->setProperty("qvEdited", true);
                    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
                        return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    int passwordColumn_;
};

const std::vector<std::string>& PickListOf(int position)
{
    // Built once, at the first call, and shared from then on. Positions count from 1, so the 31
    // elements serve positions 0 to 30 and element 0 stays empty. A position without pick texts
    // yields an empty list; position itself is not checked against the range.
    static std::array<std::vector<std::string>, 31> lists = [] {
        std::array<std::vector<std::string>, 31> l;
        for (int p = 1; p <= core::OptionStrings::AdvancedPositions; ++p)
            for (const char* text : core::OptionStrings::advancedOptionInfo(p)->pickList)
                if (text)
                    l[static_cast<std::size_t>(p)].emplace_back(text);
        return l;
    }();
    return lists[static_cast<std::size_t>(position)];
}

} // namespace

TFrmSetup::TFrmSetup(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("FrmSetup"));
    setWindowTitle(QStringLiteral("Company Setup"));

    TabSetup = new ui::PageControl(QStringLiteral("TabSetup"), this);
    tsGeneral = TabSetup->addPage(QStringLiteral("tsGeneral"), QStringLiteral("General"));
    tsLookups = TabSetup->addPage(QStringLiteral("tsLookups"), QStringLiteral("Lookups"));
    tsUsers = TabSetup->addPage(QStringLiteral("tsUsers"), QStringLiteral("Users"));
    tsMicr = TabSetup->addPage(QStringLiteral("tsMicr"), QStringLiteral("MICR Info"));
    tsAprFees = TabSetup->addPage(QStringLiteral("tsAprFees"), QStringLiteral("A.P.R. Fees"));
    tsDefaults = TabSetup->addPage(QStringLiteral("tsDefaults"), QStringLiteral("Default Info"));
    tsAdvanced = TabSetup->addPage(QStringLiteral("tsAdvanced"), QStringLiteral("Advanced"));

    // A single drop-down serves all option boxes. It belongs to the window and not to the Advanced
    // page, so ShowPickList has to map positions to the window and raise it above the page.
    cbxShow = new QComboBox(this);
    cbxShow->setObjectName(QStringLiteral("cbxShow"));
    cbxShow->setFixedWidth(200);
    cbxShow->hide();
    cbxShow->installEventFilter(this);

    // The entry rules below look their boxes up by name, so buildGeneral (EditID) and buildMicr
    // (the two bank boxes) must have run before. A box that is not found is passed over without a
    // message and simply has no rule.
    buildGeneral();
    buildLookups();
    buildUsers();
    buildMicr();
    // What the ACH file and the check's MICR line read whole.
    if (auto* e = findChild<ui::DbEdit*>(QStringLiteral("EditID")))
        e->setEntryRule([](std::string& t) { return core::TaxIdEntry(t, "Tax ID"); });
    if (auto* e = findChild<ui::DbEdit*>(QStringLiteral("EditTR_BKIDM")))
        e->setEntryRule([](std::string& t) {
            // The option is read each time the rule runs and not when the window is built, so the
            // check follows the options then in force.
            return core::RoutingEntry(t, "Bank MICR ABA#", Data->Options.OptCanadianFeatures() == 'Y');
        });
    if (auto* e = findChild<ui::DbEdit*>(QStringLiteral("EditTR_BKCODE")))
        e->setEntryRule([](std::string& t) { return core::MicrEntry(t, "Bank Code"); });
    buildAprFees();
    buildDefaults();
    buildAdvanced();

    navLookups = new ui::DbNavigator(QStringLiteral("navLookups"), this);
    navLookups->setDataSource(&Data->srcLookUp);
    btnOk = new QPushButton(QStringLiteral("&Close"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    connect(btnOk, &QPushButton::clicked, this, &TFrmSetup::btnOkClick);
    setCancelButton(btnOk);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(navLookups);
    bottom->addStretch();
    bottom->addWidget(btnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TabSetup);
    layout->addLayout(bottom);

    // Connected only now because TabSetupChange uses navLookups, which did not exist while the
    // pages were being added; adding the first page already changes the current tab.
    connect(TabSetup, &QTabWidget::currentChanged, this, &TFrmSetup::TabSetupChange);
    FormCreate();
}

TFrmSetup::~TFrmSetup()
{
    // Covers a window destroyed without passing through done: the tables must still be released
    // and the users source set back. The child boxes still exist at this point, so FormClose can
    // read them. Exceptions end here because a destructor must not throw.
    if (!closed_) {
        try {
            FormClose();
        } catch (const std::exception&) {
        }
    }
}

QWidget* TFrmSetup::control(const char* objectName) const
{
    // Null when no child widget has that name, so callers have to test the result.
    return findChild<QWidget*>(QString::fromLatin1(objectName));
}

// ---- pages ----------------------------------------------------------------------------------

void TFrmSetup::buildGeneral()
{
    auto* form = new QFormLayout(tsGeneral);
    AddBoxes(form, tsGeneral, Data->srcCompany,
             {{"Company Name", "CO_NAME", false, nullptr},
              {"Street", "CO_STREET", false, "Main mailing address"},
              {"City", "CO_CITY", false, nullptr},
              {"State, Zip", "CO_STATE", false, nullptr},
              {"Phone #", "CO_PHONE", false, nullptr},
              {"Fax #", "CO_FAX", false, nullptr},
              {"Email", "CO_EMAIL", false, "Company main email address"},
              {"Licence #", "CO_LICENSE", true, "State License Number"},
              {"Operator", "CO_OPER", false, "Used on loan documents"},
              {"Tax ID", "ID", true, "Federal Tax ID - No dashes or spaces"},
              {"NMLS #", "NMLS_NUM", true, "Nationwide Registration for Brokers"}});
    // The two password boxes are not bound to their fields. FormCreate puts in only what
    // ShownPassword returns, and FormClose hands a typed text to ApplyPasswordBox. A bound box
    // would write the shown mark into the field as if it were the password.
    EditDEF_ACCT = new core::UpperEdit(QStringLiteral("EditDEF_ACCT"), tsGeneral);
    EditDEF_ACCT->setEchoMode(QLineEdit::Password);
    EditDEF_ACCT->setToolTip(QStringLiteral("Editing Payments and Check adjustments"));
    EditCK_PASS = new core::UpperEdit(QStringLiteral("EditCK_PASS"), tsGeneral);
    EditCK_PASS->setEchoMode(QLineEdit::Password);
    EditCK_PASS->setToolTip(QStringLiteral("For Check Printing"));
    // textEdited fires for the user's typing but not for setText, so filling the boxes in
    // FormCreate does not count as an edit. FormClose relies on these two flags to tell an
    // untouched box from a changed one.
    connect(EditDEF_ACCT, &QLineEdit::textEdited, this, [this] { masterEdited_ = true; });
    connect(EditCK_PASS, &QLineEdit::textEdited, this, [this] { checkEdited_ = true; });
    EditDEF_ACCT->installEventFilter(this);
    EditCK_PASS->installEventFilter(this);
    form->addRow(QStringLiteral("Master Password"), EditDEF_ACCT);
    form->addRow(QStringLiteral("Check Password"), EditCK_PASS);
}

void TFrmSetup::buildLookups()
{
    auto* layout = new QVBoxLayout(tsLookups);
    gridLookups = new ui::DbGrid(QStringLiteral("gridLookups"), tsLookups);
    gridLookups->setDataSource(&Data->srcLookUp);
    gridLookups->setColumns({{"TYPE", "Type"}, {"VALUE", "Value"}, {"MEANING", "Meaning"}});
    layout->addWidget(gridLookups);
}

void TFrmSetup::buildUsers()
{
    auto* layout = new QVBoxLayout(tsUsers);
    DBGrid1 = new ui::DbGrid(QStringLiteral("DBGrid1"), tsUsers);
    DBGrid1->setDataSource(&Data->srcUsers);

    // The store functions decide what a cell edit does to the row: true accepts the edit, false
    // refuses it.
    ui::GridColumn name{"NAME", {}};
    // A name edited here follows the rule for new names; a name kept from older data may stay.
    name.store = [](ui::Dataset& ds, int field, const std::string& typed) {
        xbase::Table* t = ds.table();
        // Typed "smith  " becomes "SMITH". The trailing blanks must go before the comparison
        // below, or an unchanged name would look like a new one and be put through the rule.
        std::string upper = base::cp1252::upper(typed);
        while (!upper.empty() && upper.back() == ' ')
            upper.pop_back();
        if (!t)
            return false;
        // Comes before the rule on purpose: a name already stored is accepted as it stands and
        // nothing is written, even if IsValidNewUserName would refuse it today.
        if (upper == t->asString(field))
            return true;
        if (!core::IsValidNewUserName(upper)) {
            ui::prompt().warning(core::NewUserNameRefusal(upper));
            return false;
        }
        t->setString(field, upper);
        return true;
    };
    ui::GridColumn level{"LEVEL", {}};
    ui::GridColumn password{"PW", "PASSWORD"};
    // The cell shows what ShownPassword makes of the stored value, never the field directly. The
    // editor therefore starts from that same text.
    password.shown = [](const std::string& stored) { return core::ShownPassword(stored); };
    password.store = [](ui::Dataset& ds, int, const std::string& typed) {
        xbase::Table* t = ds.table();
        if (!t)
            return false;
        // A typed text equal to the mark is passed on as a null pointer, which stands for "box
        // left as it was", just as FormClose does for its two boxes. Only a refusal makes the edit
        // fail.
        const bool unchanged = typed == core::PasswordMark;
        return core::ApplyPasswordBox(*t, "PW", unchanged ? nullptr : &typed, "user's password") !=
               core::PasswordChange::Refused;
    };
    DBGrid1->setColumns({name, level, password});
    // The 2 is the place of the password column in the list just set, counted from 0. Moving the
    // columns without changing it would show passwords as typed and treat another column as the
    // password.
    DBGrid1->setItemDelegate(new UpperCaseDelegate(2, DBGrid1));
    DBGrid1->installEventFilter(this);
    layout->addWidget(DBGrid1);

    navUsers = new ui::DbNavigator(QStringLiteral("navUsers"), tsUsers);
    navUsers->setDataSource(&Data->srcUsers);
    // Insert and Delete are left out, since rows are not to be added or removed here. DBGrid1KeyUp
    // covers the keyboard's way of starting a row. Edit must be offered, because FormCreate turns
    // automatic editing off for this source.
    navUsers->setVisibleButtons({ui::NavButton::Prior, ui::NavButton::Next, ui::NavButton::Edit, ui::NavButton::Post,
                                 ui::NavButton::Cancel, ui::NavButton::Refresh});
    layout->addWidget(navUsers);
    layout->addWidget(Note(tsUsers, "Level 0 is Read Only. Level 5 is full access.  "));
    layout->addWidget(Note(tsUsers, "Users and Password must be UPPERCASE."));
    layout->addWidget(Note(tsUsers, "Do not add or delete Users here."));
}

void TFrmSetup::buildMicr()
{
    auto* layout = new QVBoxLayout(tsMicr);
    layout->addWidget(Note(tsMicr, "This is the EscrowVane SERVACCT information"));
    auto* form = new QFormLayout;
    ui::DataSource& src = Data->srcBankTrust;
    AddBoxes(form, tsMicr, src,
             {{"Bank Account #", "TRCKG_ACCT", false, "Shown to top right of check"},
              {"Account Name", "ACCT_DEF", false, nullptr},
              {"Bank ABA #", "TR_BKID", false, "Shown to top right of check"},
              {"Bank MICR ABA#", "TR_BKIDM", false, "Shown in MICR line"},
              {"Bank Code", "TR_BKCODE", false, "Last 2 digits on MICR Line"},
              {"Bank Name", "TR_BKNAME", false, nullptr}});
    // Kept as a member and added outside AddBoxes because SpeedButton1Click places the check
    // picture relative to this label.
    lblStreetAddress = new QLabel(QStringLiteral("Street Address"), tsMicr);
    lblStreetAddress->setObjectName(QStringLiteral("lblStreetAddress"));
    form->addRow(lblStreetAddress, BoundEdit(tsMicr, src, {"Street Address", "TR_BKSTRET", false, nullptr}));
    AddBoxes(form, tsMicr, src,
             {{"City", "TR_BKCITY", false, nullptr},
              {"State", "TR_BKSTATE", false, nullptr},
              {"ZIP Code", "TR_BKZIP", false, nullptr},
              {"Branch# / Info", "TR_BRANCH", false, nullptr}});
    layout->addLayout(form);
    SpeedButton1 = new QPushButton(QStringLiteral("?"), tsMicr);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Help"));
    SpeedButton1->setFlat(true);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmSetup::SpeedButton1Click);
    layout->addWidget(SpeedButton1, 0, Qt::AlignLeft);
    layout->addStretch();
}

void TFrmSetup::buildAprFees()
{
    auto* layout = new QVBoxLayout(tsAprFees);
    auto* grid = new QGridLayout;
    // Boxes run down a column before the next one starts: position 11 lands in row 10 of column 0,
    // position 12 in row 0 of column 1. ckbxAPR holds position n at index n - 1, which the load
    // and save loops rely on.
    constexpr int rows = 11;
    for (int n = 1; n <= core::OptionStrings::AprFeePositions; ++n) {
        auto* box = new QCheckBox(QString::fromLatin1(core::OptionStrings::aprFeeInfo(n)->caption), tsAprFees);
        box->setObjectName(QStringLiteral("ckbxAPR%1").arg(n));
        ckbxAPR[static_cast<std::size_t>(n - 1)] = box;
        grid->addWidget(box, (n - 1) % rows, (n - 1) / rows);
    }
    layout->addLayout(grid);
    layout->addWidget(Note(tsAprFees, "Press Alt F10 to change APR fields in loan input "));
    layout->addStretch();
}

void TFrmSetup::buildDefaults()
{
    ui::DataSource& src = Data->srcCompany;
    auto* columns = new QHBoxLayout(tsDefaults);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    AddBoxes(left, tsDefaults, src,
             {{"Credit Report $", "DEF_CRRPT", false, "Enter your usual fee amount"},
              {"Appraisal $", "DEF_APPR", false, "Enter your usual fee amount"},
              {"Notary $", "DEF_NOTORY", false, "Enter your usual fee amount"},
              {"Recording Fee $", "DEF_RECORD", false, nullptr},
              {"Escrow Fee $", "DEF_ESCROW", false, nullptr},
              {"Doc. Prep. Fee $", "DEF_DOCS", false, nullptr},
              {"Tax Service $", "DEF_TAXSRV", false, nullptr},
              {"Interest Rate %", "DEF_RATE", false, nullptr},
              {"Term (month)", "DEF_TERM", false, nullptr}});
    auto* late = new QHBoxLayout;
    late->addWidget(BoundEdit(tsDefaults, src, {"Late Fee %", "DEF_LATE", false, nullptr}));
    late->addWidget(new QLabel(QStringLiteral("in"), tsDefaults));
    late->addWidget(BoundEdit(tsDefaults, src, {"", "DEF_LATEDA", false, nullptr}));
    late->addWidget(new QLabel(QStringLiteral("Days"), tsDefaults));
    left->addRow(QStringLiteral("Late Fee %"), late);
    AddBoxes(left, tsDefaults, src,
             {{"Loan Officer", "DEF_REP", false, nullptr},
              {"Loan Rep's #", "DEF_REP_N", false, nullptr},
              {"Appraiser", "DEF_APP_CO", false, nullptr},
              {"Escrow Company", "DEF_ESC_CO", false, nullptr},
              {"Trustee", "DEF_TRUSTE", false, nullptr}});
    // Two fields share the row: DEF_D_P holds the kind, % or $, and DEF_SERV the amount it applies
    // to. SaveAdvSetup passes the kind through ServicingFeeKind when the window closes.
    auto* serv = new QHBoxLayout;
    auto* kind = BoundEdit(tsDefaults, src, {"", "DEF_D_P", false, "Enter % or $"});
    kind->setMaximumWidth(30);
    serv->addWidget(kind);
    serv->addWidget(BoundEdit(tsDefaults, src, {"", "DEF_SERV", false, "Enter your usual fee amount"}));
    left->addRow(QStringLiteral("Def. Servicing Fee"), serv);

    AddBoxes(right, tsDefaults, src,
             {{"Min. Servicing Fee $", "MIN_SERV", false, "Minimum amount"},
              {"Days To Hold Cheks", "DEF_GRACE", false, "Hold checks X days to clear"},
              {"Late Fees To Investor %", "GET_LATE", false, "Split of fees to investor vs. broker"},
              {"Prepayment To Investor %", "GET_PPP", false, "Split of fees to investor vs. broker"}});
    auto* ach = new ui::DbComboBox(QStringLiteral("EditACH_TYPE"), tsDefaults);
    ach->setDataSource(&src);
    ach->setDataField("ACH_TYPE");
    // The entry class of the investors' credits in the ACH file, read with what it stands for.
    ach->addValue("CCD = Corporate Credit or Debit", "CCD");
    ach->addValue("PPD = Prearranged Payment and Deposit", "PPD");
    ach->setToolTip(QStringLiteral("For ACH payments to investors"));
    right->addRow(QStringLiteral("ACH Type"), ach);

    auto* demands = new QGroupBox(QStringLiteral("Default Demand Fees"), tsDefaults);
    auto* demandForm = new QFormLayout(demands);
    // The field names are put together from the row number, so row 2 binds DEF_DMDT2 for the text
    // and DEF_DMDN2 for the amount. Only the first row carries hints.
    for (int i = 1; i <= 3; ++i) {
        const std::string text = "DEF_DMDT" + std::to_string(i), amount = "DEF_DMDN" + std::to_string(i);
        auto* row = new QHBoxLayout;
        auto* t = BoundEdit(demands, src, {"", text.c_str(), false, i == 1 ? "Description of first demand item" : nullptr});
        auto* a = BoundEdit(demands, src, {"", amount.c_str(), false, i == 1 ? "Default amount of first demand item" : nullptr});
        row->addWidget(t);
        row->addWidget(a);
        demandForm->addRow(QString::number(i), row);
    }
    right->addRow(demands);

    // IMP_ACCT receives the TRUST_NAME of the chosen bank account. This list reads the same bank
    // table that the MICR page edits, which is one reason TabSetupChange goes to the servicing
    // account again on entering that page.
    right->addRow(QStringLiteral("Impound Account"),
                  KeyChoice(tsDefaults, "IMP_ACCT", Data->srcBankTrust, "TRUST_NAME", "ACCT_DEF",
                            "Default Impound Trust Account"));
    AddBoxes(right, tsDefaults, src, {{"Impound Vendor", "IMP_VENDOR", true, "Usually set to IMPOUNDS"}});
    right->addRow(QStringLiteral("Default Investor"),
                  KeyChoice(tsDefaults, "DEF_INV", Data->srcInvestors, "INV_NUM", "INV_NAME",
                            "Auto-populate this Investor in new loans"));
    auto* counter = BoundEdit(tsDefaults, src, {"", "LNCOUNTER", false, "Set Next Loan Number\rSet to zero to turn off"});
    counter->setDisplayFormat("#0");
    right->addRow(QStringLiteral("Loan Counter"), counter);
    auto* images = new QHBoxLayout;
    images->addWidget(BoundEdit(tsDefaults, src, {"", "IMG_DIR", false, "Main directory for scanned images, etc."}));
    setfolder = new QPushButton(QStringLiteral("..."), tsDefaults);
    setfolder->setObjectName(QStringLiteral("setfolder"));
    setfolder->setToolTip(QStringLiteral("Change Directory Location"));
    connect(setfolder, &QPushButton::clicked, this, &TFrmSetup::setfolderClick);
    images->addWidget(setfolder);
    right->addRow(QStringLiteral("Image Location"), images);
    AddBoxes(right, tsDefaults, src, {{"Doc Directory", "DOC_DIR", true, "Only change if directed by support"}});
}

void TFrmSetup::buildAdvanced()
{
    ui::DataSource& src = Data->srcCompany;
    auto* layout = new QVBoxLayout(tsAdvanced);
    auto* head = new QFormLayout;
    auto* name = new ui::DbLabel(QStringLiteral("lblCO_NAME"), tsAdvanced);
    name->setDataSource(&src);
    name->setDataField("CO_NAME");
    head->addRow(name);
    head->addRow(QStringLiteral("Account"), BoundEdit(tsAdvanced, src, {"Account", "ACCOUNT", true, "Assigned by support"}));
    auto* updated = new QHBoxLayout;
    auto* lastUpd = new ui::DbLabel(QStringLiteral("lblLASTUPD"), tsAdvanced);
    lastUpd->setDataSource(&src);
    lastUpd->setDataField("LASTUPD");
    auto* updDate = new ui::DbLabel(QStringLiteral("lblUPDATED"), tsAdvanced);
    updDate->setDataSource(&src);
    updDate->setDataField("UPDATED");
    updated->addWidget(lastUpd);
    updated->addWidget(updDate);
    updated->addStretch();
    head->addRow(QStringLiteral("Last Update"), updated);
    layout->addLayout(head);

    auto* grid = new QGridLayout;
    constexpr int rows = 10;
    for (int n = 1; n <= core::OptionStrings::AdvancedPositions; ++n) {
        const core::AdvancedOptionInfo* info = core::OptionStrings::advancedOptionInfo(n);
        auto* box = new core::UpperEdit(QStringLiteral("Edit%1").arg(n), tsAdvanced);
        // One character per option: SaveAdvSetup joins the boxes into a single string by position.
        box->setMaxLength(1);
        box->setFixedWidth(28);
        if (info->hint)
            box->setToolTip(Hint(info->hint));
        box->installEventFilter(this);
        Edit[static_cast<std::size_t>(n - 1)] = box;
        auto* label = new QLabel(Q(info->label), tsAdvanced);
        label->setBuddy(box);
        // Each group of ten positions takes two grid columns, label and box. Position 11 has its
        // label in row 0, column 2 and its box in column 3; position 25 is in row 4, columns 4 and
        // 5.
        const int row = (n - 1) % rows, col = ((n - 1) / rows) * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(box, row, col + 1);
    }
    layout->addLayout(grid);
    auto* foot = new QHBoxLayout;
    debug_button = new QPushButton(QStringLiteral("Debug"), tsAdvanced);
    debug_button->setObjectName(QStringLiteral("debug_button"));
    debug_button->setFlat(true);
    debug_button->setToolTip(QStringLiteral("Enable debugger"));
    connect(debug_button, &QPushButton::clicked, this, &TFrmSetup::debug_buttonClick);
    foot->addWidget(debug_button);
    foot->addWidget(Note(tsAdvanced, "Only change if directed by support. \rRestart program to activate changes"), 1);
    layout->addLayout(foot);
    layout->addStretch();
}

// ---- opening and closing --------------------------------------------------------------------

void TFrmSetup::FormCreate()
{
    TData& d = *Data;
    // Every table acquired here is released in FormClose, so a table added to one list belongs in
    // the other as well. acquired_ records that there is something to give back.
    for (xbase::Table* t : {&d.tblCompany, &d.tblLookUp, &d.tblUsers, &d.tblVendors, &d.tblInvestors, &d.tblBankTrust})
        d.AcquireTable(*t);
    acquired_ = true;
    try {
        // Record number 0 means the table stands on no row. The loads below and the save in
        // FormClose all skip the company then, so it is first moved to a row if it has one.
        if (d.tblCompany.isOpen() && d.tblCompany.recNo() == 0)
            d.tblCompany.first();
        // Left out for a read-only table, as making sure of the account may have to write. If it
        // fails, the pending row is cancelled before the message, and the window opens all the
        // same.
        if (d.tblBankTrust.isOpen() && !d.tblBankTrust.readOnly())
            core::EnsureServicingAccount(d.tblBankTrust);
    } catch (const std::exception& e) {
        CancelEditOf(d.tblBankTrust);
        ui::prompt().error(e.what());
    }
    LoadAPRFEES();
    LoadAdvSetup();
    try {
        const bool companyRow = d.tblCompany.isOpen() && d.tblCompany.recNo() != 0;
        // Without a company row both boxes are filled from an empty stored value. This and the
        // loads above must not let an error out, since they run inside the constructor.
        EditDEF_ACCT->setText(Q(core::ShownPassword(companyRow ? d.tblCompany.asString("DEF_ACCT") : "")));
        EditCK_PASS->setText(Q(core::ShownPassword(companyRow ? d.tblCompany.asString("CK_PASS") : "")));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    // Both flags start false after the boxes are filled, so that FormClose passes null for a box
    // nobody touched.
    masterEdited_ = checkEdited_ = false;
    // Tells FirstPasswordKey whether there is a mark to wipe out. It is set once from the text
    // loaded; a box that starts empty is typed into normally.
    for (core::UpperEdit* box : {EditDEF_ACCT, EditCK_PASS})
        box->setProperty("qvShowsMark", !box->text().isEmpty());
    // Typing in the users grid changes nothing until the navigator's edit button is pressed.
    d.srcUsers.setAutoEdit(false);
    // Created hidden and kept for the window's life, so the help button only has to show it.
    // FormClose deletes it.
    frmCheckPicture = new TfrmCheckPicture(this);
    frmCheckPicture->hide();
    TabSetup->setActivePage(tsGeneral);
    // Called directly because General may already be the current page, and then currentChanged
    // does not fire and the Lookups navigator would stay visible.
    TabSetupChange();
}

void TFrmSetup::LoadAPRFEES()
{
    xbase::Table& company = Data->tblCompany;
    std::string flags;
    try {
        // With no row, or when the field cannot be read, flags stays empty and the boxes are set
        // from an empty string. A damaged field thus does not keep the window from opening.
        if (company.isOpen() && company.recNo() != 0)
            flags = company.asString("DEF_PPP");
    } catch (const std::exception&) {
    }
    const std::array<bool, 31> ticked = core::AprFeeBoxes(flags);
    for (std::size_t i = 0; i < ckbxAPR.size(); ++i)
        ckbxAPR[i]->setChecked(ticked[i]);
}

void TFrmSetup::LoadAdvSetup()
{
    xbase::Table& company = Data->tblCompany;
    std::string options;
    try {
        if (company.isOpen() && company.recNo() != 0)
            options = company.asString("DEF_PPP2");
    } catch (const std::exception&) {
    }
    // Edit[i] shows option position i + 1. An unreadable field is treated as an empty option
    // string, as in LoadAPRFEES.
    const std::array<std::string, 30> boxes = core::AdvancedOptionBoxes(options);
    for (std::size_t i = 0; i < Edit.size(); ++i)
        Edit[i]->setText(Q(boxes[i]));
}

void TFrmSetup::SaveAPRFEES()
{
    xbase::Table& company = Data->tblCompany;
    std::array<bool, 31> ticked{};
    for (std::size_t i = 0; i < ckbxAPR.size(); ++i)
        ticked[i] = ckbxAPR[i]->isChecked();
    // Errors are not caught here: they travel to FormClose, which cancels the open edit and shows
    // the message.
    company.editRow();
    company.setString("DEF_PPP", core::AprFeeString(ticked));
    company.post();
    // Only the fee half of the running options is replaced; the advanced half is handed back as it
    // was. SaveAdvSetup does the reverse, so after both calls the two halves are new.
    Data->Options.assign(Data->AdvancedOptions(), company.asString("DEF_PPP"));
}

void TFrmSetup::SaveAdvSetup()
{
    xbase::Table& company = Data->tblCompany;
    std::array<std::string, 30> boxes;
    for (std::size_t i = 0; i < Edit.size(); ++i)
        boxes[i] = Edit[i]->value();
    company.editRow();
    company.setString("DEF_PPP2", core::AdvancedOptionString(boxes));
    // Reads the kind from the row, not from its box, so the bound boxes must have stored their
    // text before. FormClose sees to that with commitControlsOf.
    company.setString("DEF_D_P", core::ServicingFeeKind(company.asString("DEF_D_P")));
    company.post();
    // The options in memory are refreshed only after the post, so they do not run ahead of a row
    // that could not be written. The fee flags passed along are those SaveAPRFEES has just set.
    Data->Options.assign(company.asString("DEF_PPP2"), Data->AprFeeFlags());
    Data->CompanyAccount = company.asString("ACCOUNT");
}

// The company boxes are tried first. If one is refused, the bank boxes are not tried in the same
// attempt, so the user deals with one table's refusal at a time.
bool TFrmSetup::canClose()
{
    // A bound box whose text cannot be stored has said why and keeps the window open.
    return Data->srcCompany.updateRecord() && Data->srcBankTrust.updateRecord();
}

void TFrmSetup::done(int r)
{
    // The base class goes first because the window may stay open. If it is still visible
    // afterwards nothing is saved or released, and the user can go on editing; closed_ keeps a
    // second call from repeating the work.
    ui::ModalWindow::done(r);
    if (!isVisible() && !closed_)
        FormClose();
}

void TFrmSetup::FormClose()
{
    // Set before anything can fail, so that the destructor does not run the whole close a second
    // time after an error.
    closed_ = true;
    TData& d = *Data;
    if (frmCheckPicture)
        frmCheckPicture->hide();
    xbase::Table& company = d.tblCompany;
    try {
        // Without a current row, or with a read-only table, nothing is stored and the running
        // values stay as they are. The clean-up further down is done in any case.
        if (company.isOpen() && company.recNo() != 0 && !company.readOnly()) {
            // Bound boxes store what they hold first, so the posts below keep it.
            ui::DataSource::commitControlsOf(company);
            const std::string master = EditDEF_ACCT->value(), check = EditCK_PASS->value();
            // A box left as it was changes nothing; a refused one keeps its stored value.
            core::ApplyPasswordBox(company, core::MasterPasswordField, masterEdited_ ? &master : nullptr,
                                   "Master Password");
            core::ApplyPasswordBox(company, core::CheckPrintingPasswordField, checkEdited_ ? &check : nullptr,
                                   "Check Password");
            // Each of the two saves posts the row on its own. If the second fails, the fee flags
            // of the first are already stored; the handler below cancels only what is still
            // pending.
            SaveAPRFEES();
            SaveAdvSetup();
            // Comes after the posts, because the program's running values are taken from the
            // finished row. The main window is told last, when those values are in place.
            core::ApplyCompanyValues(d, company);
            if (frmMain)
                frmMain->CompanyValuesChanged();
        }
    } catch (const std::exception& e) {
        CancelEditOf(company);
        ui::prompt().error(e.what());
    }
    // srcUsers is shared through Data, so the change made in FormCreate has to be undone here. It
    // stands outside the try block above and is therefore also reached when saving failed.
    d.srcUsers.setAutoEdit(true);
    if (acquired_) {
        // Cleared before the loop, so the tables are given back once even if something below goes
        // wrong.
        acquired_ = false;
        for (xbase::Table* t : {&d.tblVendors, &d.tblUsers, &d.tblLookUp, &d.tblCompany, &d.tblBankTrust, &d.tblInvestors}) {
            // Each table has a try of its own: one that cannot be released has its pending row
            // cancelled and its error shown, and the others are still released.
            try {
                d.ReleaseTable(*t);
            } catch (const std::exception& e) {
                CancelEditOf(*t);
                ui::prompt().error(e.what());
            }
        }
    }
    // Deleting a null pointer does nothing, so a picture already gone, or never created, needs no
    // test.
    delete frmCheckPicture.data();
}

// ---- page change, pick lists ----------------------------------------------------------------

void TFrmSetup::TabSetupChange()
{
    QWidget* page = TabSetup->activePage();
    // The navigator sits in the bar below the pages and would be seen on each of them, though it
    // moves only the lookup rows.
    navLookups->setVisible(page == tsLookups);
    if (page == tsMicr && Data->tblBankTrust.isOpen()) {
        try {
            // The MICR boxes show whatever row the bank table stands on, so it is moved to the
            // servicing account at each entry to the page and not just when the window opens.
            core::ToServicingAccount(Data->tblBankTrust);
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
    }
}

void TFrmSetup::ShowPickList(core::UpperEdit* edit, const std::vector<std::string>& texts)
{
    // Remembers which box the drop-down works for; cbxShowExit writes the choice there and clears
    // the pointer again.
    pickTarget_ = edit;
    {
        // The list is emptied and filled again without signals, so that listeners do not take
        // these passing states for a choice by the user.
        const QSignalBlocker block(cbxShow);
        cbxShow->clear();
        for (const std::string& t : texts)
            cbxShow->addItem(Q(t));
        // The entry to preselect is the first whose PickListValue equals the box: "Y" finds the
        // entry with value "Y". An empty box is compared as one blank. This matters because
        // leaving the list writes the current entry back even if the user picked nothing; with no
        // match that is entry 0.
        const std::string current = edit->value();
        int chosen = 0;
        for (int i = 0; i < static_cast<int>(texts.size()); ++i)
            if (core::PickListValue(texts[static_cast<std::size_t>(i)]) == (current.empty() ? " " : current)) {
                chosen = i;
                break;
            }
        cbxShow->setCurrentIndex(chosen);
    }
    const QPoint at = edit->mapTo(this, QPoint(0, 0));
    // Placed 10 pixels to the right of the box, or to its left if it would run over the window's
    // edge. In a window 700 wide, a box 28 wide at 500 gives 538; 538 + 200 is too far, so x
    // becomes 500 - 10 - 200 = 290.
    int x = at.x() + edit->width() + 10;
    if (x + cbxShow->width() > width())
        x = at.x() - 10 - cbxShow->width();
    cbxShow->move(std::max(0, x), at.y());
    cbxShow->raise();
    // Puts the drop-down right behind its box in the tab order, so Tab leads on to the box that
    // followed. It has to be set each time, as the drop-down moves from box to box.
    QWidget::setTabOrder(edit, cbxShow);
    cbxShow->show();
    // The focus must be in the drop-down, because losing it is what makes eventFilter call
    // cbxShowExit. The list itself drops down only in a window already on screen.
    cbxShow->setFocus(Qt::OtherFocusReason);
    if (isVisible())
        cbxShow->showPopup();
}

void TFrmSetup::EditEnter(int position)
{
    // Positions count from 1. Only the positions named here open a list: giving another option
    // pick texts also needs a case here and an Enter method.
    switch (position) {
    case 4: Edit4Enter(); break;
    case 6: Edit6Enter(); break;
    case 7: Edit7Enter(); break;
    case 9: Edit9Enter(); break;
    case 14: Edit14Enter(); break;
    case 22: Edit22Enter(); break;
    case 27: Edit27Enter(); break;
    case 29: Edit29Enter(); break;
    default: break;
    }
}

// Position p is edited in Edit[p - 1] but looked up as p in PickListOf; the two numbers in each of
// these lines must keep that distance.
void TFrmSetup::Edit4Enter() { ShowPickList(Edit[3], PickListOf(4)); }
void TFrmSetup::Edit6Enter() { ShowPickList(Edit[5], PickListOf(6)); }
void TFrmSetup::Edit7Enter() { ShowPickList(Edit[6], PickListOf(7)); }
void TFrmSetup::Edit9Enter() { ShowPickList(Edit[8], PickListOf(9)); }
void TFrmSetup::Edit14Enter() { ShowPickList(Edit[13], PickListOf(14)); }
void TFrmSetup::Edit22Enter() { ShowPickList(Edit[21], PickListOf(22)); }
void TFrmSetup::Edit27Enter() { ShowPickList(Edit[26], PickListOf(27)); }
void TFrmSetup::Edit29Enter() { ShowPickList(Edit[28], PickListOf(29)); }

void TFrmSetup::cbxShowExit()
{
    // Hidden first: a focus change caused by hiding then finds the drop-down invisible, and
    // eventFilter does not call this method again.
    cbxShow->hide();
    if (!pickTarget_)
        return;
    // Only the value part of the chosen text goes into the box, since the box holds a single
    // character. Clearing the target afterwards makes a further call harmless to the box.
    pickTarget_->setText(Q(core::PickListValue(ui::fromQ(cbxShow->currentText()))));
    pickTarget_ = nullptr;
}

// ---- users grid -----------------------------------------------------------------------------

bool TFrmSetup::DBGrid1KeyPress(QKeyEvent* e)
{
    const QString text = e->text();
    // Only plain a to z are replaced. Control keys, digits and accented letters go on to the grid
    // unchanged.
    if (text.size() != 1 || text[0] < QLatin1Char('a') || text[0] > QLatin1Char('z'))
        return false;
    // The copy sent to the grid passes through this same filter again. Its text is now a capital,
    // so the test above lets it through and there is no endless loop. Returning true drops the
    // original key, which would otherwise be typed as well.
    QKeyEvent upper(e->type(), e->key(), e->modifiers(), text.toUpper(), e->isAutoRepeat(), e->count());
    QApplication::sendEvent(DBGrid1, &upper);
    return true;
}

void TFrmSetup::DBGrid1KeyUp(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Insert && e->key() != Qt::Key_Down)
        return;
    // Looks at the state once the key is released, when the grid has already handled the press. A
    // row being inserted at that moment is cancelled, so no user is added from the keyboard here.
    xbase::Table& users = Data->tblUsers;
    if (users.isOpen() && users.state() == xbase::State::Insert)
        users.cancel();
}

bool TFrmSetup::eventFilter(QObject* watched, QEvent* e)
{
    // True stops the event; whatever is not stopped goes to the base class at the end. Letters
    // typed into an open cell editor do not come this way but are handled by UpperCaseDelegate.
    if (watched == DBGrid1) {
        if (e->type() == QEvent::KeyPress && DBGrid1KeyPress(static_cast<QKeyEvent*>(e)))
            return true;
        if (e->type() == QEvent::KeyRelease)
            DBGrid1KeyUp(static_cast<QKeyEvent*>(e));
    } else if (e->type() == QEvent::KeyPress && (watched == EditDEF_ACCT || watched == EditCK_PASS)) {
        auto* box = static_cast<core::UpperEdit*>(watched);
        // The flag is passed by reference, so emptying the box also marks it as edited for
        // FormClose. The key is stopped only for Backspace and Delete; a letter has emptied the
        // box as well but must still reach it to be typed.
        if (FirstPasswordKey(box, box == EditDEF_ACCT ? masterEdited_ : checkEdited_, *static_cast<QKeyEvent*>(e)) &&
            (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backspace || static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete))
            return true;
    } else if (watched == cbxShow) {
        // Its own list dropping down (the focus moves into it), or another program taking the
        // focus, is no leaving.
        if (e->type() == QEvent::FocusOut && ui::isControlFocusChange(static_cast<QFocusEvent*>(e)->reason()) &&
            cbxShow->isVisible() && !cbxShow->view()->isVisible())
            cbxShowExit();
    } else if (e->type() == QEvent::FocusIn) {
        // Only a real move between controls opens a pick list. Coming back from another program
        // also gives the box the focus, but must not drop a list down. The index is turned into
        // the position EditEnter expects, so Edit[3] is 4.
        for (std::size_t i = 0; i < Edit.size(); ++i)
            if (watched == Edit[i] && ui::isControlFocusChange(static_cast<QFocusEvent*>(e)->reason()))
                EditEnter(static_cast<int>(i) + 1);
    }
    return ui::ModalWindow::eventFilter(watched, e);
}

// ---- buttons --------------------------------------------------------------------------------

void TFrmSetup::SpeedButton1Click()
{
    if (!frmCheckPicture)
        return;
    // The point is worked out inside the window, 25 pixels right of and below the label's corner,
    // and then turned into screen coordinates for ShowAt.
    const QPoint at = lblStreetAddress->mapTo(this, QPoint(0, 0)) + QPoint(25, 25);
    frmCheckPicture->ShowAt(mapToGlobal(at));
}

void TFrmSetup::setfolderClick()
{
    xbase::Table& company = Data->tblCompany;
    std::string current;
    try {
        // A failed read only means that the choice starts from an empty folder.
        current = company.asString("IMG_DIR");
    } catch (const std::exception&) {
    }
    // The field width goes along as the limit for the path, since the result is stored in IMG_DIR.
    // No value comes back when no folder was chosen, and the row is then not touched.
    const std::optional<std::string> chosen = core::ChooseFolder(current, kImageFolderWidth, "Image Location");
    if (!chosen)
        return;
    try {
        // The row is left in edit without a post; SaveAPRFEES posts it when the window closes. The
        // main window's folder changes at once, but only after the field has taken the text.
        company.editRow();
        company.setString("IMG_DIR", *chosen);
        if (frmMain)
            frmMain->ImageFolder = *chosen;
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TFrmSetup::debug_buttonClick()
{
    core::CreateDebugSwitchFile(Data->ConnectionPath());
}

void TFrmSetup::btnOkClick()
{
    // Stores nothing itself: the saving is done by FormClose once the window has really closed.
    setModalResult(ui::mrOk);
}
