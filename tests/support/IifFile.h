#pragma once
// Reads an accounting import file (IIF, or its comma-separated variant) back into its lines and
// transactions, so that a test compares what the accounting package would import.
#include <string>
#include <vector>

namespace qvtest {

struct IifFile {
    // Every line without its CR LF, as it stands.
    std::vector<std::string> lines;
    // The TRNS and SPL lines of each transaction (ENDTRNS and header lines left out), split into
    // their columns.
    std::vector<std::vector<std::vector<std::string>>> transactions;
};

// Reads path with the separator ('\t' or ','; a comma-separated value may be in double quotes).
IifFile ReadIifFile(const std::string& path, char separator = '\t');

// The columns of one line.
std::vector<std::string> SplitIifLine(const std::string& line, char separator);

} // namespace qvtest
