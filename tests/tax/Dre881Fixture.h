#pragma once
// The 881 report over the worked example: an Article 7 agent loan serviced in 2025, a DOC
// principal loan, a note sale with its share rows, and the checks paid on them.
#include "tax/Dre881.h"
#include "tax/TaxFixture.h"
#include "xbase/Table.h"

#include <string>
#include <vector>

namespace taxtest {

class Dre881Test : public TaxTest {
public:
    void SetUp() override
    {
        TaxTest::SetUp();
        folder.setCompany({{"CO_NAME", "ACME"}, {"CO_STREET", "100 Main St"}, {"CO_CITY", "Sacramento"},
                           {"CO_STATE", "CA"}});
    }

    // Empties the tables the figures read, for the next case of a table.
    void ClearTables() const
    {
        for (const char* name : {"LOAN.DBF", "SHARE.DBF", "SERVFILE.DBF", "CHK_HIST.DBF", "IFUND.DBF"}) {
            xbase::Table t(folder.file(name));
            t.open(xbase::OpenMode::Exclusive);
            t.emptyTable();
        }
    }

    static base::Date D(int y, int m, int d) { return base::Date::fromYmd(y, m, d); }

    // PPP_1 with "Y" at the given positions (from 1), "N" elsewhere.
    static std::string Flags(std::initializer_list<int> yes, int length = 31)
    {
        std::string s(static_cast<std::size_t>(length), 'N');
        for (int p : yes)
            s[static_cast<std::size_t>(p - 1)] = 'Y';
        return s;
    }

    void Loan(const qvtest::FieldValues& values) const { folder.addRow("LOAN", values); }
    void Deposit(const char* account, const char* date, const char* amount, const qvtest::FieldValues& more = {}) const
    {
        qvtest::FieldValues v = {{"ACCOUNT", account}, {"DEP_DATE", date}, {"AMT_REC", amount}};
        v.insert(v.end(), more.begin(), more.end());
        folder.addRow("SERVFILE", v);
    }
    void Check(const char* account, const char* date, const qvtest::FieldValues& more) const
    {
        qvtest::FieldValues v = {{"ACCOUNT", account}, {"INV_NUM", "INV001"}, {"CHK_DATE", date}};
        v.insert(v.end(), more.begin(), more.end());
        folder.addRow("CHK_HIST", v);
    }

    // Loan 2001: Article 7, agent, three lenders, a refinance with a balloon, serviced in 2025.
    void AddAgentLoan() const
    {
        folder.addRow("BORROWER", {{"ACCOUNT", "2001"}, {"F_NAME", "Alma"}, {"L_NAME", "Reyes"}});
        Loan({{"ACCOUNT", "2001"}, {"DATE_FUND", "20250601"}, {"AGT_PRIN", "A"}, {"ARTICLE7", "T"}, {"BENE_NUM", "3"},
              {"P_OR_R", "R"}, {"TYPE_LOAN", "B"}, {"LOANAMT", "100000"}, {"TOTPOINTS", "2000"}, {"APP_FEE", "100"},
              {"PPP_1", Flags({2})}, {"PROC_FEE", "50"}});
        Deposit("2001", "20250201", "1000", {{"SRVC_FEE", "25"}});
        Deposit("2001", "20250301", "1000", {{"SRVC_FEE", "25"}, {"LATE_FEES", "10"}});
        Deposit("2001", "20250401", "1000", {{"SRVC_FEE", "25"}, {"OTHER_I", "200"}, {"LATE_OWED", "1"}});
        Deposit("2001", "20241215", "1000", {{"SRVC_FEE", "25"}});
        Check("2001", "20250405", {{"LATE_FEE", "6"}, {"INV_PPP", "150"}, {"SVCDIF_FEE", "15"}});
    }
    // Loan 2002: a DOC loan as principal, one lender, a purchase, fully amortized.
    void AddDocLoan() const
    {
        folder.addRow("BORROWER", {{"ACCOUNT", "2002"}, {"F_NAME", "Ben"}, {"L_NAME", "Doe"}});
        Loan({{"ACCOUNT", "2002"}, {"DATE_FUND", "20250301"}, {"AGT_PRIN", "P"}, {"ARTICLE7", "F"}, {"DOC", "T"},
              {"BENE_NUM", "1"}, {"P_OR_R", "P"}, {"TYPE_LOAN", "A"}, {"LOANAMT", "50000"}, {"TOTPOINTS", "500"},
              {"LENDORIG", "250"}, {"PPP_1", Flags({20})}});
        Deposit("2002", "20250410", "500", {{"LATE_FEES", "20"}, {"SRVC_FEE", "10"}});
        Check("2002", "20250415", {{"LATE_FEE", "12"}});
    }
    // Note sale 2003 as agent, two lenders; of its four share rows three are active on 12/31/2025.
    void AddNoteSale() const
    {
        Loan({{"ACCOUNT", "2003"}, {"DATE_FUND", "20250501"}, {"EXNOTE", "T"}, {"AGT_PRIN", "A"}, {"BENE_NUM", "2"},
              {"NOTESEL", "80000"}, {"TOTPOINTS", "800"}, {"P_OR_R", "P"}, {"LOANAMT", "80000"}, {"APP_FEE", "75"}});
        const char* outs[] = {"", "", "20251231", "20260115"};
        int n = 0;
        for (const char* out : outs)
            folder.addRow("SHARE", {{"ACCOUNT", "2003"}, {"INV_NUM", "INV00" + std::to_string(++n)}, {"DATE_OUT", out}});
    }

    tax::Dre881Options Year2025(bool inclDoc = false) const
    {
        tax::Dre881Options o;
        o.start = D(2025, 1, 1);
        o.end = D(2025, 12, 31);
        o.inclDoc = inclDoc;
        return o;
    }
    tax::Dre881Figures Figures(const tax::Dre881Options& o) const { return tax::ComputeDre881(*data, o); }
    tax::Dre881Figures Figures(bool inclDoc = false) const { return Figures(Year2025(inclDoc)); }
};

} // namespace taxtest
