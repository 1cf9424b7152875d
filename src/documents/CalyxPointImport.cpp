/*
 * Builds a new loan account from a Calyx Point text file of "number|value" lines. The text is
 * parsed whole into fields, which go into a work table indexed by field number. A fixed map then
 * looks fields up there and writes them to the shared merge table, and the values read back from
 * that table are given to the export/import dialog's builder. ImportCalyxPoint runs these steps in
 * order under the merge table lock and shows a message when one fails. It returns the account
 * built, or an empty string after a failure or a cancel.
 */
#include "documents/CalyxPointImport.h"

#include "base/Date.h"
#include "core/DataFolder.h"
#include "documents/ExportImport.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <QLineEdit>

#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace documents {

namespace {

bool IsBlank(char c)
{
    // The cast matters where char is signed: letters above 127, such as accented ones in
    // Windows-1252, would be negative and count as blank.
    return static_cast<unsigned char>(c) <= ' ';
}

// The limit also keeps the number at 99999999 or less, so std::stoi cannot overflow an int.
constexpr std::size_t kMaxFieldDigits = 8;  // CAL_NUM Numeric 8.0

} // namespace

// "31|Smith" gives field 31 with the value "Smith". The first bad line drops the fields read so
// far and returns its line and column, both counted from 1, so a caller never gets part of a file.
CalyxReading ReadCalyxPointText(std::string_view text)
{
    CalyxReading r;
    int lineNo = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string_view raw = text.substr(at, end - at);
        // CR, LF and CR LF each end one line. Taking the pair as one keeps lineNo equal to what an
        // editor shows.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        at = end + 1;
        ++lineNo;

        // Counted on the untrimmed line, so that the column reported below includes the leading
        // blanks.
        std::size_t lead = 0;
        while (lead < raw.size() && IsBlank(raw[lead]))
            ++lead;
        const std::string line = base::trim(raw, base::kBlanksAndControls);
        // Blank lines give no field but have been counted in lineNo.
        if (line.empty())
            continue;
        const auto bar = line.find('|');
        const std::size_t digits = bar == std::string::npos ? line.size() : bar;
        std::size_t bad = std::string::npos;
        // Finds the first character before the bar that is not a digit. In "  12x|A" lead is 2 and
        // bad is 2, so the column is 5.
        for (std::size_t i = 0; i < digits && bad == std::string::npos; ++i)
            if (line[i] < '0' || line[i] > '9')
                bad = i;
        // No digits at all, or more than eight, is reported at the start of the number: "|A" gives
        // column 1.
        if (bad == std::string::npos && (digits == 0 || digits > kMaxFieldDigits))
            bad = 0;
        // Digits all the way: the "|" is what is missing, after them.
        if (bad == std::string::npos && bar == std::string::npos)
            bad = line.size();
        if (bad != std::string::npos) {
            r.fields.clear();
            r.ok = false;
            r.line = lineNo;
            r.column = static_cast<int>(lead + bad + 1);
            return r;
        }
        CalyxField f;
        f.number = std::stoi(line.substr(0, bar));
        // Only the first bar separates, so "1|A|B" has the value "A|B". The value may be empty,
        // and is cut to the width given by CalyxValueWidth.
        f.value = line.substr(bar + 1, CalyxValueWidth);
        r.fields.push_back(std::move(f));
    }
    return r;
}

CalyxReading ReadCalyxPointFile(const std::string& fileName)
{
    // Binary mode leaves the line ends as they are in the file; the reader deals with each kind
    // itself.
    std::ifstream in(fileName, std::ios::binary);
    std::string text;
    if (in)
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be opened or read has no line to point at, so only ok is set. An empty
    // file is no failure here and goes on to the reader.
    if (!in.is_open() || in.bad()) {
        CalyxReading r;
        r.ok = false;
        return r;
    }
    return ReadCalyxPointText(text);
}

std::string CalyxExtractMessage(const std::string& fileName, const CalyxReading& reading)
{
    std::string text = "Problem extracting file " + fileName;
    // Lines count from 1, so a line of 0 means there is no position to show.
    if (reading.line > 0)
        text += " (line " + std::to_string(reading.line) + ", column " + std::to_string(reading.column) + ")";
    return text;
}

