// Every shipped report file run on one data folder whose texts fill their fields: nothing of a
// page lies outside its printable area, no printed text stands over or against another, and no
// value is cut to its box, but for the boxes listed below with their reasons. A file that reads
// a work table runs over the table its dialog's builder makes from that folder.
#include "ReportsFixture.h"

#include "core/DataFolder.h"
#include "core/MainCommands.h"
#include "core/UserNames.h"
#include "core/WorkTables.h"
#include "documents/AcctLinkWindows.h"
#include "records/Calculators.h"
#include "report/Render.h"
#include "reports/AmortReports.h"
#include "reports/AmortStatus.h"
#include "reports/BalanceReports.h"
#include "reports/Coupons.h"
#include "reports/InvestorReports.h"
#include "reports/LenderStatement.h"
#include "reports/YieldReport.h"
#include "servicing/AchExport.h"
#include "servicing/BankAccount.h"
#include "servicing/CheckRun.h"
#include "servicing/PaymentImport.h"
#include "servicing/PreCheckReport.h"
#include "tax/Dre852.h"
#include "tax/Dre881.h"
#include "tax/FormReports.h"
#include "tax/Regulatory.h"
#include "tax/TaxReports.h"
#include "trust/Register.h"
#include "trust/TrustChecks.h"
#include "xbase/Table.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// A text that fills a field of the given width, the same for every table, so that joins match.
std::string Filling(int width, int row)
{
    // A field's words start at the row's own place in this list, so neighbouring rows of one table
    // differ beyond their first few characters. None of the words holds a comma or a quote, which
    // lets the lockbox builder write a filled text into its CSV without quoting it.
    static const char* const words[] = {"Westbrook", "Harrington", "Fairweather", "Montgomery", "Castellano",
                                        "Lindqvist", "Okonkwo-Reyes", "Pemberton", "Vanderhoeven", "Abernathy"};
    // Row 0 starts with "A100", row 1 with "B101". The leading character runs on past Z into the
    // ASCII signs: row 59, the last one, starts with "|159". Row 61 would still give a printable
    // sign, row 62 would not, which bounds how far kRows can grow.
    std::string s = std::string(1, static_cast<char>('A' + row)) + std::to_string(100 + row);
    // Words are added until the text is at least as long as the field. For width 10 in row 0 the
    // loop stops at "A100 Westbrook", 14 characters.
    for (int k = 0; static_cast<int>(s.size()) < width; ++k) s += std::string(" ") + words[(k + row) % 10];
    // The cut makes the text exactly as wide as the field: width 10 in row 0 gives "A100 Westb". A
    // cut that ends on a blank loses it below, so width 5 gives "A100". A field of width 1 keeps
    // just the row's leading character, which still tells the rows apart.
    s.resize(static_cast<std::size_t>(width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Rows in every table of the folder: enough that a listing runs past its first page.
constexpr int kRows = 60;

// The settings tables a data folder holds one row of, the program reading only their first: the
// company (its name, address, operator and defaults). The report files join the company without
// a key, so every further row would print each of their records once more.
const std::set<std::string>& OneRowTables()
{
    // The names stand in upper case, because FillFolder looks them up by the upper-cased file
    // name.
    static const std::set<std::string> tables = {"COMPANY.DBF"};
    return tables;
}

// kRows rows in every table of the folder, each field filled to its width; a one-row table's row
// filled in place.
void FillFolder(const std::string& folder)
{
    // The walk does not go down into subfolders, so a table below the data folder keeps its
    // content.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        std::string upper = name;
        // The cast to unsigned char is needed because std::toupper is undefined for a negative
        // char, which a byte above 127 can be.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The length test comes first: on a name shorter than four characters the subtraction
        // would wrap around and substr would throw.
        if (upper.size() < 4 || upper.substr(upper.size() - 4) != ".DBF") continue;
        xbase::Table t(entry.path().string());
        t.open(xbase::OpenMode::Exclusive);
        const bool oneRow = OneRowTables().count(upper) > 0;
        for (int row = 0; row < (oneRow ? 1 : kRows); ++row) {
            // A one-row table that already has a row gets that row overwritten. Appending would
            // leave two, and the reports that join the table without a key would print each record
            // twice.
            if (oneRow && t.recordCount() > 0) {
                t.first();
                t.edit();
            } else {
                // Other tables keep the rows the folder came with and get kRows more after them. A
                // one-row table comes here just when it is empty.
                t.append();
            }
            for (const xbase::FieldDef& f : t.fields()) {
                switch (f.type) {
                // The text depends on width and row alone, so a key field of the same width in two
                // tables holds the same value in the same filled row, and the join finds it.
                case xbase::FieldType::Char: t.setString(f.name, Filling(f.width, row)); break;
                case xbase::FieldType::Memo:
                    // The line break inside the memo makes its box print more than one line, which
                    // a one-line text would not test.
                    t.setString(f.name, "Called about the escrow shortage; sent the analysis again.\r\nCall back next week.");
                    break;
                case xbase::FieldType::Numeric:
                case xbase::FieldType::Float: {
                    // The places left before the decimal point, with one more kept free. Width 10
                    // with 2 decimals gives 10 - 3 - 1 = 6 digits and a cap of 999999; width 6
                    // with 2 decimals gives 2 digits and a cap of 99.
                    const int digits = f.width - (f.decimals > 0 ? f.decimals + 1 : 0) - 1;
                    // A field too narrow for a digit by this count, such as width 1 without
                    // decimals, gets a cap of 10^0 - 1 = 0 and so holds 0.
                    const double cap = std::pow(10.0, std::max(0, digits)) - 1;
                    // The amount goes up by one per row until the cap holds it. In a field of
                    // width 8 with 2 decimals the cap is 9999, so each filled row has the same
                    // value there.
                    t.setFloat(f.name, std::min(12345.67 + row, cap));
                    break;
                }
                case xbase::FieldType::Integer: t.setInteger(f.name, 12 + row); break;
                // Row 0 falls on 15 June 2025 and each further row a month later, up to 15 May
                // 2030 in row 59. Rows 0 to 6 lie in 2025, so a dialog asking for that year finds
                // seven of the filled rows and has the others to leave out.
                case xbase::FieldType::Date: t.setDate(f.name, base::Date::fromYmd(2025, 6, 15).addMonths(row)); break;
                // True also switches on the flags that take a record out of a listing; TakeRowsIn
                // turns those back before the work tables are built.
                case xbase::FieldType::Logical: t.setBoolean(f.name, true); break;
                }
            }
            t.post();
        }
    }
}

// The least room between two texts of one line, in points (the house style's gap between columns).
constexpr double kLeastGap = 4.0;

// The rectangle the letters of a text cover, with y growing down the page, and the text itself for
// the messages. It can be narrower than the text's box, or wider when the text spills out of it,
// which is why the checks compare this and not the box.
struct Ink {
    double x0, y0, x1, y1;
    std::string text;
};

// Where a text's letters stand: its lines' width from where its alignment sets them.
Ink InkOf(const report::TextItem& t)
{
    double width = 0;
    int lines = 0;
    std::size_t start = 0;
    // The loop ends after the piece that has no line break behind it, so it runs at least once: an
    // empty text counts as one line, and a text with one break as two.
    for (;;) {
        std::size_t nl = t.text.find('\n', start);
        // The widest line stands for the whole block. A short line of a wrapped text is therefore
        // treated as if it were as wide as the longest one.
        width = std::max(width, report::textWidth(t.font, t.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start)));
        ++lines;
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    // A text wider than its box spills to the side its alignment leaves open. With a box at x 100,
    // 50 wide, and a text 60 wide, a left-aligned text runs from 100 to 160, a right-aligned one
    // from 90 to 150 and a centred one from 95 to 155.
    double x = t.rect.x;
    if (t.align == report::Align::Right) x = t.rect.x + t.rect.w - width;
    else if (t.align == report::Align::Center) x = t.rect.x + (t.rect.w - width) / 2;
    // The font's own line spacing holds room above and below the letters.
    const double lh = report::lineHeight(t.font), size = t.font->size;
    // Half of the spare line height goes above the letters. With a line height of 12 and a size of
    // 10, the letters of a box at y 200 start at 201; two lines of them end at 201 + 12 + 10 =
    // 223.
    const double top = t.rect.y + (lh - size) / 2;
    return {x, top, x + width, top + (lines - 1) * lh + size, t.text};
}

// Files whose texts may stand over one another on this folder, with the reason.
const std::map<std::string, std::string>& OverlapsKnown()
{
    // An entry is keyed by the file name exactly as the folder spells it, since the test looks it
    // up without changing case. It switches off both the overlap and the crowding check for that
    // whole file, not for a single pair of texts.
    static const std::map<std::string, std::string> files = {};
    return files;
}

// Boxes that cut a long value by design, by file and line, with the reason.
const std::map<std::string, std::string>& CutsKnown()
{
    // Each key must equal the part of the engine's cut message before its first colon, including
    // the case of the file name. The line number is that of the box in the report file, so adding
    // or removing a line above a listed box makes its entry stale and its cut unlisted, and the
    // test fails on both until the key follows. The reason is printed when an entry goes stale.
    static const std::map<std::string, std::string> boxes = {
        {"QV_B1stL.RPT, line 49", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_B1stL.RPT, line 52", "the salutation is one line above the body"},
        {"QV_BDUNA.Rpt, line 27", "a heading line of a form: account, name and property on one line"},
        {"QV_BDemd.Rpt, line 59", "the Re: line is one line above the body: a long account, name and street are cut"},
        {"QV_BIFHS.RPT, line 172", "the company name on one line of the letterhead or signature: all 70 characters do not fit"},
        {"QV_BIFHS.RPT, line 179", "the stub's or coupon's name box is fixed by the form"},
        {"QV_BIFNS.RPT, line 172", "the company name on one line of the letterhead or signature: all 70 characters do not fit"},
        {"QV_BIFNS.RPT, line 179", "the stub's or coupon's name box is fixed by the form"},
        {"QV_BLat1.RPT, line 40", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_BLat1.RPT, line 42", "the Re: line is one line above the body: a long account, name and street are cut"},
        {"QV_BLat1.RPT, line 44", "the salutation is one line above the body"},
        {"QV_BLat1.RPT, line 35", "the company name on one line of the letterhead or signature: all 70 characters do not fit"},
        {"QV_BLat1.RPT, line 57", "the company name on one line of the letterhead or signature: all 70 characters do not fit"},
        {"QV_BLat2.RPT, line 40", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_BLat2.RPT, line 42", "the Re: line is one line above the body: a long account, name and street are cut"},
        {"QV_BLat2.RPT, line 44", "the salutation is one line above the body"},
        {"QV_BLat2.RPT, line 35", "the company name on one line of the letterhead or signature: all 70 characters do not fit"},
        {"QV_BLat2.RPT, line 57", "the company name on one line of the letterhead or signature: all 70 characters do not fit"},
        {"QV_BLat3.RPT, line 40", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_BLat3.RPT, line 42", "the Re: line is one line above the body: a long account, name and street are cut"},
        {"QV_BLat3.RPT, line 44", "the salutation is one line above the body"},
        {"QV_BLat3.RPT, line 35", "the company name on one line of the letterhead or signature: all 70 characters do not fit"},
        {"QV_BLat3.RPT, line 57", "the company name on one line of the letterhead or signature: all 70 characters do not fit"},
        {"QV_BNOTC.RPT, line 49", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_BNOTC.RPT, line 44", "the company name on one line of the letterhead or signature: all 70 characters do not fit"},
        {"QV_BOut1.Rpt, line 35", "a one-letter code column; the work table holds one letter"},
        {"QV_BOut2.Rpt, line 36", "a one-letter code column; the work table holds one letter"},
        {"QV_BSign.RPT, line 23", "a heading line of a form: account, name and property on one line"},
        {"QV_BorrAssessment.rpt, line 28", "a heading line of a form: account, name and property on one line"},
        {"QV_COUPB.RPT, line 67", "the stub's or coupon's name box is fixed by the form"},
        {"QV_COUPF.RPT, line 60", "the stub's or coupon's name box is fixed by the form"},
        {"QV_COUPF.RPT, line 106", "the stub's or coupon's name box is fixed by the form"},
        {"QV_COUPN.RPT, line 68", "the stub's or coupon's name box is fixed by the form"},
        {"QV_DLett.Rpt, line 37", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_EscrowAnalysis.rpt, line 108", "a one-letter mark column; the work table holds one mark"},
        {"QV_EscrowedDetails.rpt, line 75", "the mailing block keeps to the five lines of the envelope window"},
        {"QV_ILDtl.Rpt, line 43", "the detailed investor listing keeps each investor to one block of fixed rows"},
        {"QV_ILDtl.Rpt, line 44", "the detailed investor listing keeps each investor to one block of fixed rows"},
        {"QV_ILDtl.Rpt, line 45", "the detailed investor listing keeps each investor to one block of fixed rows"},
        {"QV_ILDtl.Rpt, line 46", "the detailed investor listing keeps each investor to one block of fixed rows"},
        {"QV_ILDtl.Rpt, line 47", "the detailed investor listing keeps each investor to one block of fixed rows"},
        {"QV_ILDtl.Rpt, line 50", "the detailed investor listing keeps each investor to one block of fixed rows"},
        {"QV_IPort.RPT, line 35", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_IPort.RPT, line 58", "the fixture fills the share with 99900 %; a share up to 100 % fits"},
        {"QV_IShar.Rpt, line 65", "the fixture fills the share with 99900 %; a share up to 100 % fits"},
        {"QV_IShrC.Rpt, line 69", "the fixture fills the share with 99900 %; a share up to 100 % fits"},
        {"QV_IShrN.Rpt, line 65", "the fixture fills the share with 99900 %; a share up to 100 % fits"},
        {"QV_InvQuestionnaire.rpt, line 34", "a heading line of a form: the name on one line"},
        {"QV_STATEMENT.RPT, line 82", "the statement's facts box beside the envelope window is fixed by the form"},
        {"QV_STATEMENT.RPT, line 86", "the mailing block keeps to the five lines of the envelope window"},
        {"QV_STATEMENT.RPT, line 92", "the statement's facts box beside the envelope window is fixed by the form"},
        {"QV_STATEMENT.RPT, line 108", "the statement's facts box beside the envelope window is fixed by the form"},
        {"QV_STATEMENT.RPT, line 146", "the stub's or coupon's name box is fixed by the form"},
        {"QV_STATEMENT2.RPT, line 90", "the statement's facts box beside the envelope window is fixed by the form"},
        {"QV_STATEMENT2.RPT, line 94", "the mailing block keeps to the five lines of the envelope window"},
        {"QV_STATEMENT2.RPT, line 100", "the statement's facts box beside the envelope window is fixed by the form"},
        {"QV_STATEMENT2.RPT, line 116", "the statement's facts box beside the envelope window is fixed by the form"},
        {"QV_STATEMENT2.RPT, line 154", "the stub's or coupon's name box is fixed by the form"},
        {"QV_VLIST.RPT, line 31", "the vendor listing keeps each vendor to two fixed rows"},
        {"QV_VLIST.RPT, line 32", "the vendor listing keeps each vendor to two fixed rows"},
        {"QV_VLIST.RPT, line 33", "the vendor listing keeps each vendor to two fixed rows"},
        {"QV_1098F.Rpt, line 50", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_1098F.Rpt, line 51", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_1098F.Rpt, line 54", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_1098F.Rpt, line 56", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_1098F.Rpt, line 83", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_1099F.Rpt, line 48", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_1099F.Rpt, line 49", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_1099F.Rpt, line 51", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_1099F.Rpt, line 52", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_Es99F.Rpt, line 51", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_Es99F.Rpt, line 52", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_T5_form.Rpt, line 45", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_T5_form.Rpt, line 46", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_T5_form.Rpt, line 47", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_T5_form.Rpt, line 48", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_CheckFace.Rpt, line 47", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CheckFace.Rpt, line 50", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CheckFace.Rpt, line 51", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CheckFace.Rpt, line 52", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CheckFace.Rpt, line 60", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CheckFace.Rpt, line 66", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CheckFace.Rpt, line 70", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CheckFaceCA.Rpt, line 61", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CheckFaceCA.Rpt, line 67", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CFLSt.Rpt, line 48", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CFLStCA.Rpt, line 49", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CkLSt.Rpt, line 61", "a line of the check stub: the stub keeps its fixed lines below the face"},
        {"QV_CkLStCA.Rpt, line 59", "a line of the check stub: the stub keeps its fixed lines below the face"},
        {"QYV_CHK1.RPT, line 51", "a line of the check stub: the stub keeps its fixed lines below the face"},
        {"QYV_CHK1.RPT, line 56", "a line of the check stub: the stub keeps its fixed lines below the face"},
        {"QYV_CHK1.RPT, line 69", "a line of the check stub: the stub keeps its fixed lines below the face"},
        {"QYV_CHK1.RPT, line 74", "a line of the check stub: the stub keeps its fixed lines below the face"},
        {"QV_COUPP.RPT, line 36", "the borrower's name on one line of the envelope window of the coupon"},
        {"QV_IStmt.RPT, line 51", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_IStmtC.RPT, line 54", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_CheckFaceCA.Rpt, line 48", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CheckFaceCA.Rpt, line 51", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CheckFaceCA.Rpt, line 52", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CheckFaceCA.Rpt, line 53", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CheckFaceCA.Rpt, line 71", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QYV_CHK1CA.RPT, line 51", "a line of the check stub: the stub keeps its fixed lines below the face"},
        {"QYV_CHK1CA.RPT, line 56", "a line of the check stub: the stub keeps its fixed lines below the face"},
        {"QYV_CHK1CA.RPT, line 69", "a line of the check stub: the stub keeps its fixed lines below the face"},
        {"QYV_CHK1CA.RPT, line 74", "a line of the check stub: the stub keeps its fixed lines below the face"},
        {"QX_881P3.Rpt, line 105", "a ten-character account in its column: wider than the column in a wide stand-in face only"},
        {"QX_881P8.Rpt, line 56", "a ten-character account in its column: wider than the column in a wide stand-in face only"},
        // The company name filling its 70 characters in a fixed box of a form, stub, check or letter.
        {"QV_1098F.Rpt, line 38", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_1099F.Rpt, line 36", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_Es99F.Rpt, line 37", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_T5_form.Rpt, line 51", "a box of the tax form: the line is as wide as the paper form's box"},
        {"QV_CFLSt.Rpt, line 29", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CFLSt.Rpt, line 42", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CFLStCA.Rpt, line 30", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_CFLStCA.Rpt, line 43", "the check face's boxes are fixed by the check form (drawer, bank, payee line, window address, memo)"},
        {"QV_COUPP.RPT, line 31", "the stub's or coupon's name box is fixed by the form"},
        {"QV_COUPB.RPT, line 61", "the stub's or coupon's name box is fixed by the form"},
        {"QV_COUPN.RPT, line 62", "the stub's or coupon's name box is fixed by the form"},
        {"QV_COUPF.RPT, line 99", "the stub's or coupon's name box is fixed by the form"},
        {"QV_STATEMENT.RPT, line 139", "the stub's or coupon's name box is fixed by the form"},
        {"QV_STATEMENT2.RPT, line 147", "the stub's or coupon's name box is fixed by the form"},
        {"QV_B1stL.RPT, line 61", "the company name on one line of the letterhead or signature: all 70 characters do not fit"},
        {"QV_BDemd.Rpt, line 85", "the company name on one line of the letterhead or signature: all 70 characters do not fit"},
    };
    return boxes;
}


// Report and table names come in mixed case, as in "QV_BDUNA.Rpt" and "QV_B1stL.RPT". They are
// compared in this form, which is also how the keys of Builders are written.
std::string Upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Sets a field of every row of a table of the folder.
void SetEverywhere(const std::string& folder, const std::string& table, const std::string& field, const std::string& value)
{
    // The table is opened for exclusive use, so the data module must not have it open. Both
    // callers disconnect it first and connect it again afterwards.
    xbase::Table t(folder + "/" + table);
    t.open(xbase::OpenMode::Exclusive);
    // Each row is edited and posted on its own, and an empty table is left as it is. The value is
    // given as text whatever the field's type, such as "F" for a logical field or an empty text to
    // clear a date.
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        qvtest::FixtureFolder::setField(t, field, value);
        t.post();
    }
}

// One run of a report file and its pages.
struct Rendered {
    // The name as the request or the preview title spells it. A builder may run more than one
    // report, and the test uses this name, upper-cased, to pick the runs that belong to the file
    // at hand.
    std::string file;
    report::PageModel model;
};

// The table files a report file reads, those of the subreport files it names with them.
std::vector<std::string> TablesOf(const std::string& folder, const std::string& file, int depth = 0)
{
    // A file that cannot be opened reads as an empty text and so names no table. The test then
    // treats it as a file that runs on its own, where loading it reports the trouble.
    std::ifstream in(folder + "/" + file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Matches a table line at the start of the text or after a line break, in either case. A line
    // such as table loan file="LOAN.DBF" gives LOAN.DBF from the second group; the first group
    // just holds the line start.
    static const std::regex table(R"re((^|\n)\s*table\s+\w+\s+file="([^"]+)")re", std::regex::icase);
    // Takes the first quoted text on a subreport line as the name of its file. The leading line
    // break means that such a line counts from the second line of the file on.
    static const std::regex sub(R"re(\n\s*subreport\s[^"\n]*"([^"]+)")re", std::regex::icase);
    std::vector<std::string> tables;
    // Upper-cased so that the names can be looked up among the upper-cased names of the folder's
    // files.
    for (std::sregex_iterator i(text.begin(), text.end(), table), e; i != e; ++i) tables.push_back(Upper((*i)[2]));
    // Subreports are followed one level down. The depth also keeps a file that names itself as a
    // subreport from being read without end.
    if (depth == 0)
        for (std::sregex_iterator i(text.begin(), text.end(), sub), e; i != e; ++i)
            for (const std::string& t : TablesOf(folder, (*i)[1], 1)) tables.push_back(t);
    // A table named twice stays in the list twice, which does no harm because the caller just asks
    // whether each name is in the folder.
    return tables;
}

// The report fixture over a folder filled to the field widths. It offers two ways to get the pages
// of a builder: Runs for one that hands back report requests, and Shown for one that opens its
// previews itself. Both give Rendered values, so the test checks them alike.
class ShippedReportFiles : public rpttest::ReportsTest {
protected:
    void SetUp() override
    {
        // The folder is filled before the base class sets up, because that step connects the data
        // module to the tables and copies TRPT_GEN.DBF into the user's folder. Filled later, the
        // user's copy would lack the filled rows.
        FillFolder(folder.path());
        rpttest::ReportsTest::SetUp();
        // Replaces the short name the base class sets with the one that fills the company's field,
        // so that formulas which pass the name print it at full length.
        data->CompanyName = folder.company("CO_NAME");
        // A builder's message is a fault of this test, read from the prompt's records.
        qvtest::prompts().tolerateMessages();
    }

    // What a user types into the dialogs: every account and investor, the year of the folder's
    // dates.
    reports::DialogValues Values() const
    {
        // The values are made anew on each call, so a builder can change its copy without touching
        // what the next one gets.
        reports::DialogValues v;
        v.startAcct = "";
        v.endAcct = "ZZZ";
        v.startInv = "";
        v.endInv = "ZZZ";
        v.startDate = base::Date::fromYmd(2025, 1, 1);
        v.endDate = base::Date::fromYmd(2025, 12, 31);
        v.asOfDate = base::Date::fromYmd(2025, 12, 31);
        // The same day as the fixture's fixed clock. The files that run without a builder are
        // given 1 July 2025 instead.
        v.today = base::Date::fromYmd(2025, 3, 15);
        // Name and account are read from the data module at the time of the call. A builder that
        // changes the account in the module must therefore set it in its values as well when it
        // took them earlier.
        v.companyName = data->CompanyName;
        v.companyAccount = data->CompanyAccount;
        return v;
    }

    // The runs of a dialog's outcome, each over the work table its builder filled.
    std::vector<Rendered> Runs(const reports::Outcome& o)
    {
        // A refused dialog has no run to show. The exception puts the file on the test's list of
        // files not run, with the refusal as its reason, where an empty result would hide that
        // reason.
        if (!o.refusal.empty()) throw std::runtime_error("refused: " + o.refusal);
        std::vector<Rendered> out;
        for (const core::ReportRequest& r : o.runs) out.push_back(Runs(r));
        return out;
    }
    // Loads the request's report file from the data folder and applies its settings and tables
    // through the base class, without opening a preview.
    Rendered Runs(const core::ReportRequest& r) { return {r.reportFile, Run(r)}; }

    // The previews a builder that runs its report itself shows, in order.
    std::vector<Rendered> Shown(const std::function<void()>& build)
    {
        std::vector<Rendered> out;
        // The hook lives as long as this call and writes into the local list by reference, so the
        // previews have to open while build runs, not from an event handled later.
        ScopedPreviewHook hook([&out](ui::ReportPreview& p) {
            // The runner titles the preview "<window title> - <report file>".
            const std::string title = p.windowTitle().toStdString();
            // The last separator counts, so a dash in the window title does no harm: "Tax - Forms
            // - QV_1098F.Rpt" gives "QV_1098F.Rpt". The 3 is the length of the separator. The page
            // model is copied here, before the preview closes.
            out.push_back({title.substr(title.rfind(" - ") + 3), p.model()});
            p.close();
        });
        build();
        return out;
    }

    // The dialogs' builders of the work tables, by the report file they fill it for. Each runs
    // the functions the dialog's OK runs, over the filled folder. Every file that reads a work
    // table has one: none of them needs a window to fill its table, so no work table is filled
    // generically from its layout, and a new file reading a work table without a builder here
    // fails the test.
    std::map<std::string, std::function<std::vector<Rendered>()>> Builders();

    base::Date Year() const { return base::Date::fromYmd(2025, 1, 1); }

    // Before the builders run: the rows that every field filled with "true" and a date would
    // leave out of every work table (inactive, foreclosed, excluded from the tax forms, sold
    // shares, no vendor payment code) are taken in.
    void TakeRowsIn()
    {
        // SetEverywhere needs the tables for itself, so the data module lets go of the folder
        // until the rows are changed.
        data->Disconnect();
        for (const char* table : {"INVESTOR.DBF", "BORROWER.DBF"}) SetEverywhere(folder.path(), table, "INACTIVE", "F");
        SetEverywhere(folder.path(), "BORROWER.DBF", "FORECLOSE", "F");
        SetEverywhere(folder.path(), "BORROWER.DBF", "NO_M1098", "F");
        SetEverywhere(folder.path(), "INVESTOR.DBF", "NO_M1099", "F");
        SetEverywhere(folder.path(), "SHARE.DBF", "DATE_OUT", "");
        SetEverywhere(folder.path(), "TRUST1.DBF", "CODE", "9");
        // The bank's routing and account numbers print on the MICR line: digits only.
        for (const char* field : {"TR_BKID", "TR_BKIDM", "TRCKG_ACCT"}) SetEverywhere(folder.path(), "BANKTRST.DBF", field, "123456789");
        // The builders read through the data module, so it must be connected again before the
        // first of them runs.
        data->Connect(folder.path());
    }
};

// Makes the map without running a builder: each entry is a function that fills its work table and
// renders the report when the test calls it. That delay matters, because TakeRowsIn changes the
// folder between the making of the map and the first call. The keys are upper-cased file names.
std::map<std::string, std::function<std::vector<Rendered>()>> ShippedReportFiles::Builders()
{
    using reports::DialogValues;
    std::map<std::string, std::function<std::vector<Rendered>()>> b;
    // The functions in the map outlive this method. Capturing d by reference is sound because it
    // stands for the TData object the fixture owns, while true locals such as the flags and the
    // folder path are captured by value.
    TData& d = *data;
    const std::string folderPath = folder.path();
    // The tax forms and listings: the payee walks of the files fill TEMP<user>.DBF.
    for (bool form : {false, true}) {
        // One loop makes both members of each pair: the flag chooses the file the entry stands for
        // and is passed on to the report function, which must open the preview of that same file.
        // If the two disagreed, the test would find no run under the file's name.
        b[form ? "QV_1098F.RPT" : "QV_1098R.RPT"] = [this, &d, form] {
            tax::Borr1098Options o;
            o.taxYear = "2025";
            return Shown([&] { tax::Run1098Report(d, o, form, true, true); });
        };
        b[form ? "QV_ES99F.RPT" : "QV_ES99R.RPT"] = [this, &d, form] {
            tax::Vend1099Options o;
            o.taxYear = "2025";
            return Shown([&] { tax::RunVendorReport(d, o, form); });
        };
        b[form ? "QV_1099F.RPT" : "QV_1099R.RPT"] = [this, &d, form] {
            tax::Inv1099Options o;
            o.taxYear = "2025";
            return Shown([&] { tax::Run1099Report(d, o, form); });
        };
        // The T5 reports take the same options type as the 1099 reports for investors and differ
        // in the function called.
        b[form ? "QV_T5_FORM.RPT" : "QV_T5_REPORT.RPT"] = [this, &d, form] {
            tax::Inv1099Options o;
            o.taxYear = "2025";
            return Shown([&] { tax::RunT5Report(d, o, form); });
        };
    }
    b["QV_BPORT.RPT"] = [this, &d] { return Runs(reports::BankPortRuns(d, Values())); };
    b["QV_IBRKD.RPT"] = [this, &d] {
        // The breakdown gets its investor through the data module, so the first one of the folder
        // is made current before the runs are asked for.
        d.CurInvestor = folder.column("INVESTOR.DBF", "INV_NUM").front();
        DialogValues v = Values();
        v.checks["ckbxInclPaidOff"] = true;
        return Runs(reports::InvestmentBreakdownRuns(d, v));
    };
    // The subtotal choice decides which file the dialog runs: "None" belongs to QV_IPAYM, "Check
    // #" to QV_IPAYC and "Loan #" to QV_IPAYL. The comparisons wrap the text in std::string
    // because comparing two char pointers would compare addresses.
    for (const char* subtotal : {"None", "Check #", "Loan #"})
        b[std::string(subtotal) == "None" ? "QV_IPAYM.RPT" : std::string(subtotal) == "Check #" ? "QV_IPAYC.RPT" : "QV_IPAYL.RPT"] =
            [this, &d, subtotal] {
                DialogValues v = Values();
                v.choices["cbxSubTotal"] = subtotal;
                v.checks["ckbxInclBorrName"] = true;
                v.checks["ckbxInclBroker"] = true;
                return Runs(reports::InvestorHistoryRuns(d, v));
            };
    for (bool chart : {false, true})
        b[chart ? "QV_ISTMTC.RPT" : "QV_ISTMT.RPT"] = [this, &d, chart] {
            // The note is saved before the runs are asked for, with the message box ticked below,
            // so that the statement has a note of some length to print.
            reports::SaveStatementNote(d, "The office is closed on the holidays; payments received then post the next business day.");
            DialogValues v = Values();
            v.checks["chkMessage"] = true;
            v.checks["ckbxIncludeChart"] = chart;
            return Runs(reports::LenderStatementRuns(d, v));
        };
    b["QV_YIELDVSACTUAL.RPT"] = [this, &d] { return Runs(reports::YieldRuns(d, Values(), false, true)); };
    b["QV_YIELDEXVSACTUAL.RPT"] = [this, &d] { return Runs(reports::YieldRuns(d, Values(), true, true)); };
    b["CR_BYIELD.RPT"] = [this, &d] {
        // The customer's own yield report.
        DialogValues v = Values();
        // The account goes into the values and into the data module, since YieldRuns is handed
        // both.
        v.companyAccount = reports::kYieldCustomer;
        const std::string was = d.CompanyAccount;
        d.CompanyAccount = reports::kYieldCustomer;
        std::vector<Rendered> r = Runs(reports::YieldRuns(d, v, false, false));
        // Put back because later builders use the account too; the one for QV_881 passes it as the
        // customer code.
        d.CompanyAccount = was;
        return r;
    };
    // The regulator's summaries: the figures written as the text table T.DBF, as the dialogs'
    // summary step writes it.
    b["QV_852.RPT"] = [this, &d] {
        // The 852 figures take the options type of the 881 report.
        tax::Dre881Options o;
        o.start = Year();
        o.end = base::Date::fromYmd(2025, 12, 31);
        o.inclDoc = true;
        const tax::Dre852Figures f = tax::ComputeDre852(d, o);
        // This builder and the one for QV_881 write the same T.DBF. Each writes its figures and
        // renders its report within one call, so the one that runs later can overwrite the file
        // without spoiling the other's pages.
        tax::WriteReportText(tax::ReportTextFolder(d) + "/T.DBF",
                             tax::Dre852Lines(f, reports::ReadCompany(d).name, o.start, o.end, base::Date::today()));
        return std::vector<Rendered>{Runs(tax::Dre852SummaryRequest(tax::ReportTextFolder(d)))};
    };
    b["QV_881.RPT"] = [this, &d] {
        tax::Dre881Options o;
        o.start = Year();
        o.end = base::Date::fromYmd(2025, 12, 31);
        o.inclDoc = true;
        // The 881 figures also depend on the customer code, which the 852 builder leaves at its
        // default.
        o.customerCode = d.CompanyAccount;
        const tax::Dre881Figures f = tax::ComputeDre881(d, o);
        tax::WriteReportText(tax::ReportTextFolder(d) + "/T.DBF",
                             tax::Dre881Lines(f, reports::ReadCompany(d), o.start, o.end, base::Date::today()));
        return std::vector<Rendered>{Runs(tax::Dre881SummaryRequest(tax::ReportTextFolder(d)))};
    };
    b["QV_COUPP.RPT"] = [this, &d] {
        // The order matters: the heading is seen to first, then the table is opened, filled and
        // closed, and the report runs last.
        reports::EnsureCouponHeading(d);
        reports::BlankPaperOptions o;
        o.startDate = Year();
        o.months = 2;
        xbase::Table t;
        reports::OpenCouponTable(t, d.ConnectionPath());
        reports::BuildBlankPaperCoupons(d, o, t);
        // Closed before the report opens the same table, so that the coupons just written are on
        // disk and the file is free.
        t.close();
        return std::vector<Rendered>{
            Runs(reports::Request(reports::kCouponTitle, reports::ReportFile("COUPP.RPT"), ".", "", "", {}))};
    };
    b["QV_ACCTLINK.RPT"] = [this, &d] {
        documents::BatchRange range;
        range.from = Year();
        range.to = base::Date::fromYmd(2025, 12, 31);
        range.includeFundings = true;
        return Shown([&] { documents::PrintAccountingReport(d, range); });
    };
    b["QV_PMTIMPORT.RPT"] = [this, &d, folderPath] {
        // The lockbox file a user imports: a row for each loan of the folder, its values as
        // long as the file's columns take them.
        const std::string csv = folderPath + "/lockbox.csv";
        {
            // The stream lives in a block of its own: its end flushes and closes the file before
            // ReadPaymentFile opens it.
            std::ofstream out(csv);
            out << "EXT1";
            // The column names come from the program's own list for this format, so the header and
            // the rows below keep the same columns in the same order if that list changes.
            const std::vector<std::string> columns = servicing::PaymentImportColumns("EXT1");
            for (const std::string& c : columns) out << "," << c;
            out << "\n";
            // Counts the loans so that each row's comment starts with its own letter and number.
            // The folder's own loans count too, along with the filled ones.
            int row = 0;
            for (const std::string& account : folder.column("LOAN.DBF", "ACCOUNT")) {
                out << "EXT1";
                for (const std::string& c : columns) {
                    out << ",";
                    // The values go by column name; a column not named here gets an amount. The
                    // two date columns hold 15 June 2025, and the comment is up to 100 characters
                    // long.
                    if (c == "ACCOUNT") out << account;
                    else if (c == "COMMENTS") out << Filling(100, row);
                    else if (c == "DATE_REC" || c == "INT_PAID_2") out << "06/15/2025";
                    else if (c == "CHK_NUM") out << "9876543210";
                    else if (c == "PMT_NUM" || c == "PMT_NUM_2") out << "12";
                    else out << "1234567.89";
                }
                out << "\n";
                ++row;
            }
        }
        // The import fills the user's temporary table, and the request below names that table
        // again, so both must build the name from the same user.
        const std::string work = folderPath + "/" + core::TempTableName(d.UserName) + ".DBF";
        const servicing::PaymentFileReading read = servicing::ReadPaymentFile(csv, work);
        if (!read.read) throw std::runtime_error(read.message);
        return std::vector<Rendered>{Runs(servicing::PaymentImportReportRequest(
            d.CompanyName, read.header.lockboxType, read.header.headers, core::TempTableName(d.UserName) + ".DBF"))};
    };
    for (bool investor : {false, true})
        b[investor ? "QV_IACH.RPT" : "QV_BACH.RPT"] = [this, &d, investor] {
            // The dialog holds these while it is open.
            HeldTable company(d, d.tblCompany), investors(d, d.tblInvestors), hist(d, d.tblChkHist), bankTrust(d, d.tblBankTrust);
            // The check history is put in check number order before the list is built from it.
            d.SetIndexName(d.tblChkHist, "CHK_NUM");
            const base::Date from = Year(), to = base::Date::fromYmd(2025, 12, 31);
            // The builder gives back the name of the table it filled. An empty name means there is
            // none, and the exception then lists the file as not run.
            const std::string table = investor ? servicing::BuildInvestorAchList(d, from, to) : servicing::BuildBorrowerAchList(d, from, to);
            if (table.empty()) throw std::runtime_error("no ACH work table");
            const servicing::ServicingBank bank = servicing::ReadServicingBank(d.tblBankTrust);
            const servicing::AchListFormulas f = servicing::AchListFormulasOf(d.CompanyName, bank.name, bank.micrRouting, from, to, to);
            core::ReportRequest r = reports::Request(investor ? "ACH Investor List" : "ACH Borrower List",
                                                     investor ? "QV_IAch.Rpt" : "QV_BAch.Rpt", TfrmMain::DataPath(), "", "", {});
            // Points the report at the table just built instead of the one its file names.
            r.tableNames = {table};
            // Names and values are parallel lists: the value at a position belongs to the name at
            // the same position, so the two are always copied together.
            r.formulaNames = f.names;
            r.formulaValues = f.values;
            return std::vector<Rendered>{Runs(r)};
        };
    b["QV_PRECK.RPT"] = [this, &d] {
        const base::Date hold = base::Date::fromYmd(2025, 12, 31);
        const std::string work = servicing::PreCheckTablePath(TfrmMain::DataPath(), d.UserName);
        servicing::BuildPreCheckTable(d, hold, work);
        const servicing::ReportFormulas f = servicing::PreCheckFormulas(d.CompanyName, hold);
        core::ReportRequest r = reports::Request("Pre-Check Report", "QV_PreCk.Rpt", TfrmMain::DataPath(), "", "", {});
        // The report takes the table's file name without its folder, so "data/WORK.DBF" becomes
        // "WORK.DBF". In a path without a slash, find_last_of gives npos, which plus one is 0, and
        // the whole text is kept.
        r.tableNames = {work.substr(work.find_last_of('/') + 1)};
        r.formulaNames = f.names;
        r.formulaValues = f.values;
        return std::vector<Rendered>{Runs(r)};
    };
    b["QV_DCASH.RPT"] = [this, &d] {
        servicing::DailyCashOptions o;
        o.from = Year();
        o.to = base::Date::fromYmd(2025, 12, 31);
        o.includeComments = true;
        // Filling the table also yields the opening balance. It goes to the report as a formula,
        // so the table has to be built before the formulas are made.
        const base::Currency begin = servicing::BuildDailyCash(d, o);
        const servicing::ReportFormulas f = servicing::DailyCashFormulas(d.CompanyName, o, begin);
        core::ReportRequest r = reports::Request("Daily Cash Report", "QV_DCash.RPT", ".", "", "", {});
        r.formulaNames = f.names;
        r.formulaValues = f.values;
        return std::vector<Rendered>{Runs(r)};
    };
    // The calculator's schedule, the loan's schedule window and the status report's projection
    // fill TRPT_GNA.DBF.
    b["QV_AMORT.RPT"] = [this, &d] {
        // Seven digits for the loan and five for the payment, so that the money columns of the
        // schedule are tested with wide figures.
        const base::Currency amount = base::Currency::parse("9999999.99"), payment = base::Currency::parse("99999.99");
        core::ReportRequest r = reports::Request("Amortization Schedule Report", "QV_AMORT.RPT",
                                                 records::BuildAmortizationSchedule(d, 360, 3, amount, 9.875, payment, Year()), "", "", {});
        // Fills the request's two formula lists in place, from the same amount, rate, term and
        // payment that the schedule was built with.
        records::AmortizationFormulas(amount, 9.875, 360, payment, d.CompanyName, r.formulaNames, r.formulaValues);
        return std::vector<Rendered>{Runs(r)};
    };
    b["QX_BAMORT.RPT"] = [this, &d] {
        const std::string account = folder.column("LOAN.DBF", "ACCOUNT").front();
        const reports::AmortLoan loan = reports::ReadAmortLoan(d, account);
        reports::AmortScheduleInput in;
        in.loan = loan.terms;
        // The amount is replaced by a wide one, while the terms and the payment stay those of the
        // folder's first loan.
        in.amount = base::Currency::parse("9999999.99");
        in.payment = loan.payment;
        in.start = Year();
        in.months = 3;
        // The rows are worked out first and then written, and the name that comes back tells the
        // request which table to read.
        const std::string gna = reports::FillScheduleTable(d, reports::AmortScheduleRows(in));
        return std::vector<Rendered>{Runs(reports::AmortScheduleRequest(
            loan, d.CompanyName, false, loan.investors.empty() ? nullptr : &loan.investors.front(), in.amount, in.payment, gna))};
    };
    // Both status reports read the projection, so one function builds it and then runs the file it
    // is asked for. It builds the table anew on each call, so neither report depends on the other
    // having run first.
    const auto projection = [this, &d](const std::string& file) {
        reports::BuildAmortSchedule(d, 3, base::Date::today());
        reports::ActStatChoice c;
        c.endAcct = "ZZZ";
        c.attachment = "Amortization";
        c.multiInvestor = true;
        c.paidOff = true;
        if (file == "QV_BSTAA.RPT") return std::vector<Rendered>{Runs(reports::ActStatRequest(c, d.CompanyName))};
        // The projection on its own, as the status report runs it for each account.
        return std::vector<Rendered>{Runs(reports::Request("Borrower Status Report", "QV_BSTSA.RPT", ".", "", "", {}))};
    };
    b["QV_BSTAA.RPT"] = [projection] { return projection("QV_BSTAA.RPT"); };
    b["QV_BSTSA.RPT"] = [projection] { return projection("QV_BSTSA.RPT"); };
    // The check runs: the numbered entries of CHK_FILE, and the servicing-fee check copied from
    // the history, in TEMPCHK.DBF.
    for (const char* base : {"CkLSt", "CkLStCA", "CFLSt", "CFLStCA"})
        b[Upper(std::string("QV_") + base + ".RPT")] = [this, &d, base] {
            // The second letter of the base name tells the runs apart: "CFLSt" has an F and is a
            // servicing-fee check, "CkLSt" has a k and is a numbered check.
            const bool fee = base[1] == 'F';
            // TEMPCHK.DBF is created for each of the four runs, because they all write their
            // checks to the same file name.
            if (!core::CreateTempChk(d.ConnectionPath())) throw std::runtime_error("no TEMPCHK.DBF");
            xbase::Table temp(core::FileInFolder(d.ConnectionPath(), "TEMPCHK.DBF"));
            temp.open(xbase::OpenMode::Exclusive);
            HeldTable bankTrust(d, d.tblBankTrust);
            const servicing::ServicingBank bank = servicing::ReadServicingBank(d.tblBankTrust);
            if (fee) {
                HeldTable hist(d, d.tblChkHist);
                // Copies each entry of the check history, without a filter on date or kind, so the
                // fee checks run over as many rows as the history holds.
                for (d.tblChkHist.first(); !d.tblChkHist.eof(); d.tblChkHist.next())
                    servicing::CopyToTempChk(d.tblChkHist, temp, bank, false, false);
            } else {
                HeldTable chk(d, d.tblChkFile), inv(d, d.tblInvestors);
                servicing::CheckRunChoice c;
                c.holdDate = c.checkDate = base::Date::fromYmd(2025, 12, 31);
                // Numbers the entries from 1001 on and writes them to the temporary table. The
                // hold date set above is the last day of 2025.
                servicing::NumberChecks(d, c, 1001, bank, temp);
            }
            // The table is open for exclusive use up to here, so it must be closed before the
            // report can read it.
            temp.close();
            core::ReportRequest r = reports::Request("Print Check", std::string("QV_") + base + ".Rpt", TfrmMain::DataPath(), "", "", {});
            r.formulaNames = {"lShowInvested", "lNoLateFeeVer"};
            r.formulaValues = {"True", "False"};
            return std::vector<Rendered>{Runs(r)};
        };
    for (bool canadian : {false, true})
        b[canadian ? "QYV_CHK1CA.RPT" : "QYV_CHK1.RPT"] = [this, &d, canadian] {
            std::vector<Rendered> out;
            trust::TrustCheckHooks hooks;
            hooks.renumber = [] { return true; };
            // Stands in for the printing step: it renders the report while the check table is in
            // the state the run left for printing, and answers true as a successful print would.
            // It writes to the local list by reference, which holds because PrintTrustChecks calls
            // it before this function returns.
            hooks.print = [&](const std::string&) {
                core::ReportRequest r = reports::Request("Print Trust Checks", canadian ? "QYV_CHK1CA.RPT" : "QYV_CHK1.RPT",
                                                         TfrmMain::DataPath(), "", "", {});
                out.push_back(Runs(r));
                return true;
            };
            // Every register row marked to print, as a user marks them before each run.
            d.Disconnect();
            // The rows are marked while the data module is disconnected, since the table is opened
            // for exclusive use. This also has to come before the tables are held below.
            SetEverywhere(folder.path(), "TRUST1.DBF", "TO_PRINT", "T");
            d.Connect(folder.path());
            // The register's view of the first bank account, as the window shows it.
            HeldTable bankTrust(d, d.tblBankTrust), trust1(d, d.tblTrust1);
            d.SetIndexName(d.tblBankTrust, "TRUST_NAME");
            d.SetIndexName(d.tblTrust1, "POOL_NUM");
            // The account row is looked up by this name, so it is set before
            // CurrentTrustAccountRow is called. A name that finds no row ends the run with an
            // exception.
            d.TrustAccount = folder.column("BANKTRST.DBF", "TRUST_NAME").front();
            const std::optional<trust::TrustAccountRow> account = trust::CurrentTrustAccountRow(d);
            if (!account) throw std::runtime_error("no bank account " + d.TrustAccount);
            trust::ShowAccount(d.tblTrust1, *account);
            d.tblTrust1.first();
            trust::PrintTrustChecks(d, TfrmMain::DataPath(), base::Date::today(), hooks);
            // ShowAccount narrowed the register to one account. The data module is shared by the
            // builders, so the range is taken off before the next one reads the table.
            d.tblTrust1.cancelRange();
            return out;
        };
    return b;
}

} // namespace

// Sorts the shipped files into those that run on the folder's tables and those that need a
// builder, renders each, and checks each page for items outside the margins and for texts too
// close to one another. What it finds is gathered in lists and judged at the end, so that one run
// of the test reports the troubles of all files together.
TEST_F(ShippedReportFiles, EveryFileKeepsToItsPageWithoutTextOverTextOrCutValues)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        std::string name = entry.path().filename().string();
        // The length test keeps out names too short to have an ending and also a file called just
        // ".RPT".
        if (Upper(name).size() > 4 && Upper(name).substr(name.size() - 4) == ".RPT") files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    // Stops the test at once when the folder holds too few report files, since checking a nearly
    // empty folder would pass without proving anything.
    ASSERT_GT(files.size(), 100u);
    // Taken once, before a builder runs. The builders leave their work tables in this folder, and
    // a later listing would count those as shipped tables, so that their reports would be run
    // without their builders.
    std::set<std::string> inFolder;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) inFolder.insert(Upper(entry.path().filename().string()));
    const auto builders = Builders();
    std::vector<std::string> faults, cuts, notRun;
    std::vector<std::string> byBuilder;
    int rendered = 0;
    // A file whose tables lie in the folder runs on its own; one that reads a work table runs
    // over the table its builder makes, after the others.
    const auto readsWorkTable = [&](const std::string& file) {
        // One table missing from the folder is enough to make it a work table report. A
        // subreport's tables count as well, because the report cannot print without them.
        for (const std::string& t : TablesOf(folder.path(), file))
            if (!inFolder.count(t)) return true;
        return false;
    };
    // The files that run on their own must come first: TakeRowsIn and the builders change the
    // folder's tables, and those files are meant to run on the folder as it was filled. The stable
    // form keeps each group in sorted order, so the output is the same from run to run.
    std::stable_partition(files.begin(), files.end(), [&](const std::string& f) { return !readsWorkTable(f); });
    bool rowsTakenIn = false;
    for (const std::string& file : files) {
        const bool work = readsWorkTable(file);
        std::vector<Rendered> runs;
        try {
            // The rows are taken in once, ahead of the first builder. The call stands inside the
            // try block, so a failure is noted against the file and the flag stays false, and the
            // next file tries again.
            if (work && !rowsTakenIn) {
                TakeRowsIn();
                rowsTakenIn = true;
            }
            if (work) {
                const auto it = builders.find(Upper(file));
                if (it == builders.end()) {
                    faults.push_back(file + ": reads a work table that no builder fills here");
                    continue;
                }
                // Cleared before each builder, so that a message read below is charged to the file
                // whose builder caused it.
                qvtest::prompts().clear();
                // Keeps just the runs of this file; another report the same builder printed is
                // left to that report's own turn.
                for (Rendered& r : it->second())
                    if (Upper(r.file) == Upper(file)) runs.push_back(std::move(r));
                for (const std::string& t : qvtest::prompts().texts()) faults.push_back(file + ": the builder said \"" + t + "\"");
                if (runs.empty()) faults.push_back(file + ": its builder printed nothing");
                // A run without records would have hardly a text to check and would pass, so it
                // counts as a fault.
                for (const Rendered& r : runs)
                    if (r.model.records == 0) faults.push_back(file + ": its builder's work table gave the report no row");
                byBuilder.push_back(file);
            } else {
                report::Report r = report::Report::load(folder.file(file));
                r.setDataPath(folder.path());
                r.setToday(base::Date::fromYmd(2025, 7, 1));
                // Selects each record, as no dialog narrows the report here.
                r.setSelection("True");
                // The company name the windows pass, filling its field.
                for (const char* name : {"Co_Name", "CompanyName"}) r.setFormula(name, core::QuotedFormulaText(data->CompanyName));
                runs.push_back({file, r.run()});
            }
        } catch (const std::exception& e) {
            // An exception ends the work on this file alone; the loop goes on with the next one,
            // and the reason is printed at the end.
            notRun.push_back(file + ": " + e.what());
            continue;
        }
        ++rendered;
        const report::PageSetup p = report::Report::load(folder.file(file)).def().page;
        // The printable area widened by half a point on each side, so that rounding is not taken
        // for a fault. On a page 612 wide with margins of 36, x may run from 35.5 to 576.5.
        const double left = p.left - 0.5, right = p.width - p.right + 0.5, top = p.top - 0.5, bottom = p.height - p.bottom + 0.5;
        // Messages already given for this file. It spans the file's runs and pages, so a fault
        // that repeats with the same wording is listed once.
        std::set<std::string> seen;
        for (const Rendered& run : runs) {
            const report::PageModel& m = run.model;
            for (std::size_t pg = 0; pg < m.pages.size(); ++pg) {
                const std::string where = file + " page " + std::to_string(pg + 1) + ": ";
                std::vector<Ink> inks;
                for (const report::Item& item : m.pages[pg].items) {
                    double x0, y0, x1, y1;
                    std::string what;
                    if (auto* t = std::get_if<report::TextItem>(&item)) {
                        Ink ink = InkOf(*t);
                        // An empty text has no letters to collide with, so it is left out of the
                        // pair check, but its place is still held against the margins.
                        if (!t->text.empty()) inks.push_back(ink);
                        // Sideways the letters count, not the box, so a wide box with a short text
                        // in it passes. Upwards the top of the box is used, and downwards the
                        // bottom of the last line's letters.
                        x0 = ink.x0; y0 = t->rect.y; x1 = ink.x1; y1 = ink.y1;
                        what = "\"" + t->text + "\"";
                    } else if (auto* l = std::get_if<report::LineItem>(&item)) {
                        // A line may be drawn in either direction, so its ends are put in order
                        // before they are compared with the margins.
                        x0 = std::min(l->x1, l->x2); x1 = std::max(l->x1, l->x2); y0 = std::min(l->y1, l->y2); y1 = std::max(l->y1, l->y2);
                        what = "a line";
                    } else if (auto* b = std::get_if<report::BoxItem>(&item)) {
                        x0 = b->rect.x; y0 = b->rect.y; x1 = b->rect.x + b->rect.w; y1 = b->rect.y + b->rect.h;
                        what = "a box";
                    } else {
                        // Other kinds of items are not checked against the margins or against the
                        // texts.
                        continue;
                    }
                    if (x0 < left || x1 > right || y0 < top || y1 > bottom) {
                        std::string f = where + what + " outside the printable area";
                        if (seen.insert(f).second) faults.push_back(f);
                    }
                }
                // Takes each pair of the page's texts once. The work grows with the square of
                // their number, which stays small for a single page.
                for (std::size_t a = 0; a < inks.size(); ++a)
                    for (std::size_t b = a + 1; b < inks.size(); ++b) {
                        const Ink &i = inks[a], &j = inks[b];
                        // A positive w is the width the two share; a negative one is the gap
                        // between them. Texts at 10 to 50 and 53 to 90 give 50 - 53 = -3, a gap of
                        // 3, which is under kLeastGap and counts as crowding; a second text that
                        // starts at 55 leaves 5 and passes.
                        const double w = std::min(i.x1, j.x1) - std::max(i.x0, j.x0), h = std::min(i.y1, j.y1) - std::max(i.y0, j.y0);
                        // Texts that share half a point of height or less stand on different
                        // lines, and how close they are sideways does not matter.
                        if (h <= 0.5 || OverlapsKnown().count(file)) continue;
                        std::string f;
                        // An overlap of up to half a point is not reported here but falls to the
                        // crowding check, since its gap is below the least one.
                        if (w > 0.5) f = file + ": \"" + i.text + "\" over \"" + j.text + "\"";
                        // Two texts of one line closer than a blank read as one (a wrapped text fills its box).
                        else if (-w < kLeastGap && i.text.find('\n') == std::string::npos && j.text.find('\n') == std::string::npos) f = file + ": \"" + i.text + "\" crowds \"" + j.text + "\" (at x " + std::to_string(static_cast<int>(i.x0)) + "-" + std::to_string(static_cast<int>(i.x1)) + " and " + std::to_string(static_cast<int>(j.x0)) + "-" + std::to_string(static_cast<int>(j.x1)) + ")";
                        // The message is remembered without its page, so a pair that collides on
                        // each page is reported for the first one alone. It starts with the file
                        // name, a colon and a blank, which are cut off because the page prefix
                        // already names the file.
                        if (!f.empty() && seen.insert(f).second) faults.push_back(where + f.substr(file.size() + 2));
                    }
            }
            // The same cut met again in another run of the file is dropped, but two different
            // values cut by one box both stay.
            for (const std::string& cut : m.cuts)
                if (seen.insert(cut).second) cuts.push_back(cut);
        }
    }
    EXPECT_GT(rendered, 100);
    // The faults are joined into one text so that a single failure shows the whole list. The
    // checks from here on do not stop the test, so the later lists are printed too.
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults\n" << all;
    // A value the engine cut to its box is a fault unless its box is listed as cutting by design;
    // a listed box that no longer cuts is taken off the list.
    std::set<std::string> boxes;
    std::string unlisted;
    for (const std::string& c : cuts) {
        const std::string box = c.substr(0, c.find(':'));
        boxes.insert(box);
        if (!CutsKnown().count(box)) unlisted += c + "\n";
    }
    std::string stale;
    // A listed box also turns up here when its file could not be run, since it then cut nothing.
    // Look at the list of files not run before taking an entry off.
    for (const auto& [box, reason] : CutsKnown())
        if (!boxes.count(box)) stale += box + " (" + reason + ")\n";
    std::printf("values cut to their boxes by design: %zu in %zu boxes\n", cuts.size(), boxes.size());
    EXPECT_TRUE(unlisted.empty()) << "values cut to their boxes:\n" << unlisted;
    EXPECT_TRUE(stale.empty()) << "listed as cutting, but nothing was cut:\n" << stale;
    std::string skipped;
    for (const std::string& n : notRun) skipped += n + "\n";
    EXPECT_TRUE(notRun.empty()) << "not run:\n" << skipped;
    // Names the files that went through a builder, in the order they ran, so the output shows
    // which reports depend on one.
    std::printf("rendered over their builders' work tables (%zu):", byBuilder.size());
    for (const std::string& f : byBuilder) std::printf(" %s", f.c_str());
    std::printf("\n");
}
