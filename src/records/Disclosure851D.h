#pragma once
// The values of the multi-property lender disclosure (the regulator's form 851D): records of the
// merge-variable table filled from the account's cross-collateral properties and their senior
// liens.
#include "base/Currency.h"

#include <functional>
#include <string>

class TData;

namespace records {

// Stores one value in merge-variable record n.
using MergeValueSetter = std::function<void(int record, const std::string& value)>;

// A sum as plain currency text: no grouping, no trailing zeros ("120000", "53.3333").
std::string PlainAmountText(base::Currency amount);

// Writes the 851D's records for d.CurAccount from the CROSSP rows the table shows (walked from
// its first row, at most five), restricting CROSSE to each property's senior liens, then the
// equity total and the loan amount of the current LOAN row. False when a property has neither an
// appraised nor a broker value: the message is shown and the records written so far stay.
bool Write851DValues(TData& d, const MergeValueSetter& set);

inline constexpr const char* MsgZeroPropertyValue = "Appraiser Value or Broker Value cannot be zero!";

} // namespace records