const std::vector<CalyxMergeWrite>& CalyxMergeMap()
{
    using S = CalyxSource;
    // Each entry is source, field number, literal and merge variable. The field number is read
    // only for Field and the literal only for Literal, so 0 and nullptr fill the unused places.
    // One field may feed several variables: 13 goes to 23 and 26, and 2905 to 147 and 185.
    static const std::vector<CalyxMergeWrite> map = {
        {S::Field, 1, nullptr, 2},       {S::Today, 0, nullptr, 3},      {S::Field, 100, nullptr, 5},
        {S::Field, 101, nullptr, 7},     {S::Field, 150, nullptr, 10},   {S::Field, 151, nullptr, 12},
        {S::Field, 102, nullptr, 13},    {S::Field, 103, nullptr, 15},   {S::Field, 136, nullptr, 16},
        {S::Field, 106, nullptr, 17},    {S::Field, 31, nullptr, 18},    {S::Composite, 0, nullptr, 19},
        {S::Field, 11, nullptr, 20},     {S::Field, 12, nullptr, 22},    {S::Field, 13, nullptr, 23},
        {S::Literal, 0, "0", 527},       {S::Field, 2214, nullptr, 25},  {S::Field, 13, nullptr, 26},
        {S::Field, 41, nullptr, 28},     {S::Field, 57, nullptr, 29},    {S::Field, 1023, nullptr, 34},
        {S::Field, 2185, nullptr, 35},   {S::Field, 2190, nullptr, 36},  {S::Field, 1027, nullptr, 46},
        {S::Field, 108, nullptr, 68},    {S::Field, 1508, nullptr, 75},  {S::Field, 1005, nullptr, 94},
        {S::Field, 1010, nullptr, 96},   {S::Field, 1014, nullptr, 98},  {S::Field, 1012, nullptr, 100},
        {S::Field, 1015, nullptr, 102},  {S::Field, 1006, nullptr, 104}, {S::Field, 1001, nullptr, 107},
        {S::Field, 1026, nullptr, 105},  {S::Field, 1031, nullptr, 110}, {S::Field, 978, nullptr, 111},
        {S::Field, 1009, nullptr, 113},  {S::Field, 1034, nullptr, 114}, {S::Field, 1028, nullptr, 115},
        {S::Field, 1025, nullptr, 117},  {S::Field, 999, nullptr, 119},  {S::Field, 986, nullptr, 124},
        {S::Field, 1007, nullptr, 126},
        {S::Field, 2905, nullptr, 147},  {S::Field, 2905, nullptr, 185},
        {S::Field, 2915, nullptr, 148},  {S::Field, 2915, nullptr, 186},
        {S::Field, 2925, nullptr, 149},  {S::Field, 2925, nullptr, 187},
        {S::Field, 2907, nullptr, 159},  {S::Field, 2917, nullptr, 160}, {S::Field, 2927, nullptr, 161},
        {S::Field, 1222, nullptr, 204},  {S::Literal, 0, "XX", 213},     {S::Literal, 0, "XX", 215},
        {S::Field, 550, nullptr, 223},   {S::Field, 562, nullptr, 222},  {S::Field, 1193, nullptr, 227},
        {S::Field, 1190, nullptr, 228},  {S::Field, 135, nullptr, 236},  {S::Field, 2903, nullptr, 143},
        {S::Field, 2913, nullptr, 144},  {S::Field, 2923, nullptr, 145}, {S::Field, 185, nullptr, 237},
        {S::Field, 131, nullptr, 238},   {S::Field, 181, nullptr, 239},  {S::Field, 137, nullptr, 240},
        {S::Field, 187, nullptr, 241},   {S::Field, 109, nullptr, 242},  {S::Field, 159, nullptr, 243},
        {S::Field, 800, nullptr, 247},   {S::Field, 973, nullptr, 264},  {S::Field, 600, nullptr, 265},
        {S::Field, 650, nullptr, 266},   {S::Field, 604, nullptr, 267},  {S::Field, 654, nullptr, 268},
        {S::Field, 605, nullptr, 271},   {S::Field, 655, nullptr, 272},  {S::Field, 606, nullptr, 273},
        {S::Field, 656, nullptr, 274},   {S::Field, 700, nullptr, 281},  {S::Field, 701, nullptr, 283},
        {S::Field, 707, nullptr, 287},   {S::Field, 966, nullptr, 371},  {S::Field, 965, nullptr, 373},
        {S::Field, 2900, nullptr, 376},  {S::Field, 2910, nullptr, 377}, {S::Field, 2920, nullptr, 378},
        {S::Field, 2901, nullptr, 380},  {S::Field, 2911, nullptr, 381}, {S::Field, 2921, nullptr, 382},
        {S::Field, 1000, nullptr, 414},  {S::Field, 18, nullptr, 449},
    };
    return map;
}

