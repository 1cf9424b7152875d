/*
 * Copies the entries a check run would pay into a separate work table and builds the formulas of
 * the report that reads it. PlanChecks selects and numbers the entries and calls back for each
 * one, and the callback writes one work row. The check file's index order is changed on the way
 * and put back afterwards.
 */
#include "servicing/PreCheckReport.h"

#include "base/Format.h"
#include "base/Text1252.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "core/RecordCopy.h"
#include "core/UserNames.h"
#include "servicing/CheckRun.h"
#include "xbase/Table.h"

namespace servicing {

std::string PreCheckTablePath(const std::string& dataFolder, const std::string& userName)
{
    return core::FileInFolder(dataFolder, core::TempTableName(userName) + ".DBF");
}

int BuildPreCheckTable(TData& data, base::Date holdDate, const std::string& path)
{
    HeldTable chkHeld(data, data.tblChkFile), investorsHeld(data, data.tblInvestors);
    xbase::Table& chk = data.tblChkFile;
    const std::string tag = chk.indexTag();
    const xbase::Bookmark at = chk.bookmark();
    chk.copyStructure(path);
    xbase::Table work(path);
    work.open(xbase::OpenMode::Exclusive);
    CheckRunChoice choice;
    choice.holdDate = holdDate;
    int rows = 0;
    try {
        // Numbering starts at 1, so CHK_NUM counts checks instead of using real numbers. The
        // callback copies chk's current row, so it depends on PlanChecks standing on the slot's
        // entry.
        PlanChecks(data, choice, 1, [&](const CheckSlot& slot) {
            work.insert();
            try {
                core::CopyRecordFields(chk, work, false);
                work.setInteger("CHK_NUM", slot.number);
                work.setBoolean("DIRECT_DEP", slot.directDeposit);
                work.post();
            } catch (...) {
                // Drops the half-filled row before the error travels on through PlanChecks.
                work.cancel();
                throw;
            }
            ++rows;
        });
    } catch (...) {
        chk.setIndexTag(tag);
        throw;
    }
    work.close();
    // The index order goes back before the bookmark, so the caller finds both as they were.
    chk.setIndexTag(tag);
    if (at.valid())
        chk.gotoBookmark(at);
    return rows;
}

ReportFormulas PreCheckFormulas(const std::string& companyName, base::Date holdDate)
{
    return {{"Co_Name", "HoldDate"},
            {core::QuotedFormulaText(base::cp1252::upper(companyName)),
             "Date (\"" + base::formatDate("yyyy, mm, dd", holdDate) + "\")"}};
}

} // namespace servicing
