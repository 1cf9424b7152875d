#pragma once
// Small rules of the loan window's fields as plain functions: the "SAME" property address, the
// borrower's income and expense totals, and the messages of the window's field rules.
#include "base/Currency.h"

#include <array>
#include <string>
#include <string_view>

namespace xbase {
class Table;
}

namespace records {

// A property street typed as "same" (any case, blanks around ignored) stands for the present
// address; a street that merely begins with it does not.
bool MeansSameAddress(std::string_view propStreet);

// The borrower's income fields (TOT_INC is their sum) and expense fields of BORROWER besides
// the loan's own payment (TOT_EXP is LOAN.PAYMENT and their sum).
inline constexpr std::array<const char*, 10> kIncomeFields = {"B_PMT_1",  "B_PMT_2",  "B_PMT_3",  "B_PMT_4",
                                                               "B_PMT_5",  "CR_PMT_1", "CR_PMT_2", "CR_PMT_3",
                                                               "CR_PMT_4", "CR_PMT_5"};
inline constexpr std::array<const char*, 7> kExpenseFields = {"RENT",       "CHARGE_PMT", "MORT_PMT", "CHILD_PMT",
                                                               "LIFE_I_PMT", "VEHIC_PMT",  "OTHER_PMT"};
struct IncomeExpense {
    base::Currency TOT_INC;
    base::Currency TOT_EXP;
};
IncomeExpense TotalIncomeAndExpenses(const xbase::Table& borrower, base::Currency loanPayment);

// A zero loan amount is refused on leaving, unless the account is a "Z" account or paid off;
// the message, empty when the amount may stay.
std::string ZeroLoanAmountMessage(base::Currency loanAmt, std::string_view account, std::string_view pipeStat,
                                  std::string_view typeLoan);

inline constexpr const char* MsgNotEnoughRights = "Not enought user rights. Contact an administrator";
inline constexpr const char* MsgZeroRemainingBalance = "Do you want to set loan remaining balance to zero?";
inline constexpr const char* MsgCreateCommercial = "Create Commercial Record for This Loan?";
inline constexpr const char* MsgNoCurrentRecord = "No Current Active Record To Edit!";
inline constexpr const char* MsgEnterPropertyNumber = "Please enter the property# to add!";
inline constexpr const char* MsgLoadSubjectProperty = "Load subject property and encumbrances here? (Only do this once)";
std::string MsgPropertyExists(const std::string& number);

} // namespace records
