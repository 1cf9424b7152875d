/*
 * Fills the report work table with schedule or projection rows. Both builders first call
 * CopyGenToGna for a folder, then open TRPT_GNA.DBF in that folder and pass its table to one of
 * the writers. BuildAmortSchedule projects the loans of the loan table, while FillScheduleTable
 * takes finished rows and returns the path.
 */
#include "reports/AmortStatus.h"
#include "reports/Statements.h"

#include "core/DataMod.h"
#include "core/LoanRow.h"

using base::Currency;

namespace reports {

void WriteScheduleRows(xbase::Table& t, const std::vector<records::ScheduleRow>& rows)
{
    for (const records::ScheduleRow& r : rows) {
        t.append();
        try {
            t.setDate("D_FLD1", r.date);
            t.setInteger("N_FLD1", r.number);
            t.setCurrency("N_FLD2", r.payment);
            t.setCurrency("N_FLD3", r.interest);
            t.setCurrency("N_FLD4", r.principal);
            t.setCurrency("N_FLD5", r.balance);
            t.post();
        } catch (...) {
            // Drops the half-filled record before passing the error on; rows posted earlier stay
            // in the table.
            t.cancel();
            throw;
        }
    }
}

void WriteProjectionRows(xbase::Table& t, const std::vector<ProjectionRow>& rows)
{
    for (const ProjectionRow& r : rows) {
        t.append();
        try {
            t.setString("C_FLD1", r.account);
            t.setDate("D_FLD1", r.due);
            t.setCurrency("N_FLD1", r.interest);
            t.setCurrency("N_FLD2", r.principal);
            t.setCurrency("N_FLD3", r.balance);
            t.setInteger("N_FLD5", r.index);
            t.post();
        } catch (...) {
            t.cancel();
            throw;
        }
    }
}

void BuildAmortSchedule(TData& data, int months, base::Date today)
{
    CopyGenToGna(data, data.ConnectionPath());
    GenTable gna(data, data.ConnectionPath(), "TRPT_GNA.DBF");
    gna.acquire(data.tblLoans);
    KeepPositions keep(data, {&data.tblLoans});
    xbase::Table& loan = data.tblLoans;
    // A range left on the table would limit the walk, so it is cancelled first.
    if (loan.range())
        loan.cancelRange();
    data.SetIndexName(loan, "");
    for (loan.first(); !loan.eof(); loan.next()) {
        // A loan without a balloon day adds no rows, and the row index starts at 0 again for each
        // loan.
        WriteProjectionRows(gna.table(), ProjectionRows(ProjectionLoanOf(core::ReadLoanRow(loan)), months, today));
    }
}

std::string FillScheduleTable(TData& data, const std::vector<records::ScheduleRow>& rows)
{
    const std::string folder = StatementFolder(data);
    CopyGenToGna(data, folder);
    GenTable gna(data, folder, "TRPT_GNA.DBF");
    WriteScheduleRows(gna.table(), rows);
    return gna.path();
}

} // namespace reports
