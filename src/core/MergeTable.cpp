#include "core/MergeTable.h"

#include "base/Clock.h"
#include "base/Format.h"
#include "core/DataFolder.h"
#include "core/Layouts.h"
#include "core/MergeForms.h"
#include "xbase/Field.h"
#include "xbase/Lock.h"
#include "xbase/Table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace core {

namespace {

bool ValidName(std::string_view name)
{
    if (name.empty() || name.size() > 40)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

bool FieldInLayouts(std::string_view tableField)
{
    const auto dot = tableField.find('.');
    if (dot == std::string_view::npos)
        return false;
    try {
        const std::string list = FieldList(std::string(tableField.substr(0, dot)) + ".DBF");
        const std::string_view field = tableField.substr(dot + 1);
        for (const xbase::FieldDef& def : xbase::parseFieldList(list))
            if (def.name == field)
                return true;
    } catch (const std::exception&) {
    }
    return false;
}

std::string TrimRight(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

namespace {

// One table per section.
const std::vector<MergeRow>& SectionTable(MergeSection section)
{
    // The borrower section of the loan variables, in run order. The slots' rows follow their
    // writers; a remaining or expected slot writes the records it shares with existing slot k only
    // while that slot is free, so the two never describe two liens at once.
    static const std::vector<MergeRow> borrower = {
        {1, "DOC_KIND", "Document kind (B borrower, L lender)", MergeSource::Fixed, "B", "fixed", ""},
        {2, "ACCOUNT", "Borrower account", MergeSource::Field, "BORROWER.ACCOUNT", "text", ""},
        {3, "TODAY", "Today's date", MergeSource::Computation, "today", "long date", ""},
        {4, "B_MR_MRS", "Borrower title", MergeSource::Field, "BORROWER.MR_MRS", "text", ""},
        {5, "B_F_NAME", "Borrower first name", MergeSource::Field, "BORROWER.F_NAME", "text", ""},
        {6, "B_M_NAME", "Borrower middle name", MergeSource::Field, "BORROWER.M_NAME", "text", ""},
        {7, "B_L_NAME", "Borrower last name", MergeSource::Field, "BORROWER.L_NAME", "text", ""},
        {8, "B_AND", "And (when there is a co-borrower)", MergeSource::Fixed, "and", "fixed", "BORROWER.SF_NAME <> ''"},
        {9, "CB_MR_MRS", "Co-borrower title", MergeSource::Field, "BORROWER.SMR_MRS", "text", ""},
        {10, "CB_F_NAME", "Co-borrower first name", MergeSource::Field, "BORROWER.SF_NAME", "text", ""},
        {11, "CB_M_NAME", "Co-borrower middle name", MergeSource::Field, "BORROWER.SM_NAME", "text", ""},
        {12, "CB_L_NAME", "Co-borrower last name", MergeSource::Field, "BORROWER.SL_NAME", "text", ""},
        {13, "PRES_STREET", "Present street", MergeSource::Field, "BORROWER.PRES_STRET", "text", ""},
        {14, "PRES_ADD2", "Present address line 2", MergeSource::Field, "BORROWER.PRES_ADD2", "text", ""},
        {15, "PRES_CITY_LINE", "Present city, state and zip", MergeSource::Computation, "present city line", "text", ""},
        {880, "PRES_CITY", "Present city", MergeSource::Field, "BORROWER.PRES_CITY", "text", ""},
        {881, "PRES_ST", "Present state", MergeSource::Field, "BORROWER.PRES_ST", "text", ""},
        {882, "PRES_ZIP", "Present zip", MergeSource::Field, "BORROWER.PRES_ZIP", "text", ""},
        {16, "WORK_NO", "Work phone", MergeSource::Field, "BORROWER.WORK_NO", "text", ""},
        {17, "HOME_NO", "Home phone", MergeSource::Field, "BORROWER.HOME_NO", "text", ""},
        {645, "B_EMAIL", "Borrower e-mail", MergeSource::Field, "BORROWER.EMAIL", "text", ""},
        {647, "WEB_PWDB", "Borrower web access password", MergeSource::Field, "BORROWER.WEB_PWDB", "text", ""},
        {649, "NO_P1098_YES", "No P1098 (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.NO_P1098"},
        {650, "NO_P1098_NO", "No P1098 (no)", MergeSource::Fixed, "XX", "mark", "not BORROWER.NO_P1098"},
        {651, "NO_M1098_YES", "No M1098 (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.NO_M1098"},
        {652, "NO_M1098_NO", "No M1098 (no)", MergeSource::Fixed, "XX", "mark", "not BORROWER.NO_M1098"},
        {18, "B_PROP_STREET", "Property street (borrower)", MergeSource::Field, "BORROWER.PROP_STRET", "text", ""},
        {19, "B_PROP_CITY_LINE", "Property city, state and zip (borrower)", MergeSource::Computation, "property city line", "text", ""},
        {883, "B_PROP_CITY", "Property city (borrower)", MergeSource::Field, "BORROWER.PROP_CITY", "text", ""},
        {884, "B_PROP_ST", "Property state (borrower)", MergeSource::Field, "BORROWER.PROP_ST", "text", ""},
        {885, "B_PROP_ZIP", "Property zip (borrower)", MergeSource::Field, "BORROWER.PROP_ZIP", "text", ""},
        {68, "SS_NUM", "Borrower social security number", MergeSource::Field, "BORROWER.SS_NUM", "text", ""},
        {209, "DELINQ_YES", "Delinquent (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.DEL"},
        {210, "DELINQ_NO", "Delinquent (no)", MergeSource::Fixed, "XX", "mark", "not BORROWER.DEL"},
        {236, "EMP_TITLE", "Employment title", MergeSource::Field, "BORROWER.EMP_TITLE", "text", ""},
        {237, "EMP_CITY", "Employer city", MergeSource::Field, "BORROWER.EMP_CITY", "text", ""},
        {238, "EMP_NAME", "Employer name", MergeSource::Field, "BORROWER.EMP_NAME", "text", ""},
        {239, "EMP_ADDR", "Employer address", MergeSource::Field, "BORROWER.EMP_ADDR", "text", ""},
        {240, "YRS_AT_JOB", "Years at job", MergeSource::Field, "BORROWER.YRS_AT_JOB", "\"##0.0\"", ""},
        {241, "YRS_AT_J_S", "Years at job (co-borrower)", MergeSource::Field, "BORROWER.YRS_AT_J_S", "\"##0.0\"", ""},
        {242, "YRS_AT_PRO", "Years in profession", MergeSource::Field, "BORROWER.YRS_AT_PRO", "\"##0.0\"", ""},
        {243, "YRS_AT_P_S", "Years in profession (co-borrower)", MergeSource::Field, "BORROWER.YRS_AT_P_S", "\"##0.0\"", ""},
        {265, "B_PMT_1", "Borrower payment 1", MergeSource::Field, "BORROWER.B_PMT_1", "N2", ""},
        {266, "CR_PMT_1", "Creditor payment 1", MergeSource::Field, "BORROWER.CR_PMT_1", "N2", ""},
        {267, "B_PMT_2", "Borrower payment 2", MergeSource::Field, "BORROWER.B_PMT_2", "N2", ""},
        {268, "CR_PMT_2", "Creditor payment 2", MergeSource::Field, "BORROWER.CR_PMT_2", "N2", ""},
        {269, "B_PMT_3", "Borrower payment 3", MergeSource::Field, "BORROWER.B_PMT_3", "N2", ""},
        {270, "CR_PMT_3", "Creditor payment 3", MergeSource::Field, "BORROWER.CR_PMT_3", "N2", ""},
        {271, "B_PMT_4", "Borrower payment 4", MergeSource::Field, "BORROWER.B_PMT_4", "N2", ""},
        {272, "CR_PMT_4", "Creditor payment 4", MergeSource::Field, "BORROWER.CR_PMT_4", "N2", ""},
        {273, "B_PMT_5", "Borrower payment 5", MergeSource::Field, "BORROWER.B_PMT_5", "N2", ""},
        {274, "CR_PMT_5", "Creditor payment 5", MergeSource::Field, "BORROWER.CR_PMT_5", "text", ""},
        {275, "NET_WORTH", "Net worth", MergeSource::Field, "BORROWER.NET_WORTH", "text", ""},
        {276, "SUBORD_YES", "Subordination (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.SUBORD"},
        {278, "SUBORD_TXT", "Subordination text", MergeSource::Field, "BORROWER.SUBORD_TXT", "text", "BORROWER.SUBORD"},
        {277, "SUBORD_NO", "Subordination (no)", MergeSource::Fixed, "XX", "mark", "not BORROWER.SUBORD"},
        {296, "MARK_296", "Always marked", MergeSource::Fixed, "XX", "mark", ""},
        {281, "RENT", "Rent", MergeSource::Field, "BORROWER.RENT", "N2", ""},
        {282, "CHARGE_PMT", "Charge account payments", MergeSource::Field, "BORROWER.CHARGE_PMT", "N2", ""},
        {283, "MORT_PMT", "Mortgage payments", MergeSource::Field, "BORROWER.MORT_PMT", "N2", ""},
        {284, "CHILD_PMT", "Child support", MergeSource::Field, "BORROWER.CHILD_PMT", "N2", ""},
        {285, "LIFE_I_PMT", "Life insurance", MergeSource::Field, "BORROWER.LIFE_I_PMT", "N2", ""},
        {286, "VEHIC_PMT", "Vehicle payments", MergeSource::Field, "BORROWER.VEHIC_PMT", "N2", ""},
        {287, "OTHER_PMT", "Other payments", MergeSource::Field, "BORROWER.OTHER_PMT", "N2", ""},
        {288, "OTHER_DES", "Other payments description", MergeSource::Field, "BORROWER.OTHER_DES", "text", ""},
        {289, "TOT_INC", "Total income", MergeSource::Field, "BORROWER.TOT_INC", "N2", ""},
        {290, "TOT_EXP", "Total expenses", MergeSource::Field, "BORROWER.TOT_EXP", "N2", ""},
        {291, "BANKRUPT_YES", "Bankruptcy (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.BANKRUPT"},
        {293, "BR_TYPE_YES", "Bankruptcy type (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.BANKRUPT and BORROWER.BR_TYPE"},
        {294, "BR_TYPE_NO", "Bankruptcy type (no)", MergeSource::Fixed, "XX", "mark", "BORROWER.BANKRUPT and not BORROWER.BR_TYPE"},
        {292, "BANKRUPT_NO", "Bankruptcy (no)", MergeSource::Fixed, "XX", "mark", "not BORROWER.BANKRUPT"},
        {295, "CORP_YES", "Corporation", MergeSource::Fixed, "XX", "mark", "BORROWER.CORP"},
        {297, "CORP_BAL", "Corporation balance sheet date", MergeSource::Field, "BORROWER.CORP_BAL", "text", "BORROWER.CORP"},
        {298, "CORP_INC", "Corporation income", MergeSource::Field, "BORROWER.CORP_INC", "text", "BORROWER.CORP"},
        {299, "CORP_AUDIT_YES", "Corporation audited (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.CORP and BORROWER.CORP_AUDIT"},
        {300, "CORP_AUDIT_NO", "Corporation audited (no)", MergeSource::Fixed, "XX", "mark", "BORROWER.CORP and not BORROWER.CORP_AUDIT"},
        {312, "PO_ENC_YES", "Payoff encumbrance (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.PO_ENC"},
        {313, "PO_ENC_NO", "Payoff encumbrance (no)", MergeSource::Fixed, "XX", "mark", "not BORROWER.PO_ENC"},
        {314, "PO_DEL_YES", "Payoff delinquent (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.PO_DEL"},
        {316, "PO_NUMD", "Payoff number delinquent", MergeSource::Field, "BORROWER.PO_NUMD", "text", "BORROWER.PO_DEL"},
        {580, "PO_NATUR", "Payoff nature", MergeSource::Field, "BORROWER.PO_NATUR", "text", "BORROWER.PO_DEL"},
        {581, "PO_BAL", "Payoff balance", MergeSource::Field, "BORROWER.PO_BAL", "N2", "BORROWER.PO_DEL"},
        {582, "PO_TOTAL", "Payoff total", MergeSource::Field, "BORROWER.PO_TOTAL", "N2", "BORROWER.PO_DEL"},
        {583, "PO_NEED", "Payoff needed", MergeSource::Field, "BORROWER.PO_NEED", "N2", "BORROWER.PO_DEL"},
        {317, "PO_NEED_YES", "Payoff needed (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.PO_DEL and BORROWER.PO_NEED > 0"},
        {318, "PO_NEED_NO", "Payoff needed (no)", MergeSource::Fixed, "XX", "mark", "BORROWER.PO_DEL and BORROWER.PO_NEED <= 0"},
        {319, "DEL_CUR_YES", "Delinquency cured (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.PO_DEL and BORROWER.DEL_CUR"},
        {320, "DEL_CUR_NO", "Delinquency cured (no)", MergeSource::Fixed, "XX", "mark", "BORROWER.PO_DEL and not BORROWER.DEL_CUR"},
        {321, "PO_SOURCE", "Payoff source", MergeSource::Field, "BORROWER.PO_SOURCE", "text", "BORROWER.PO_DEL"},
        {315, "PO_DEL_NO", "Payoff delinquent (no)", MergeSource::Fixed, "XX", "mark", "not BORROWER.PO_DEL"},
        {450, "COBORR2", "Co-borrower 2", MergeSource::Field, "BORROWER.COBORR2", "text", ""},
        {451, "COBORR3", "Co-borrower 3", MergeSource::Field, "BORROWER.COBORR3", "text", ""},
        {452, "COBORR4", "Co-borrower 4", MergeSource::Field, "BORROWER.COBORR4", "text", ""},
        {453, "COBORR5", "Co-borrower 5", MergeSource::Field, "BORROWER.COBORR5", "text", ""},
        {454, "PROP2A", "Property 2 address", MergeSource::Field, "BORROWER.PROP2A", "text", ""},
        {455, "PROP2D", "Property 2 description", MergeSource::Field, "BORROWER.PROP2D", "text", ""},
        {456, "PROP3A", "Property 3 address", MergeSource::Field, "BORROWER.PROP3A", "text", ""},
        {457, "PROP3D", "Property 3 description", MergeSource::Field, "BORROWER.PROP3D", "text", ""},
        {799, "DOB", "Borrower date of birth", MergeSource::Field, "BORROWER.DOB", "text", ""},
    };
    static const std::vector<MergeRow> company = {
        {80, "CO_NAME", "Company name", MergeSource::Computation, "company name", "text", ""},
        {81, "CO_STREET", "Company street", MergeSource::Field, "COMPANY.CO_STREET", "text", ""},
        {82, "CO_CITY", "Company city", MergeSource::Field, "COMPANY.CO_CITY", "text", ""},
        {83, "CO_STATE", "Company state", MergeSource::Field, "COMPANY.CO_STATE", "text", ""},
        {84, "CO_PHONE", "Company phone", MergeSource::Field, "COMPANY.CO_PHONE", "text", ""},
        {85, "CO_LICENSE", "Company licence", MergeSource::Field, "COMPANY.CO_LICENSE", "text", ""},
        {86, "CO_OPER", "Company operator", MergeSource::Field, "COMPANY.CO_OPER", "text", ""},
        {87, "CO_FAX", "Company fax", MergeSource::Field, "COMPANY.CO_FAX", "text", ""},
        {577, "CO_TAX_ID", "Company tax id", MergeSource::Field, "COMPANY.ID", "text", ""},
        {578, "CO_BANK_N", "Company bank", MergeSource::Field, "COMPANY.CO_BANK_N", "text", ""},
        {671, "CO_NMLS_NUM", "Company NMLS number", MergeSource::Field, "COMPANY.NMLS_NUM", "text", ""},
        {890, "CO_DTOTPOINTS", "Company default text DTOTPOINTS", MergeSource::Field, "COMPANY.DTOTPOINTS", "text", ""},
        {891, "CO_DLENDORIG", "Company default text DLENDORIG", MergeSource::Field, "COMPANY.DLENDORIG", "text", ""},
        {892, "CO_DAPP_FEE", "Company default text DAPP_FEE", MergeSource::Field, "COMPANY.DAPP_FEE", "text", ""},
        {893, "CO_DCR_REPORT", "Company default text DCR_REPORT", MergeSource::Field, "COMPANY.DCR_REPORT", "text", ""},
        {894, "CO_DLENDINSP", "Company default text DLENDINSP", MergeSource::Field, "COMPANY.DLENDINSP", "text", ""},
        {895, "CO_DPROC_FEE", "Company default text DPROC_FEE", MergeSource::Field, "COMPANY.DPROC_FEE", "text", ""},
        {896, "CO_DUNDERWRIT", "Company default text DUNDERWRIT", MergeSource::Field, "COMPANY.DUNDERWRIT", "text", ""},
        {897, "CO_DWIREFEE", "Company default text DWIREFEE", MergeSource::Field, "COMPANY.DWIREFEE", "text", ""},
        {898, "CO_DTAX_SERV", "Company default text DTAX_SERV", MergeSource::Field, "COMPANY.DTAX_SERV", "text", ""},
        {899, "CO_DCREDIT_IN", "Company default text DCREDIT_IN", MergeSource::Field, "COMPANY.DCREDIT_IN", "text", ""},
        {900, "CO_DHAZARD_IN", "Company default text DHAZARD_IN", MergeSource::Field, "COMPANY.DHAZARD_IN", "text", ""},
        {901, "CO_DPROP_TAXE", "Company default text DPROP_TAXE", MergeSource::Field, "COMPANY.DPROP_TAXE", "text", ""},
        {902, "CO_DVA_FUNDIN", "Company default text DVA_FUNDIN", MergeSource::Field, "COMPANY.DVA_FUNDIN", "text", ""},
        {903, "CO_DMOR_RESER", "Company default text DMOR_RESER", MergeSource::Field, "COMPANY.DMOR_RESER", "text", ""},
        {904, "CO_DPEST_INSP", "Company default text DPEST_INSP", MergeSource::Field, "COMPANY.DPEST_INSP", "text", ""},
        {905, "CO_DBENE_STAT", "Company default text DBENE_STAT", MergeSource::Field, "COMPANY.DBENE_STAT", "text", ""},
        {906, "CO_DRECON", "Company default text DRECON", MergeSource::Field, "COMPANY.DRECON", "text", ""},
        {907, "CO_DCREDIT_LI", "Company default text DCREDIT_LI", MergeSource::Field, "COMPANY.DCREDIT_LI", "text", ""},
    };
    static const std::vector<MergeRow> investor = {
        {1, "DOC_KIND", "Document kind (B borrower, L lender)", MergeSource::Fixed, "L", "fixed", ""},
        {3, "TODAY", "Today's date", MergeSource::Computation, "today", "long date", ""},
        {37, "INV_NUM", "Investor number", MergeSource::Field, "INVESTOR.INV_NUM", "text", ""},
        {38, "INV_NAME", "Investor name", MergeSource::Field, "INVESTOR.INV_NAME", "text", ""},
        {39, "INV_CO", "Investor company", MergeSource::Field, "INVESTOR.INV_CO", "text", ""},
        {40, "INV_STREET", "Investor street", MergeSource::Field, "INVESTOR.INV_STREET", "text", ""},
        {41, "INV_CITY_LINE", "Investor city, state and zip", MergeSource::Computation, "investor city line", "text", ""},
        {44, "INV_DEAR", "Investor salutation", MergeSource::Field, "INVESTOR.INV_DEAR", "text", ""},
        {233, "INV_SSN", "Investor tax id", MergeSource::Field, "INVESTOR.INV_SSN", "text", ""},
        {235, "PAY_TO_1", "Payee 1", MergeSource::Field, "INVESTOR.PAY_TO_1", "text", ""},
        {363, "VESTING", "Vesting", MergeSource::Field, "INVESTOR.VESTING", "text", ""},
        {364, "INV_PHONE", "Investor phone", MergeSource::Field, "INVESTOR.INV_PHONE", "text", ""},
        {365, "COUNSELOR", "Counselor", MergeSource::Field, "INVESTOR.COUNSELOR", "text", ""},
        {366, "COMMENTS", "Investor comments", MergeSource::Field, "INVESTOR.COMMENTS", "text", ""},
        {458, "COUNS_LIC", "Counselor licence", MergeSource::Field, "INVESTOR.COUNS_LIC", "text", ""},
        {459, "VESTING2", "Vesting 2", MergeSource::Field, "INVESTOR.VESTING2", "text", ""},
        {460, "VESTING3", "Vesting 3", MergeSource::Field, "INVESTOR.VESTING3", "text", ""},
        {513, "PAY_TO_2", "Payee 2", MergeSource::Field, "INVESTOR.PAY_TO_2", "text", ""},
        {514, "PAY_TO_3", "Payee 3", MergeSource::Field, "INVESTOR.PAY_TO_3", "text", ""},
        {515, "PAY_TO_4", "Payee 4", MergeSource::Field, "INVESTOR.PAY_TO_4", "text", ""},
        {516, "INV_PHONE2", "Investor phone 2", MergeSource::Field, "INVESTOR.INV_PHONE2", "text", ""},
        {517, "INV_FAX", "Investor fax", MergeSource::Field, "INVESTOR.INV_FAX", "text", ""},
        {576, "REF_NAME", "Investor referred by", MergeSource::Field, "INVESTOR.REF_NAME", "text", ""},
        {646, "INV_EMAIL", "Investor e-mail", MergeSource::Field, "INVESTOR.EMAIL", "text", ""},
    };
    static const std::vector<MergeRow> feetotals = {
        {623, "AMT_FINANCED", "Amount financed", MergeSource::Computation, "amount financed", "money", ""},
        {624, "NET_PROCEEDS", "Net proceeds", MergeSource::Computation, "net proceeds", "money", ""},
        {625, "REFI_PAYOFF", "Refinance payoff", MergeSource::Computation, "refinance payoff", "money", ""},
        {626, "OTHER_COSTS", "Other costs", MergeSource::Computation, "other costs", "money", ""},
        {627, "FINANCE_CHARGES", "Finance charges", MergeSource::Computation, "finance charges", "money", ""},
    };
    static const std::vector<MergeRow> slot1 = {
        {135, "ENC1_NATURE", "Encumbrance 1 nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {139, "ENC1_TYPE", "Encumbrance 1 type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {143, "ENC1_HOLDER", "Encumbrance 1 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {147, "ENC1_BALANCE", "Encumbrance 1 balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {163, "ENC1_MATURITY", "Encumbrance 1 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "long date", ""},
        {376, "ENC1_HOLDER_ST", "Encumbrance 1 holder st", MergeSource::Field, "ENCUMBER.ORIG_W_ST", "text", ""},
        {380, "ENC1_HOLDER_CTY", "Encumbrance 1 holder cty", MergeSource::Field, "ENCUMBER.ORIG_W_CTY", "text", ""},
        {384, "ENC1_REC_BOOK", "Encumbrance 1 rec book", MergeSource::Field, "ENCUMBER.REC_BOOK", "text", ""},
        {388, "ENC1_REC_PAGE", "Encumbrance 1 rec page", MergeSource::Field, "ENCUMBER.REC_PAGE", "text", ""},
        {392, "ENC1_REC_COUNTY", "Encumbrance 1 rec county", MergeSource::Field, "ENCUMBER.REC_COUNTY", "text", ""},
        {396, "ENC1_TRUSTEE", "Encumbrance 1 trustee", MergeSource::Field, "ENCUMBER.TRUSTEE", "text", ""},
        {400, "ENC1_TRUST_ST", "Encumbrance 1 trust st", MergeSource::Field, "ENCUMBER.TRUST_ST", "text", ""},
        {404, "ENC1_TRUST_CTY", "Encumbrance 1 trust cty", MergeSource::Field, "ENCUMBER.TRUST_CTY", "text", ""},
        {473, "ENC1_REC_NUM", "Encumbrance 1 rec num", MergeSource::Field, "ENCUMBER.REC_NUM", "text", ""},
        {477, "ENC1_REC_DATE", "Encumbrance 1 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", ""},
        {496, "ENC1_TERM", "Encumbrance 1 term", MergeSource::Field, "ENCUMBER.ORIG_TERM", "text", ""},
        {497, "ENC1_PMT_PERIOD", "Encumbrance 1 pmt period", MergeSource::Field, "ENCUMBER.ORIG_PMTPR", "text", ""},
        {498, "ENC1_BALLOON_DATE", "Encumbrance 1 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", ""},
        {499, "ENC1_DEL_MONTHS", "Encumbrance 1 del months", MergeSource::Field, "ENCUMBER.DEL_MO", "text", ""},
        {555, "ENC1_ADJ_FIX", "Encumbrance 1 adj fix", MergeSource::Field, "ENCUMBER.ADJ_FIX", "text", ""},
        {556, "ENC1_TAX_INS", "Encumbrance 1 tax ins", MergeSource::Field, "ENCUMBER.TAX_INS", "text", ""},
        {557, "ENC1_DEL_AMT", "Encumbrance 1 del amt", MergeSource::Field, "ENCUMBER.DEL_AMT", "money", ""},
        {558, "ENC1_TRUST_LOAN_NO", "Encumbrance 1 trust loan no", MergeSource::Field, "ENCUMBER.TRUST_LNNO", "text", ""},
        {559, "ENC1_TRUST_PHONE", "Encumbrance 1 trust phone", MergeSource::Field, "ENCUMBER.TRUST_PHNO", "text", ""},
    };
    static const std::vector<MergeRow> slot2 = {
        {136, "ENC2_NATURE", "Encumbrance 2 nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {140, "ENC2_TYPE", "Encumbrance 2 type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {144, "ENC2_HOLDER", "Encumbrance 2 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {148, "ENC2_BALANCE", "Encumbrance 2 balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {164, "ENC2_MATURITY", "Encumbrance 2 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "long date", ""},
        {377, "ENC2_HOLDER_ST", "Encumbrance 2 holder st", MergeSource::Field, "ENCUMBER.ORIG_W_ST", "text", ""},
        {381, "ENC2_HOLDER_CTY", "Encumbrance 2 holder cty", MergeSource::Field, "ENCUMBER.ORIG_W_CTY", "text", ""},
        {385, "ENC2_REC_BOOK", "Encumbrance 2 rec book", MergeSource::Field, "ENCUMBER.REC_BOOK", "text", ""},
        {389, "ENC2_REC_PAGE", "Encumbrance 2 rec page", MergeSource::Field, "ENCUMBER.REC_PAGE", "text", ""},
        {393, "ENC2_REC_COUNTY", "Encumbrance 2 rec county", MergeSource::Field, "ENCUMBER.REC_COUNTY", "text", ""},
        {397, "ENC2_TRUSTEE", "Encumbrance 2 trustee", MergeSource::Field, "ENCUMBER.TRUSTEE", "text", ""},
        {401, "ENC2_TRUST_ST", "Encumbrance 2 trust st", MergeSource::Field, "ENCUMBER.TRUST_ST", "text", ""},
        {405, "ENC2_TRUST_CTY", "Encumbrance 2 trust cty", MergeSource::Field, "ENCUMBER.TRUST_CTY", "text", ""},
        {474, "ENC2_REC_NUM", "Encumbrance 2 rec num", MergeSource::Field, "ENCUMBER.REC_NUM", "text", ""},
        {478, "ENC2_REC_DATE", "Encumbrance 2 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", ""},
        {500, "ENC2_TERM", "Encumbrance 2 term", MergeSource::Field, "ENCUMBER.ORIG_TERM", "text", ""},
        {501, "ENC2_PMT_PERIOD", "Encumbrance 2 pmt period", MergeSource::Field, "ENCUMBER.ORIG_PMTPR", "text", ""},
        {502, "ENC2_BALLOON_DATE", "Encumbrance 2 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", ""},
        {503, "ENC2_DEL_MONTHS", "Encumbrance 2 del months", MergeSource::Field, "ENCUMBER.DEL_MO", "text", ""},
        {560, "ENC2_ADJ_FIX", "Encumbrance 2 adj fix", MergeSource::Field, "ENCUMBER.ADJ_FIX", "text", ""},
        {561, "ENC2_TAX_INS", "Encumbrance 2 tax ins", MergeSource::Field, "ENCUMBER.TAX_INS", "text", ""},
        {562, "ENC2_DEL_AMT", "Encumbrance 2 del amt", MergeSource::Field, "ENCUMBER.DEL_AMT", "money", ""},
        {563, "ENC2_TRUST_LOAN_NO", "Encumbrance 2 trust loan no", MergeSource::Field, "ENCUMBER.TRUST_LNNO", "text", ""},
        {564, "ENC2_TRUST_PHONE", "Encumbrance 2 trust phone", MergeSource::Field, "ENCUMBER.TRUST_PHNO", "text", ""},
    };
    static const std::vector<MergeRow> slot3 = {
        {137, "ENC3_NATURE", "Encumbrance 3 nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {141, "ENC3_TYPE", "Encumbrance 3 type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {145, "ENC3_HOLDER", "Encumbrance 3 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {149, "ENC3_BALANCE", "Encumbrance 3 balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {165, "ENC3_MATURITY", "Encumbrance 3 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "long date", ""},
        {378, "ENC3_HOLDER_ST", "Encumbrance 3 holder st", MergeSource::Field, "ENCUMBER.ORIG_W_ST", "text", ""},
        {382, "ENC3_HOLDER_CTY", "Encumbrance 3 holder cty", MergeSource::Field, "ENCUMBER.ORIG_W_CTY", "text", ""},
        {386, "ENC3_REC_BOOK", "Encumbrance 3 rec book", MergeSource::Field, "ENCUMBER.REC_BOOK", "text", ""},
        {390, "ENC3_REC_PAGE", "Encumbrance 3 rec page", MergeSource::Field, "ENCUMBER.REC_PAGE", "text", ""},
        {394, "ENC3_REC_COUNTY", "Encumbrance 3 rec county", MergeSource::Field, "ENCUMBER.REC_COUNTY", "text", ""},
        {398, "ENC3_TRUSTEE", "Encumbrance 3 trustee", MergeSource::Field, "ENCUMBER.TRUSTEE", "text", ""},
        {402, "ENC3_TRUST_ST", "Encumbrance 3 trust st", MergeSource::Field, "ENCUMBER.TRUST_ST", "text", ""},
        {406, "ENC3_TRUST_CTY", "Encumbrance 3 trust cty", MergeSource::Field, "ENCUMBER.TRUST_CTY", "text", ""},
        {475, "ENC3_REC_NUM", "Encumbrance 3 rec num", MergeSource::Field, "ENCUMBER.REC_NUM", "text", ""},
        {479, "ENC3_REC_DATE", "Encumbrance 3 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", ""},
        {504, "ENC3_TERM", "Encumbrance 3 term", MergeSource::Field, "ENCUMBER.ORIG_TERM", "text", ""},
        {505, "ENC3_PMT_PERIOD", "Encumbrance 3 pmt period", MergeSource::Field, "ENCUMBER.ORIG_PMTPR", "text", ""},
        {506, "ENC3_BALLOON_DATE", "Encumbrance 3 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", ""},
        {507, "ENC3_DEL_MONTHS", "Encumbrance 3 del months", MergeSource::Field, "ENCUMBER.DEL_MO", "text", ""},
        {565, "ENC3_ADJ_FIX", "Encumbrance 3 adj fix", MergeSource::Field, "ENCUMBER.ADJ_FIX", "text", ""},
        {566, "ENC3_TAX_INS", "Encumbrance 3 tax ins", MergeSource::Field, "ENCUMBER.TAX_INS", "text", ""},
        {567, "ENC3_DEL_AMT", "Encumbrance 3 del amt", MergeSource::Field, "ENCUMBER.DEL_AMT", "money", ""},
        {568, "ENC3_TRUST_LOAN_NO", "Encumbrance 3 trust loan no", MergeSource::Field, "ENCUMBER.TRUST_LNNO", "text", ""},
        {569, "ENC3_TRUST_PHONE", "Encumbrance 3 trust phone", MergeSource::Field, "ENCUMBER.TRUST_PHNO", "text", ""},
    };
    static const std::vector<MergeRow> slot4 = {
        {138, "ENC4_NATURE", "Encumbrance 4 nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {142, "ENC4_TYPE", "Encumbrance 4 type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {146, "ENC4_HOLDER", "Encumbrance 4 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {150, "ENC4_BALANCE", "Encumbrance 4 balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {166, "ENC4_MATURITY", "Encumbrance 4 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "long date", ""},
        {379, "ENC4_HOLDER_ST", "Encumbrance 4 holder st", MergeSource::Field, "ENCUMBER.ORIG_W_ST", "text", ""},
        {383, "ENC4_HOLDER_CTY", "Encumbrance 4 holder cty", MergeSource::Field, "ENCUMBER.ORIG_W_CTY", "text", ""},
        {387, "ENC4_REC_BOOK", "Encumbrance 4 rec book", MergeSource::Field, "ENCUMBER.REC_BOOK", "text", ""},
        {391, "ENC4_REC_PAGE", "Encumbrance 4 rec page", MergeSource::Field, "ENCUMBER.REC_PAGE", "text", ""},
        {395, "ENC4_REC_COUNTY", "Encumbrance 4 rec county", MergeSource::Field, "ENCUMBER.REC_COUNTY", "text", ""},
        {399, "ENC4_TRUSTEE", "Encumbrance 4 trustee", MergeSource::Field, "ENCUMBER.TRUSTEE", "text", ""},
        {403, "ENC4_TRUST_ST", "Encumbrance 4 trust st", MergeSource::Field, "ENCUMBER.TRUST_ST", "text", ""},
        {407, "ENC4_TRUST_CTY", "Encumbrance 4 trust cty", MergeSource::Field, "ENCUMBER.TRUST_CTY", "text", ""},
        {476, "ENC4_REC_NUM", "Encumbrance 4 rec num", MergeSource::Field, "ENCUMBER.REC_NUM", "text", ""},
        {480, "ENC4_REC_DATE", "Encumbrance 4 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", ""},
        {508, "ENC4_TERM", "Encumbrance 4 term", MergeSource::Field, "ENCUMBER.ORIG_TERM", "text", ""},
        {509, "ENC4_PMT_PERIOD", "Encumbrance 4 pmt period", MergeSource::Field, "ENCUMBER.ORIG_PMTPR", "text", ""},
        {510, "ENC4_BALLOON_DATE", "Encumbrance 4 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", ""},
        {511, "ENC4_DEL_MONTHS", "Encumbrance 4 del months", MergeSource::Field, "ENCUMBER.DEL_MO", "text", ""},
        {570, "ENC4_ADJ_FIX", "Encumbrance 4 adj fix", MergeSource::Field, "ENCUMBER.ADJ_FIX", "text", ""},
        {571, "ENC4_TAX_INS", "Encumbrance 4 tax ins", MergeSource::Field, "ENCUMBER.TAX_INS", "text", ""},
        {572, "ENC4_DEL_AMT", "Encumbrance 4 del amt", MergeSource::Field, "ENCUMBER.DEL_AMT", "money", ""},
        {573, "ENC4_TRUST_LOAN_NO", "Encumbrance 4 trust loan no", MergeSource::Field, "ENCUMBER.TRUST_LNNO", "text", ""},
        {574, "ENC4_TRUST_PHONE", "Encumbrance 4 trust phone", MergeSource::Field, "ENCUMBER.TRUST_PHNO", "text", ""},
    };
    static const std::vector<MergeRow> slot5 = {
        {143, "ENC1_HOLDER", "Encumbrance 1 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", "slot 1 free"},
        {151, "ENC5_REM_NATURE", "Encumbrance 5 rem nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {155, "ENC5_REM_RATE", "Encumbrance 5 rem rate", MergeSource::Field, "ENCUMBER.ORIG_RATE", "rate", ""},
        {159, "ENC5_REM_PAYMENT", "Encumbrance 5 rem payment", MergeSource::Field, "ENCUMBER.ORIG_PMT", "money", ""},
        {163, "ENC1_MATURITY", "Encumbrance 1 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "long date", "slot 1 free and ENCUMBER.ORIG_MATUR <> ''"},
        {167, "ENC5_REM_BALLOON", "Encumbrance 5 rem balloon", MergeSource::Field, "ENCUMBER.ORIG_BAMT", "money", ""},
        {173, "ENC5_REM_AMOUNT", "Encumbrance 5 rem amount", MergeSource::Field, "ENCUMBER.ORIG_AMT", "money", ""},
        {177, "ENC5_REM_TYPE", "Encumbrance 5 rem type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {181, "ENC5_REM_HOLDER", "Encumbrance 5 rem holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {185, "ENC5_REM_BALANCE", "Encumbrance 5 rem balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {326, "ENC5_BALLOON_YES", "Encumbrance 5 has a balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT <> 0"},
        {327, "ENC5_BALLOON_NO", "Encumbrance 5 has no balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT = 0"},
        {477, "ENC1_REC_DATE", "Encumbrance 1 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", "slot 1 free and ENCUMBER.REC_DATE <> ''"},
        {498, "ENC1_BALLOON_DATE", "Encumbrance 1 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", "slot 1 free and ENCUMBER.ORIG_BALON <> ''"},
    };
    static const std::vector<MergeRow> slot6 = {
        {144, "ENC2_HOLDER", "Encumbrance 2 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", "slot 2 free"},
        {152, "ENC6_REM_NATURE", "Encumbrance 6 rem nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {156, "ENC6_REM_RATE", "Encumbrance 6 rem rate", MergeSource::Field, "ENCUMBER.ORIG_RATE", "rate", ""},
        {160, "ENC6_REM_PAYMENT", "Encumbrance 6 rem payment", MergeSource::Field, "ENCUMBER.ORIG_PMT", "money", ""},
        {164, "ENC2_MATURITY", "Encumbrance 2 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "short date", "slot 2 free and ENCUMBER.ORIG_MATUR <> ''"},
        {168, "ENC6_REM_BALLOON", "Encumbrance 6 rem balloon", MergeSource::Field, "ENCUMBER.ORIG_BAMT", "money", ""},
        {174, "ENC6_REM_AMOUNT", "Encumbrance 6 rem amount", MergeSource::Field, "ENCUMBER.ORIG_AMT", "money", ""},
        {178, "ENC6_REM_TYPE", "Encumbrance 6 rem type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {182, "ENC6_REM_HOLDER", "Encumbrance 6 rem holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {186, "ENC6_REM_BALANCE", "Encumbrance 6 rem balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {328, "ENC6_BALLOON_YES", "Encumbrance 6 has a balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT <> 0"},
        {329, "ENC6_BALLOON_NO", "Encumbrance 6 has no balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT = 0"},
        {478, "ENC2_REC_DATE", "Encumbrance 2 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", "slot 2 free and ENCUMBER.REC_DATE <> ''"},
        {502, "ENC2_BALLOON_DATE", "Encumbrance 2 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", "slot 2 free and ENCUMBER.ORIG_BALON <> ''"},
    };
    static const std::vector<MergeRow> slot7 = {
        {145, "ENC3_HOLDER", "Encumbrance 3 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", "slot 3 free"},
        {153, "ENC7_REM_NATURE", "Encumbrance 7 rem nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {157, "ENC7_REM_RATE", "Encumbrance 7 rem rate", MergeSource::Field, "ENCUMBER.ORIG_RATE", "rate", ""},
        {161, "ENC7_REM_PAYMENT", "Encumbrance 7 rem payment", MergeSource::Field, "ENCUMBER.ORIG_PMT", "money", ""},
        {165, "ENC3_MATURITY", "Encumbrance 3 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "short date", "slot 3 free and ENCUMBER.ORIG_MATUR <> ''"},
        {169, "ENC7_REM_BALLOON", "Encumbrance 7 rem balloon", MergeSource::Field, "ENCUMBER.ORIG_BAMT", "money", ""},
        {175, "ENC7_REM_AMOUNT", "Encumbrance 7 rem amount", MergeSource::Field, "ENCUMBER.ORIG_AMT", "money", ""},
        {179, "ENC7_REM_TYPE", "Encumbrance 7 rem type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {183, "ENC7_REM_HOLDER", "Encumbrance 7 rem holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {187, "ENC7_REM_BALANCE", "Encumbrance 7 rem balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {330, "ENC7_BALLOON_YES", "Encumbrance 7 has a balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT <> 0"},
        {331, "ENC7_BALLOON_NO", "Encumbrance 7 has no balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT = 0"},
        {479, "ENC3_REC_DATE", "Encumbrance 3 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", "slot 3 free and ENCUMBER.REC_DATE <> ''"},
        {506, "ENC3_BALLOON_DATE", "Encumbrance 3 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", "slot 3 free and ENCUMBER.ORIG_BALON <> ''"},
    };
    static const std::vector<MergeRow> slot8 = {
        {146, "ENC4_HOLDER", "Encumbrance 4 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", "slot 4 free"},
        {154, "ENC8_REM_NATURE", "Encumbrance 8 rem nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {158, "ENC8_REM_RATE", "Encumbrance 8 rem rate", MergeSource::Field, "ENCUMBER.ORIG_RATE", "rate", ""},
        {162, "ENC8_REM_PAYMENT", "Encumbrance 8 rem payment", MergeSource::Field, "ENCUMBER.ORIG_PMT", "money", ""},
        {166, "ENC4_MATURITY", "Encumbrance 4 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "short date", "slot 4 free and ENCUMBER.ORIG_MATUR <> ''"},
        {170, "ENC8_REM_BALLOON", "Encumbrance 8 rem balloon", MergeSource::Field, "ENCUMBER.ORIG_BAMT", "money", ""},
        {176, "ENC8_REM_AMOUNT", "Encumbrance 8 rem amount", MergeSource::Field, "ENCUMBER.ORIG_AMT", "money", ""},
        {180, "ENC8_REM_TYPE", "Encumbrance 8 rem type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {184, "ENC8_REM_HOLDER", "Encumbrance 8 rem holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {188, "ENC8_REM_BALANCE", "Encumbrance 8 rem balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {332, "ENC8_BALLOON_YES", "Encumbrance 8 has a balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT <> 0"},
        {333, "ENC8_BALLOON_NO", "Encumbrance 8 has no balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT = 0"},
        {480, "ENC4_REC_DATE", "Encumbrance 4 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", "slot 4 free and ENCUMBER.REC_DATE <> ''"},
        {510, "ENC4_BALLOON_DATE", "Encumbrance 4 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", "slot 4 free and ENCUMBER.ORIG_BALON <> ''"},
    };
    static const std::vector<MergeRow> addendum = {
        {171, "ENC_ADDENDUM", "More encumbrances than slots", MergeSource::Fixed, "XX", "mark", "lien addendum"},
    };
    // The investor's share figures, written after the investor chose one share or all of his.
    static const std::vector<MergeRow> shares = {
        {42, "SHARE_INVESTED", "Amount invested", MergeSource::Computation, "share invested", "share money", ""},
        {43, "SHARE_PERCENT", "Percentage of the loan", MergeSource::Computation, "share percent", "percentage", ""},
        {230, "SHARE_PAYMENT", "Share of the payment", MergeSource::Computation, "share payment", "share money", ""},
        {231, "SHARE_INVESTED_PLUS", "Invested plus payment share, or balloon share", MergeSource::Computation, "share invested plus", "share money", ""},
        {232, "SHARE_SERVICING_FEE", "Servicing fee", MergeSource::Computation, "share fee text", "text", ""},
        {234, "SHARE_OF_LOAN", "Share of the loan amount", MergeSource::Computation, "share of base", "share money", ""},
        {337, "SHARE_OF_NOTE", "Share of the note amount", MergeSource::Computation, "share of note", "percentage", "one share row"},
        {337, "SHARE_OF_NOTE", "Share of the note amount", MergeSource::Computation, "share of note", "share money", "all share rows"},
        {575, "SHARE_SERVICING_MIN", "Servicing fee minimum", MergeSource::Computation, "share fee minimum", "share money", ""},
        {675, "SHARE_OF_BALANCE", "Share of the remaining balance", MergeSource::Computation, "share of balance", "percentage", "all share rows"},
        {338, "SHARE_PPP", "Investor's percentage of prepayment penalties", MergeSource::Computation, "share prepayment", "whole number", ""},
        {339, "SHARE_LATE", "Investor's percentage of late charges", MergeSource::Computation, "share late charge", "whole number", ""},
    };
    static const std::vector<MergeRow> noShares = {
        {261, "NO_DISTRIBUTION", "The loan has no investor share", MergeSource::Fixed, "XX", "mark", ""},
    };
    static const std::vector<MergeRow> none;
    switch (section) {
    case MergeSection::Borrower:
        return borrower;
    case MergeSection::FeeTotals:
        return feetotals;
    case MergeSection::InvestorShares:
        return shares;
    case MergeSection::NoShareRows:
        return noShares;
    case MergeSection::Company:
        return company;
    case MergeSection::Investor:
        return investor;
    case MergeSection::LienSlot1:
        return slot1;
    case MergeSection::LienSlot2:
        return slot2;
    case MergeSection::LienSlot3:
        return slot3;
    case MergeSection::LienSlot4:
        return slot4;
    case MergeSection::LienSlot5:
        return slot5;
    case MergeSection::LienSlot6:
        return slot6;
    case MergeSection::LienSlot7:
        return slot7;
    case MergeSection::LienSlot8:
        return slot8;
    case MergeSection::LienAddendum:
        return addendum;
    default:
        return none;
    }
}

} // namespace

const std::vector<MergeRow>& MergeRows()
{
    // Checked once, when first used: a faulty row would write the wrong record or nothing.
    static const std::vector<MergeRow> rows = [] {
        std::vector<MergeRow> all;
        for (int s = 0; s < static_cast<int>(MergeSection::Count); ++s) {
            const auto& part = SectionTable(static_cast<MergeSection>(s));
            all.insert(all.end(), part.begin(), part.end());
        }
        if (const auto faults = CheckMergeRows(all); !faults.empty())
            throw std::logic_error("merge rows: " + faults.front());
        return all;
    }();
    return rows;
}

const std::vector<MergeRow>& MergeSectionRows(MergeSection section)
{
    MergeRows();
    return SectionTable(section);
}

std::vector<std::string> CheckMergeRows(const std::vector<MergeRow>& rows)
{
    std::vector<std::string> faults;
    std::map<std::string_view, int> recordOfName;
    std::map<int, std::string_view> nameOfRecord;
    for (const MergeRow& row : rows) {
        const std::string at = "record " + std::to_string(row.record) + ": ";
        if (row.record < 1 || row.record > MergeRecordCount)
            faults.push_back(at + "outside 1.." + std::to_string(MergeRecordCount));
        if (!ValidName(row.name))
            faults.push_back(at + "bad name \"" + std::string(row.name) + "\"");
        if (auto it = recordOfName.find(row.name); it != recordOfName.end() && it->second != row.record)
            faults.push_back(at + "name \"" + std::string(row.name) + "\" also names record " +
                             std::to_string(it->second));
        recordOfName.emplace(row.name, row.record);
        if (auto it = nameOfRecord.find(row.record); it != nameOfRecord.end() && it->second != row.name)
            faults.push_back(at + "two names");
        nameOfRecord.emplace(row.record, row.name);
        if (!IsMergeForm(row.form))
            faults.push_back(at + "unknown form \"" + std::string(row.form) + "\"");
        if (row.source == MergeSource::Computation && !IsMergeComputation(row.what))
            faults.push_back(at + "unknown computation \"" + std::string(row.what) + "\"");
        if (row.source == MergeSource::Field && !FieldInLayouts(row.what))
            faults.push_back(at + "field " + std::string(row.what) + " not in the layouts");
        if (const std::string fault = MergeConditionFault(row.condition, FieldInLayouts); !fault.empty())
            faults.push_back(at + fault);
    }
    return faults;
}

namespace {
const MergeRow* RowOf(int record)
{
    for (const MergeRow& row : MergeRows())
        if (row.record == record)
            return &row;
    return nullptr;
}
} // namespace

std::string MergeFieldName(int record)
{
    if (const MergeRow* row = RowOf(record))
        return std::string(row->name);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "UNUSED_%04d", record);
    return buffer;
}

std::string MergeFieldDescription(int record)
{
    if (const MergeRow* row = RowOf(record))
        return std::string(row->description);
    return "(not used)";
}

MergeStatus ThrottledStatus(std::function<void(const std::string&)> show, std::function<void()> repaint,
                            std::chrono::milliseconds every)
{
    using Clock = std::chrono::steady_clock;
    auto last = std::make_shared<Clock::time_point>(Clock::now() - every);
    return [show = std::move(show), repaint = std::move(repaint), every, last](const std::string& text) {
        if (show)
            show(text);
        const auto now = Clock::now();
        if (now - *last >= every) {
            *last = now;
            if (repaint)
                repaint();
        }
    };
}

std::string MergeValueText(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value)
        if (c != '!' && c != '"')
            out += c;
    return out;
}

void SetMergeValue(xbase::Table& table, int number, std::string_view value)
{
    table.go(static_cast<std::uint32_t>(number));
    table.edit();
    table.setString("FIELD_VALU", value.substr(0, 70));
    table.post();
}

void WriteMergeVariable(xbase::Table& table, int number, std::string_view value, const MergeStatus& status)
{
    if (status)
        status("Writing record# " + std::to_string(number));
    SetMergeValue(table, number, MergeValueText(value));
}

void ClearMergeVariables(xbase::Table& table, const MergeStatus& status)
{
    ExtendMergeTable(table);
    for (int n = 1; n <= MergeRecordCount; ++n)
        WriteMergeVariable(table, n, "", status);
}

void BlankMergeTable(xbase::Table& table)
{
    for (table.first(); !table.eof(); table.next()) {
        table.edit();
        table.setString("FIELD_VALU", "");
        table.post();
    }
}

std::vector<std::string> MergeValues(xbase::Table& table)
{
    std::vector<std::string> values;
    values.reserve(table.recordCount());
    for (table.first(); !table.eof(); table.next())
        values.push_back(TrimRight(table.asString("FIELD_VALU")));
    return values;
}

xbase::CreateOptions MergeTableOptions()
{
    xbase::CreateOptions options;
    options.codePage = xbase::CodePage::Win1252;
    return options;
}

void CreateMergeTable(const std::string& folder)
{
    const std::string path = FileInFolder(folder, MergeTableFile);
    xbase::createTable(path, FieldList(MergeTableFile), MergeTableOptions());
    xbase::Table table(path);
    table.open(xbase::OpenMode::Exclusive);
    ExtendMergeTable(table);
    table.close();
}

int ExtendMergeTable(xbase::Table& table)
{
    int added = 0;
    for (int n = static_cast<int>(table.recordCount()) + 1; n <= MergeRecordCount; ++n, ++added) {
        table.append();
        table.setString("FIELD_DESC", MergeFieldDescription(n));
        table.setString("FIELD_VALU", "");
        table.post();
    }
    return added;
}

MergeTableLock::~MergeTableLock()
{
    Release();
}

bool MergeTableLock::Acquire(const std::string& dataFolder, std::chrono::milliseconds wait)
{
    if (fd_ >= 0)
        return true;
    const std::string path = FileInFolder(dataFolder, MergeTableFile);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("Cannot open " + path + ": " + std::strerror(errno));
    bool granted = false;
    try {
        granted = xbase::lockRange(fd, xbase::lockbyte::Content, 1, xbase::LockType::Write, wait, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (!granted) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void MergeTableLock::Release()
{
    if (fd_ < 0)
        return;
    xbase::unlockRange(fd_, xbase::lockbyte::Content, 1);
    ::close(fd_);
    fd_ = -1;
}

} // namespace core
