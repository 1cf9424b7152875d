#pragma once
// The demo company: a data folder laid out as `qvdata new` does, holding a small servicing
// company dated from the clock's today, with its last months of payments posted, distributed
// and paid through the program's own posting and check run.
#include <string>

namespace qvdemo {

// The demo's borrowers' accounts, in the order they are laid out.
inline constexpr const char* Accounts[] = {"1001", "1002", "1003", "1004"};
// The months of payments posted on each loan.
inline constexpr int PaidMonths = 3;

// Lays the demo company out in the folder, which must be missing or empty; on a failure it is
// left as it was. reportFolder: the shipped report files to copy in.
void LayOutDemoFolder(const std::string& folder, const std::string& reportFolder);

} // namespace qvdemo