void CreateCalyxInTable(const std::string& folder)
{
    // A new table gets no index file of its own, and an old one would hold the last import's keys.
    core::DeleteFileInFolder(folder, "CALYXIN.CDX");
    const std::string path = core::FileInFolder(folder, CalyxInFile);
    // Marked Windows-1252 like WPTABLE.DBF, where every value goes: the file's text is the other
    // program's Windows text, which the OEM code page could not hold whole.
    xbase::CreateOptions options;
    options.codePage = xbase::CodePage::Win1252;
    xbase::createTable(path, CalyxInFieldList, options);
    xbase::Table table(path);
    // Opened and closed here just to add the tag that findKey searches. It must be closed again
    // because ImportCalyxPoint opens the same file exclusively.
    table.open(xbase::OpenMode::Exclusive);
    table.addTag("CAL_NUM", "CAL_NUM");
    table.close();
}

void FillCalyxInTable(xbase::Table& calyxIn, const std::vector<CalyxField>& fields)
{
    // Records go in file order, and repeated numbers each get a record. CalyxDefaultAccount picks
    // by record number, so sorting the fields here would change the account it suggests.
    for (const CalyxField& f : fields) {
        calyxIn.insert();
        calyxIn.setInteger("CAL_NUM", f.number);
        calyxIn.setString("CAL_VALU", f.value);
        calyxIn.post();
    }
}

bool FindCalyxField(xbase::Table& calyxIn, int number, std::string& value)
{
    // Needs the CAL_NUM tag to be current. When the number is not found, value is left alone, so
    // callers start with an empty string.
    if (!calyxIn.findKey(static_cast<double>(number)))
        return false;
    value = calyxIn.asString("CAL_VALU");
    return true;
}

void CopyCalyxFieldToMergeTable(xbase::Table& calyxIn, xbase::Table& wpTable, int number, int variable,
                                const core::MergeStatus& status)
{
    std::string value;
    // A field missing from the file writes nothing, and its variable stays blank from
    // BlankMergeTable. The status is still called, with empty text.
    if (FindCalyxField(calyxIn, number, value))
        core::SetMergeValue(wpTable, variable, value);
    if (status)
        status(value);
}

void PutMergeValue(xbase::Table& wpTable, const std::string& value, int variable, const core::MergeStatus& status)
{
    core::SetMergeValue(wpTable, variable, value);
    if (status)
        status(value);
}

void WriteCalyxMergeTable(xbase::Table& calyxIn, xbase::Table& wpTable, const std::string& today,
                          const core::MergeStatus& status)
{
    if (status)
        status(CalyxPreparingText);
    // Blanking comes before the writes, or variables whose fields this file lacks would keep the
    // values of the last merge.
    core::BlankMergeTable(wpTable);
    calyxIn.setIndexTag("CAL_NUM");
    for (const CalyxMergeWrite& w : CalyxMergeMap()) {
        switch (w.source) {
        case CalyxSource::Field:
            CopyCalyxFieldToMergeTable(calyxIn, wpTable, w.field, w.variable, status);
            break;
        case CalyxSource::Literal:
            PutMergeValue(wpTable, w.literal, w.variable, status);
            break;
        case CalyxSource::Today:
            PutMergeValue(wpTable, today, w.variable, status);
            break;
        // Fields 32, 33 and 34 become one text: "Reno", "NV" and "89501" give "Reno, NV 89501". A
        // missing part is empty, but the separators stay.
        case CalyxSource::Composite: {
            std::string city, state, zip;
            FindCalyxField(calyxIn, 32, city);
            FindCalyxField(calyxIn, 33, state);
            FindCalyxField(calyxIn, 34, zip);
            PutMergeValue(wpTable, city + ", " + state + " " + zip, w.variable, status);
            break;
        }
        }
    }
}

std::string CalyxDefaultAccount(xbase::Table& calyxIn)
{
    // The suggestion is the value of the file's second field, whatever its number. With fewer than
    // two fields there is none, and the prompt starts empty.
    if (calyxIn.recordCount() < 2)
        return {};
    calyxIn.go(2);
    return calyxIn.asString("CAL_VALU");
}

