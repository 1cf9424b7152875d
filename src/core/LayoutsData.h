#pragma once
// The field lists behind core::FieldList; see LayoutsCore.cpp and its siblings.
#include <string_view>

namespace core::layout_data {

extern const std::string_view kCompany;
extern const std::string_view kUsers;
extern const std::string_view kLookup;
extern const std::string_view kReports;
extern const std::string_view kTasks;
extern const std::string_view kTaud;
extern const std::string_view kTrptGen;
extern const std::string_view kTempChk;
extern const std::string_view kTempChkE;
extern const std::string_view kTempShar;
extern const std::string_view kBorrower;
extern const std::string_view kLoan;
extern const std::string_view kProperty;
extern const std::string_view kCommerc;
extern const std::string_view kEncumber;
extern const std::string_view kCrossP;
extern const std::string_view kCrossE;
extern const std::string_view kInvestor;
extern const std::string_view kShare;
extern const std::string_view kIFund;
extern const std::string_view kNotes;
extern const std::string_view kTBill;
extern const std::string_view kReferral;
extern const std::string_view kInventory;
extern const std::string_view kServFile;
extern const std::string_view kChkFile;
extern const std::string_view kChkHist;
extern const std::string_view kUnappli;
extern const std::string_view kPostUndo;
extern const std::string_view kWpDocs;
extern const std::string_view kWpTable;
extern const std::string_view kAcctLink;
extern const std::string_view kBankTrst;
extern const std::string_view kTrust1;
extern const std::string_view kVendor;
extern const std::string_view kWebQv;
extern const std::string_view kWebQvPw;
extern const std::string_view kWebQvBorExpanded;
extern const std::string_view kWebQvBor;
extern const std::string_view kWebQvBPm;
extern const std::string_view kWebQvInvExpanded;
extern const std::string_view kWebQvInv;
extern const std::string_view kWebQvISt;
extern const std::string_view kWebQvIPm;
extern const std::string_view kWebQvIPo;
extern const std::string_view kWebQvIPoExpanded;
extern const std::string_view kWebQvIPoExpandedJostevik;
extern const std::string_view kWebQvX1;

} // namespace core::layout_data
