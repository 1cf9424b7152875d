#pragma once
// The regulator's 852 report of multi-lender transactions: five level-of-business figures over
// the loans and the payment ledger, the 20 lines of its text table and the runs of its reports.
// It shares the 881 report's terms (DOC filter, reported amount) and its line writer.
#include "core/ReportRunner.h"
#include "reports/ReportDialog.h"
#include "tax/Dre881.h"

#include <string>
#include <vector>

class TData;

namespace tax {

// The 30/360 day count from the start to three days after the end, in whole months of 30 days;
// at least 1.
int Dre852Months(base::Date start, base::Date end);

struct Dre852Figures {
    long long serviced = 0;      // 1. loans being serviced
    double principal = 0;        // 2. aggregate principal loan amount (reported amounts)
    base::Currency paymentsDue;  // 3. aggregate payments due: payment x months / months of its period
    long long persons = 0;       // 4. persons entitled to these payments (BENE_NUM)
    long long funded = 0;        // 5. multi-lender loans funded, note sales included
    int months = 1;
    bool aborted = false;
};

// The payments one loan falls due for in `months` months: its PAYMENT times the months, divided
// by the months of its PER_PERIOD, rounded once to cents.
base::Currency Dre852PaymentsDue(const std::string& perPeriod, base::Currency payment, int months);

// The loan pass (item 5) and the payment pass (items 1 to 4). Acquires COMPANY, LOAN and SERVFILE
// and gives them back, tags and positions as they were (SERVFILE's tag "ACCOUNT"), also when
// it fails. `step` is asked before each row (loans + payments in all).
Dre852Figures ComputeDre852(TData& data, const Dre881Options& o, const Dre881RowStep& step = {});

// "%9d": right-aligned in 9.
std::string Format9d(long long n);

// The 20 lines of the summary text, in order.
std::vector<std::string> Dre852Lines(const Dre852Figures& f, const std::string& companyName, base::Date start,
                                     base::Date end, base::Date today);

// The summary over the user's T.DBF: "QV_852.Rpt", or "QX_852.Rpt" when the first is missing.
core::ReportRequest Dre852SummaryRequest(const std::string& textFolder);
// "QX_852_" + (item + 1) + ".Rpt" with StartDate, EndDate, lInclDoc and CompanyName.
core::ReportRequest Dre852BreakdownRequest(int selectorItem, base::Date start, base::Date end, bool inclDoc,
                                           const std::string& companyName);

} // namespace tax
