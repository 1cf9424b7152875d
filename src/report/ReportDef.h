#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A report as its file describes it (docs/report-format.md). Lengths are in points (1/72 inch).
namespace report {

// A fault of a report: a file that does not read, a formula that does not compile or compute, a
// table that cannot be opened. The text names the report and the place.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const std::string& what) : std::runtime_error(what) {}
    ~ReportError() override;
};

enum class Align { Left, Center, Right };

struct FontDef {
    std::string name;            // as objects refer to it
    std::string family = "Arial";
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool monospace = false;      // fixed pitch: falls back on a monospaced face
};

enum class JoinKind { None, Inner, LeftOuter };

struct JoinKey {
    std::string leftTable;       // an earlier table of the report
    std::string leftField;
    std::string rightField;      // a field of this table
};

struct TableDef {
    std::string alias;           // the name formulas use: {Alias.FIELD}
    std::string file;            // the file in the data folder ("LOAN.DBF")
    JoinKind join = JoinKind::None;  // None after the first table: every row of it with every row
    std::vector<JoinKey> keys;
    std::vector<std::string> optional;  // fields that read as null when the file lacks them
    int line = 0;
};

struct SortDef {
    std::string expr;            // "{Borrower.ACCOUNT}" or "{@BorrName}"
    bool descending = false;
};

struct GroupDef {
    std::string expr;
    bool descending = false;
    int line = 0;
};

// Groups of one level that the report leaves out, totals and counts included: those for which
// the formula (computed at the group's first record, its totals over the whole group) is not true.
struct GroupSelection {
    int group = 1;
    std::string formula;
    int line = 0;
};

struct FormulaDef {
    std::string name;
    std::string text;
    int line = 0;
};

enum class ParamType { String, Number, Date, Boolean };

struct ParamDef {
    std::string name;
    ParamType type = ParamType::String;
    std::string value;           // formula text of its value ('ABC', 12.5, Date(2024,1,31), True)
    int line = 0;
};

enum class SectionKind { ReportHeader, PageHeader, GroupHeader, Details, GroupFooter, PageFooter, ReportFooter };

enum class ObjectKind { Text, Field, Summary, Line, Box, Picture, Micr, Chart, Subreport };
enum class SummaryOp { Sum, Count, Minimum, Maximum, Average, DistinctCount };
enum class ChartKind { Bar, Line };

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    double x = 0, y = 0, w = 0, h = 0;  // a line runs from (x, y) to (w, h)
    std::string text;            // Text: the text; Picture: the file
    std::string expr;            // Field and Summary: what is shown
    SummaryOp op = SummaryOp::Sum;
    int group = 0;               // Summary: 0 = the whole report, n = group n
    bool running = false;        // Summary: up to the current record (restarting with its group)
    std::string font;            // a FontDef name; empty: the report's first font
    Align align = Align::Left;
    std::string format;          // display pattern (base/Format.h); empty: the value's default
    std::string suppressIf;      // formula: the object is left out when true
    bool grow = false;           // the text wraps and the section grows to hold it
    double lineWidth = 0.5;
    std::string fill;            // Box: "#rrggbb" or empty
    ChartKind chart = ChartKind::Bar;
    std::string label;           // Chart: the formula of each bar's or point's label
    std::string name;            // Subreport: the name {#Name.Formula} reads it by
    std::vector<std::pair<std::string, std::string>> links;  // Subreport: inner field = outer formula
    std::vector<std::pair<std::string, std::string>> passed; // Subreport: inner formula name, outer formula name
    std::string subSelection;    // Subreport: its record selection in place of its own (empty: its own)
    bool hidden = false;         // Subreport: runs for its values only, prints nothing
    int line = 0;
};

struct Section {
    SectionKind kind = SectionKind::Details;
    int group = 0;               // GroupHeader/GroupFooter: 1 = outermost
    std::string name;            // "RHa", "PHa", "GH1a", "Da", "GF1a", "PFa", "RFa" unless named
    double height = 0;
    bool suppress = false;
    std::string suppressIf;
    bool newPageBefore = false;
    bool newPageAfter = false;
    std::string newPageBeforeIf;  // formulas: a new page when true
    std::string newPageAfterIf;
    bool repeat = false;          // GroupHeader: again at the top of every page of its group
    bool resetPageNumber = false; // GroupHeader: the group starts a page, numbered from 1
    bool captions = false;        // ReportHeader of a subreport: again at the top of each page its rows run on to
    std::vector<ReportObject> objects;
    int line = 0;
};

struct PageSetup {
    double width = 612, height = 792;           // US Letter, portrait
    double left = 36, top = 36, right = 36, bottom = 36;
    int columns = 1;                            // details side by side (labels)
    double columnWidth = 0;                     // 0: the printable width / columns
    double columnGap = 0;
    int detailsPerPage = 0;                     // rows of details on a page (coupons); 0: as fit
};

struct ReportDef {
    std::string fileName;        // for messages: "QV_AMORT.RPT"
    std::string title;
    PageSetup page;
    std::vector<FontDef> fonts;
    std::vector<TableDef> tables;
    std::string selection;
    std::vector<SortDef> sorts;
    std::vector<GroupDef> groups;
    std::vector<GroupSelection> groupSelections;
    std::vector<FormulaDef> formulas;
    std::vector<ParamDef> params;
    std::vector<Section> sections;

    // Lookups without regard to case; nullptr when absent.
    const FontDef* font(std::string_view name) const;
    FormulaDef* formula(std::string_view name);
    const FormulaDef* formula(std::string_view name) const;
    ParamDef* param(std::string_view name);
    const ParamDef* param(std::string_view name) const;
    int tableIndex(std::string_view alias) const;
};

// Reads a report file's text; file names the report in messages. Raises ReportError naming the
// line of a fault.
ReportDef parseReport(std::string_view text, const std::string& file);
// Reads the file (path found without regard to the case of its name). The file is UTF-8, with or
// without a byte order mark; a file that is not valid UTF-8 is read as Windows-1252.
ReportDef loadReport(const std::string& path);
// Reads and checks a report file without running it: its statements, section heights against
// the page, and every formula. Empty when it is sound, else the message of its first fault.
std::string lintReport(const std::string& path);

// The file in folder whose name equals name without regard to case (the exact name first);
// nullopt when there is none. name may carry a folder part of its own.
std::optional<std::string> findFileNoCase(const std::string& folder, const std::string& name);
// The report file of a family: the first name that exists in folder (any case), or else the
// last name as given (so that the not-found message names it).
std::string chooseReportFile(const std::string& folder, const std::vector<std::string>& names);

bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace report
