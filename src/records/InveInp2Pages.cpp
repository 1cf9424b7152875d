#include "records/InveInp2Pages.h"

namespace records {

namespace {

using C = FieldControl;

constexpr PageInfo kPages[] = {
    {"tsInvestorInfo", "Investor Info"},
    {"tsAddlInfo", "Add'l Info"},
};

constexpr const char* kInfo = "tsInvestorInfo";
constexpr const char* kAddl = "tsAddlInfo";
constexpr const char* kPayTo = "Make Checks Out To";
constexpr const char* kDeposit = "Direct Deposit";
constexpr const char* kQuestionnaire = "Investor suitability questionnaire";
constexpr const char* kVesting = "Enter How Title Will Be Held For This Investor:";
constexpr const char* kPayToHint = "Type \"SAME\" to repeat above information.";

constexpr InvestorField kFields[] = {
    {kInfo, "", "INV_NAME", C::Edit, "Investor's Name", "i_inv_name", "", false},
    {kInfo, "", "REF_NAME", C::Edit, "Reference Name", "i_ref_name", "", false},
    {kInfo, "", "INV_CO", C::Edit, "Company / Description", "i_inv_co", "", false},
    {kInfo, "", "INV_STREET", C::Edit, "Address", "i_inv_street", "", false, FieldPlace::Line},
    {kInfo, "", "INV_CITY", C::Edit, "City", "i_inv_city", "", false, FieldPlace::Line},
    {kInfo, "", "INV_STATE", C::Edit, "State", "i_inv_state", "", true, FieldPlace::Beside},
    {kInfo, "", "INV_ZIP", C::Edit, "ZIP", "i_inv_zip", "", false, FieldPlace::Beside},
    {kInfo, "", "INV_PHONE", C::Edit, "Phone #", "i_inv_phone", "", false},
    {kInfo, "", "INV_PHONE2", C::Edit, "Second Phone #", "i_inv_phone2", "", false},
    {kInfo, "", "INV_FAX", C::Edit, "Fax #", "i_inv_fax", "", false},
    {kInfo, kPayTo, "PAY_TO_1", C::Edit, "", "i_pay_to_1", kPayToHint, false},
    {kInfo, kPayTo, "PAY_TO_2", C::Edit, "", "i_pay_to_2", kPayToHint, false},
    {kInfo, kPayTo, "PAY_TO_3", C::Edit, "", "i_pay_to_3", kPayToHint, false},
    {kInfo, kPayTo, "PAY_TO_4", C::Edit, "", "i_pay_to_4", kPayToHint, false},
    {kInfo, "", "INV_SSN", C::Edit, "Tax ID #", "i_inv_ssn", "Do Not include Dashes.", false},
    {kInfo, "", "NO_P1099", C::CheckBox, "Exclude from Printed 1099's", "i_no_p1099", "", false},
    {kInfo, "", "NO_M1099", C::CheckBox, "Exclude from Magnetic 1099's:", "i_no_m1099", "", false},
    {kInfo, "", "INACTIVE", C::CheckBox, "Inactive Investor", "i_inactive", "", false},
    {kInfo, "", "WEB_PWDI", C::Password, "Web Password", "i_web_pwdi", "", true},
    {kInfo, "", "EMAIL", C::Edit, "Email", "i_email", "", false},
    {kInfo, kDeposit, "DIRECT_DEP", C::CheckBox, "Send Direct Deposit Letter  / ACH", "i_direct_dep", "", false},
    {kInfo, kDeposit, "I_BK_NAME", C::Edit, "Investor Bank Info", "i_i_bk_name", "", false},
    {kInfo, kDeposit, "I_BK_ACCT", C::Edit, "Investor Account#", "i_i_bk_acct", "", false},
    {kInfo, kDeposit, "I_BK_ABA", C::Edit, "Bank ABA#", "i_i_bk_aba",
     "8-9 digit routing number. Enter to Create ACH entry", false},
    {kInfo, kDeposit, "DIRECT_PC", C::CheckBox, "Print Check Override", "i_direct_pc", "Override ACH temporarily",
     false},
    {kInfo, kDeposit, "I_BK_TCODE", C::Combo, "Account Type", "i_i_bk_tcode", "", false},
    {kInfo, "", "ERISA", C::CheckBox, "ERISA Investor", "i_erisa", "", false},
    {kInfo, "", "ONECHECK", C::CheckBox, "1 Check", "i_onecheck", "Limit's investor to 1 check if owns over 13 loans",
     false},
    {kAddl, "", "INV_DEAR", C::Edit, "Dear", "i_inv_dear", "", false},
    {kAddl, "", "COMMENTS", C::Edit, "Comments", "i_comments", "", false},
    {kAddl, "", "COUNSELOR", C::Edit, "Counselor", "i_counselor", "", false},
    {kAddl, "", "COUNS_LIC", C::Edit, "License #", "i_couns_lic", "", false},
    {kAddl, kVesting, "VESTING", C::Edit, "", "i_vesting", "", false},
    {kAddl, kVesting, "VESTING2", C::Edit, "", "i_vesting2", "", false},
    {kAddl, kVesting, "VESTING3", C::Edit, "", "i_vesting3", "", false},
    {kAddl, "", "GROUP", C::Edit, "Group", "i_group", "Investor Group code for custom reporting", true},
    {kAddl, kQuestionnaire, "Q_SENT", C::DatePicker, "Form Sent", "i_q_sent", "", false},
    {kAddl, kQuestionnaire, "Q_RETURNED", C::DatePicker, "Returned", "i_q_returned", "", false},
    {kAddl, kQuestionnaire, "Q_REVIEWED", C::DatePicker, "Reviewed", "i_q_reviewed", "", false},
    {kAddl, "", "IMAGE_NAME", C::Edit, "Image Folder", "i_image_name", "", false},
};

} // namespace

std::span<const PageInfo> InvestorWindowPages()
{
    return kPages;
}

std::span<const InvestorField> InvestorWindowFields()
{
    return kFields;
}

std::vector<ComboValue> InvestorComboValues(std::string_view field)
{
    if (field == "I_BK_TCODE")
        return {{"22 = Deposit - Checking", "22"}, {"32 = Deposit - Savings", "32"}};
    return {};
}

} // namespace records