namespace {

// The account the builder will use for what was typed: the dialog's edit takes at most ten
// characters, and the account is read from it trimmed and upper-cased.
std::string BuiltAccount(TdlgExportImport& dlg, const std::string& typed)
{
    // The text stays in the edit, where the builder finds it, so this call has to come before
    // BuildAccountFromMergeTable.
    dlg.ToAcct->setText(ui::toQ(typed));
    return dlg.ToAccount();
}

} // namespace

std::string ImportCalyxPoint(const std::string& fileName, const std::string& dataFolder,
                             const core::MergeStatus& status)
{
    // Every line is checked before anything is written: a file that cannot be read whole builds
    // no account and leaves the merge table as it was.
    const CalyxReading reading = ReadCalyxPointFile(fileName);
    if (!reading.ok) {
        ui::prompt().error(CalyxExtractMessage(fileName, reading));
        return {};
    }

    // Held from emptying to the end of the build: the folder has one merge table, and another
    // user's preparation would otherwise merge these values or lose its own.
    core::MergeTableLock lock;
    // Declared after the lock so that an early return destroys the table first and gives up the
    // lock last.
    xbase::Table wp;
    try {
        // False means another user holds the merge table, which gets a warning. An exception from
        // locking or opening shows its own text instead.
        if (!lock.Acquire(dataFolder)) {
            ui::prompt().warning(std::string(core::MergeTableBusyText));
            return {};
        }
        wp.setPath(core::FileInFolder(dataFolder, core::MergeTableFile));
        wp.open(xbase::OpenMode::Exclusive);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return {};
    }

    std::string defaultAccount;
    // Each stage has its own try block, so the message tells which one failed. A failure up to the
    // filling of the work table leaves the merge table's contents unchanged.
    try {
        CreateCalyxInTable(dataFolder);
    } catch (const std::exception&) {
        ui::prompt().error(MsgCalyxCreateFailed);
        return {};
    }
    xbase::Table calyxIn(core::FileInFolder(dataFolder, CalyxInFile));
    try {
        calyxIn.open(xbase::OpenMode::Exclusive);
        calyxIn.setIndexTag("CAL_NUM");
        FillCalyxInTable(calyxIn, reading.fields);
    } catch (const std::exception&) {
        // The text itself was read without error, so the message names the file and gives no line.
        ui::prompt().error(CalyxExtractMessage(fileName, CalyxReading{}));
        return {};
    }
    std::vector<std::string> values;
    try {
        WriteCalyxMergeTable(calyxIn, wp, base::Date::today().toMdy(), status);
        defaultAccount = CalyxDefaultAccount(calyxIn);
        // Copied out once, so that another try with a different account number builds from the
        // same values.
        values = core::MergeValues(wp);
    } catch (const std::exception&) {
        // An account built from a half-written table would mix this file with the last one.
        ui::prompt().error(MsgCalyxConvertFailed);
        return {};
    }
    calyxIn.close();

    std::string built;
    try {
        auto dlg = std::make_unique<TdlgExportImport>();
        std::string typed = defaultAccount;
        // Ends on a cancel or a finished build. An empty account or a build that returns false
        // asks again, with the last typed text as the suggestion.
        for (;;) {
            const std::optional<std::string> answer =
                ui::prompt().input("New Loan#", "Enter New Quorvane Account #", typed);
            if (!answer)
                break;
            typed = *answer;
            // This is the account as the builder will read it, so " ab12" is reported as "AB12" in
            // the closing message.
            const std::string account = BuiltAccount(*dlg, typed);
            if (account.empty()) {
                ui::prompt().information("Please type the new Account#");
                continue;
            }
            if (status)
                status(CalyxPopulatingText);
            dlg->ImportLoanDetail = true;
            if (dlg->BuildAccountFromMergeTable(values)) {
                built = account;
                break;
            }
        }
    } catch (const std::exception&) {
        ui::prompt().error(MsgCalyxPopulateFailed);
        return {};
    }
    // The table is closed before the lock is released, as the next holder opens it exclusively.
    // Both come before the message below, so a message left on the screen keeps nobody waiting.
    wp.close();
    lock.Release();
    // A cancel ends here without a message and returns an empty string. The merge table keeps this
    // file's values.
    if (!built.empty())
        ui::prompt().information("Account# " + built + " Imported successfully!");
    return built;
}

} // namespace documents
