/*
 * Builds fixed-width text records from named values, so a test states only the fields it cares
 * about. Layouts() is the single table of positions. Record checks its id and field names against
 * it, keeps the values in a map, and turns them into padded text only when line() is called.
 * File() then joins finished lines into the bytes of a whole file. A misspelt id or field name
 * throws std::logic_error instead of yielding a wrong line.
 */
#pragma once
// Writes loan application files in the Fannie Mae 1003 version 3.2 layout, field by field from
// the positions that Fannie Mae publishes for each record (not from the import's own table), so
// that a test file is laid out the way another program would lay it out.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fnm32 {

// One column range of a record. Positions count the three characters of the record id, so the
// first field of a record starts at 4.
struct Field {
    const char* name;
    int start;   // from 1
    int length;
    bool numeric;  // right-aligned, blank-filled
};

// The published layouts of the records the tests write, every field of each in its order.
inline const std::map<std::string, std::vector<Field>>& Layouts()
{
    // Built once, on the first call. Within a record the fields must stay in ascending order
    // without gaps: each start is the previous start plus its length, as in 01A where 131 + 15 =
    // 146. line() takes the last entry as the end of the record, so an entry added out of order
    // would change the line's width.
    static const std::map<std::string, std::vector<Field>> layouts = {
        {"000",
         {{"File Type", 4, 3, false}, {"File Version Number", 7, 5, false}, {"File Type Version", 12, 1, false}}},
        {"00A", {{"Name of Originating Company", 4, 35, false}}},
        {"01A",
         {{"Mortgage Applied For", 4, 2, false},
          {"Mortgage Applied For (Other)", 6, 80, false},
          {"Agency Case Number", 86, 30, false},
          {"Case Number", 116, 15, false},
          {"Loan Amount", 131, 15, true},
          {"Interest Rate", 146, 7, true},
          {"No. of Months", 153, 3, true},
          {"Amortization Type", 156, 2, false},
          {"Amortization Type Other Explanation", 158, 80, false},
          {"ARM Textual Description", 238, 80, false}}},
        {"02A",
         {{"Property Street Address", 4, 50, false},
          {"Property City", 54, 35, false},
          {"Property State", 89, 2, false},
          {"Property Zip Code", 91, 5, false},
          {"Property Zip Code Plus Four", 96, 4, false},
          {"No. of Units", 100, 3, true},
          {"Legal Description of Subject Property - Code", 103, 2, false},
          {"Legal Description of Subject Property", 105, 80, false},
          {"Year Built", 185, 4, true}}},
        {"03A",
         {{"Applicant / Co-Applicant Indicator", 4, 2, false},
          {"Applicant Social Security Number", 6, 9, false},
          {"Applicant First Name", 15, 35, false},
          {"Applicant Middle Name", 50, 35, false},
          {"Applicant Last Name", 85, 35, false},
          {"Applicant Generation", 120, 4, false},
          {"Home Phone", 124, 10, false},
          {"Age", 134, 3, true},
          {"Yrs. School", 137, 2, true},
          {"Marital Status", 139, 1, false},
          {"Dependents (no.)", 140, 2, true},
          {"Completed Jointly/Not Jointly", 142, 1, false},
          {"Cross-Reference Number", 143, 9, false},
          {"Date of Birth", 152, 8, false},
          {"Email Address", 160, 80, false}}},
        {"03C",
         {{"Applicant Social Security Number", 4, 9, false},
          {"Present/Former", 13, 2, false},
          {"Residence Street Address", 15, 50, false},
          {"Residence City", 65, 35, false},
          {"Residence State", 100, 2, false},
          {"Residence Zip Code", 102, 5, false},
          {"Residence Zip Code Plus Four", 107, 4, false},
          {"Own/Rent/Living Rent Free", 111, 1, false},
          {"No. Yrs.", 112, 2, true},
          {"No. Months", 114, 2, true},
          {"Country", 116, 50, false}}},
        {"04A",
         {{"Applicant Social Security Number", 4, 9, false},
          {"Employer Name", 13, 35, false},
          {"Employer Street Address", 48, 35, false},
          {"Employer City", 83, 35, false},
          {"Employer State", 118, 2, false},
          {"Employer Zip Code", 120, 5, false},
          {"Employer Zip Code Plus Four", 125, 4, false},
          {"Self Employed", 129, 1, false},
          {"Yrs. on this job", 130, 2, true},
          {"Months on this job", 132, 2, true},
          {"Yrs. employed in this line of work/profession", 134, 2, true},
          {"Position/Title/Type of Business", 136, 25, false},
          {"Business Phone", 161, 10, false}}},
        {"05I",
         {{"Applicant Social Security Number", 4, 9, false},
          {"Type of Income Code", 13, 2, false},
          {"Monthly Income Amount", 15, 14, true}}},
    };
    return layouts;
}

// One record: its id and the values of the fields named; every other field is blank.
class Record {
public:
    explicit Record(std::string id) : id_(std::move(id))
    {
        // Refusing an unknown id here means the later Layouts().at(id_) calls always find their
        // record.
        if (!Layouts().count(id_))
            throw std::logic_error("no layout for record " + id_);
    }
    Record& set(const std::string& field, const std::string& value)
    {
        // The name must match the table's text exactly, punctuation included. Returning the record
        // itself lets calls be chained.
        for (const Field& f : Layouts().at(id_))
            if (field == f.name) {
                // Setting a field again replaces its value, so a test can take a ready-made record
                // and spoil a single field.
                values_[field] = value;
                return *this;
            }
        throw std::logic_error("record " + id_ + " has no field " + field);
    }
    // The line, as long as the record's last field reaches.
    std::string line() const
    {
        const Field& last = Layouts().at(id_).back();
        std::string out = id_;
        // The id is followed by blanks up to the last column. For 01A that is 238 + 80 - 1 = 317
        // characters.
        out.resize(static_cast<std::size_t>(last.start + last.length - 1), ' ');
        for (const Field& f : Layouts().at(id_)) {
            const auto it = values_.find(f.name);
            if (it == values_.end())
                continue;
            // An overlong value silently loses its end. The cut also keeps the subtraction below
            // from going under zero.
            std::string v = it->second.substr(0, static_cast<std::size_t>(f.length));
            // "45" in the three-column Age gets one blank in front, while "CA" in a two-column
            // field gets none.
            const std::size_t pad = static_cast<std::size_t>(f.length) - v.size();
            if (f.numeric)
                v.insert(0, pad, ' ');
            else
                v.append(pad, ' ');
            // The value now has exactly the field's length, so replacing it shifts no later field.
            // The table counts from 1 and the string from 0, hence the minus one.
            out.replace(static_cast<std::size_t>(f.start - 1), v.size(), v);
        }
        return out;
    }

private:
    std::string id_;
    std::map<std::string, std::string> values_;
};

// The lines of a file, each ended by CR LF.
inline std::string File(const std::vector<std::string>& lines)
{
    std::string out;
    // An empty entry becomes a bare line end, that is, a blank line in the file; an empty list
    // gives an empty file.
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

} // namespace fnm32
