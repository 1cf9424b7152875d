/*
 * These helpers tie the loan window's controls to its tables: they bind data sources, pair tables
 * with index tags, find tables and fees by name, and build labels and group box names. The
 * functions and constant lists are inline, so several source files can include them without
 * duplicate definitions. TableOf and LookupTable go through the global Data, which must exist
 * before they are called, while WindowTables takes its TData from the caller. Captions, labels and
 * fields are matched as exact text, so a renamed one has to be changed wherever it is used.
 */
#pragma once
// What the files of the loan window (InpuBorr*.cpp) share: their includes and the small helpers
// of its building and rules. Only those files include it.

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
#include "ui/Wiring.h"
#include "core/Installation.h"
#include "core/LoanRow.h"
#include "records/FieldControls.h"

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


namespace records::inpuborr {

using records::FieldControl;
using records::LoanTable;
using records::PageField;
using base::Currency;

inline QString Q(std::string_view s)
{
    return ui::toQ(s);
}

// The controls over a source show the table's current row when the account has one, and
// empty fields when it has none.
inline void follow(ui::DataSource* src, xbase::Table& t, bool found)
{
    // The source is set only when its table really changes, so calling this again for the same
    // account does not rebind the controls.
    if (found) {
        if (src->table() != &t)
            src->setTable(&t);
    } else if (src->table()) {
        src->setTable(nullptr);
    }
}

// The eighteen tables of the window with the tag each is used in.
inline std::vector<std::pair<xbase::Table*, const char*>> WindowTables(TData& d)
{
    // The pointers lead to members of d, so the list must not outlive it. Each tag has to exist in
    // its table's index: most tables here go by ACCOUNT, the tblLup ones by VALUE and tblLookUp by
    // TYPE.
    return {{&d.tblCompany, "LINK"},      {&d.tblBorrowers, "ACCOUNT"}, {&d.tblLoans, "ACCOUNT"},
            {&d.tblNotes, "ACCOUNT"},     {&d.tblEncum, "ACCOUNT"},     {&d.tblShare, "ACCOUNT"},
            {&d.tblInvestors, "INV_NUM"}, {&d.tblCrossE, "ACCOUNT"},    {&d.tblLookUp, "TYPE"},
            {&d.tblLupAdj, "VALUE"},      {&d.tblLupFund, "VALUE"},     {&d.tblLupLStat, "VALUE"},
            {&d.tblLupLType, "VALUE"},    {&d.tblLupAmort, "VALUE"},    {&d.tblTBill, "PUB_DATE"},
            {&d.tblCommerce, "ACCOUNT"},  {&d.tblCrossP, "ACCOUNT"},    {&d.tblProperties, "ACCOUNT"}};
}

// Gives the live table, not a copy, so moving or editing through the reference affects the whole
// window.
inline xbase::Table& TableOf(LoanTable t)
{
    // There is no default branch, so a compiler can warn when a new LoanTable value has no case.
    switch (t) {
    case LoanTable::Borrower: return Data->tblBorrowers;
    case LoanTable::Loan: return Data->tblLoans;
    case LoanTable::Property: return Data->tblProperties;
    case LoanTable::Commerc: return Data->tblCommerce;
    case LoanTable::Encumber: return Data->tblEncum;
    case LoanTable::CrossP: return Data->tblCrossP;
    }
    // Reached only by a value outside the enumeration, which is then treated as the loan table.
    return Data->tblLoans;
}

// Goes through the components one by one and compares their names exactly, case included. The
// result is null when no name fits, so callers have to check it.
inline xbase::Table* LookupTable(const char* component)
{
    for (xbase::Table* t : Data->Components())
        if (Data->ComponentName(*t) == component)
            return t;
    return nullptr;
}

// Group boxes the rules of the window refer to by name.
inline QString GroupObjectName(const QString& caption, const QString& page)
{
    // Spaces around the caption are dropped first, so they affect neither the fixed names nor the
    // built one.
    const QString c = caption.trimmed();
    // The fixed names come before the general rule, which would otherwise build a different name
    // for these boxes.
    if (c == QStringLiteral("Outside Servicing Agency Information"))
        return QStringLiteral("grpBxOutSvcAgt");
    // Only the box on this page gets the fixed name; "Income" on another page falls through to the
    // built name with that page at its end.
    if (c == QStringLiteral("Income") && page == QStringLiteral("TsProperty"))
        return QStringLiteral("IncomeBox");
    QString name = QStringLiteral("grp");
    // Letters and digits alone are kept: "Business Entity" on page TsProperty becomes
    // "grpBusinessEntity_TsProperty". The page at the end keeps equal captions on different pages
    // apart, but two captions on one page that differ only in punctuation or spaces get the same
    // name.
    for (const QChar ch : c)
        if (ch.isLetterOrNumber())
            name += ch;
    return name + QLatin1Char('_') + page;
}

// The four detail boxes that stand inside the additional-information box.
inline bool IsAdditionalInfoDetail(const QString& caption)
{
    // Apart from outer spaces the caption must match to the letter, so rewording one of these
    // boxes means changing its text here too.
    const QString c = caption.trimmed();
    return c == QStringLiteral("Subordination Provisions") || c == QStringLiteral("Business Entity") ||
           c == QStringLiteral("Delinquent Encumbrances") || c == QStringLiteral("Bankruptcy");
}

// The fee-title editors of the closing-cost labels: COMPANY field by label name.
struct FeeTitle {
    const char* label;
    const char* companyField;
};
// Each label name is its field name with "lbl" in front.
inline constexpr FeeTitle kFeeTitles[] = {
    {"lblDTOTPOINTS", "DTOTPOINTS"}, {"lblDLENDORIG", "DLENDORIG"},   {"lblDAPP_FEE", "DAPP_FEE"},
    {"lblDCR_REPORT", "DCR_REPORT"}, {"lblDLENDINSP", "DLENDINSP"},   {"lblDPROC_FEE", "DPROC_FEE"},
    {"lblDUNDERWRIT", "DUNDERWRIT"}, {"lblDWIREFEE", "DWIREFEE"},     {"lblDTAX_SERV", "DTAX_SERV"},
    {"lblDCREDIT_IN", "DCREDIT_IN"}, {"lblDHAZARD_IN", "DHAZARD_IN"}, {"lblDPROP_TAXE", "DPROP_TAXE"},
    {"lblDVA_FUNDIN", "DVA_FUNDIN"}, {"lblDMOR_RESER", "DMOR_RESER"}, {"lblDPEST_INSP", "DPEST_INSP"},
    {"lblDBENE_STAT", "DBENE_STAT"}, {"lblDRECON", "DRECON"},         {"lblDCREDIT_LI", "DCREDIT_LI"},
};

// The same fields as in kFeeTitles, in the same order. The two lists are kept by hand, so a fee
// title added to one belongs in the other as well.
inline constexpr const char* kFeeTitleFields[] = {
    "DTOTPOINTS", "DLENDORIG",  "DAPP_FEE",   "DCR_REPORT", "DLENDINSP",  "DPROC_FEE",
    "DUNDERWRIT", "DWIREFEE",   "DTAX_SERV",  "DCREDIT_IN", "DHAZARD_IN", "DPROP_TAXE",
    "DVA_FUNDIN", "DMOR_RESER", "DPEST_INSP", "DBENE_STAT", "DRECON",     "DCREDIT_LI",
};

// Positions count from 1, which leaves 0 free to mean that the field is no fee. The first entry of
// FeeFields gives 1, so a caller that indexes the list has to subtract one.
inline int FeePosition(std::string_view field)
{
    const auto fees = records::FeeFields();
    for (std::size_t i = 0; i < fees.size(); ++i)
        if (field == fees[i])
            return static_cast<int>(i) + 1;
    return 0;
}

// The parent owns the label and deletes it; with a null parent that falls to the caller. The
// object name is what later lookups by name go by.
inline QLabel* Label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The width of a character field of at most four characters; 0 for any other field.
inline int ShortTextWidth(ui::DataSource& src, const char* field)
{
    // The source must already have its dataset, since it is used at once. A field the table does
    // not have gives 0.
    const int i = src.dataset()->fieldIndex(field);
    if (i < 0)
        return 0;
    const xbase::FieldDef& f = src.dataset()->fields().at(static_cast<std::size_t>(i));
    // A character field of width 2 gives 2, one of width 5 gives 0, and a numeric field gives 0
    // however narrow it is.
    return f.type == xbase::FieldType::Char && f.width <= 4 ? f.width : 0;
}

} // namespace records::inpuborr
