#pragma once
// The ACH files of the tests read back by an outside NACHA parser (node and its npm packages
// come from scripts/setup; without them the tests fail), and the main-road investor file worked
// by hand: servicing account 123456780 at "FIRST TEST BANK", account "1234 5678 9012", company
// "TEST SERVICING CO", tax id 123456789, PPD; investor A0001 paid 600.00 by check 5001 into
// 222000037 / "9876 5432" (checking, "22"); created 2024-02-03 09:30, effective 2024-02-05.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#ifndef QV_TEST_SOURCE_DIR
#define QV_TEST_SOURCE_DIR "tests"
#endif

namespace achtest {

inline std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

inline std::vector<std::string> HandWorkedInvestorFile()
{
    return {
        "1" "01" " 123456780" " 123456780" "240203" "0930" "A" "094" "10" "1" "FIRST TEST BANK" + B(8) +
            "TEST SERVICING CO" + B(6) + B(8),
        "5" "200" "TEST SERVICING C" + B(20) + "1123456789" "PPD" "INTEREST  " + B(6) + "240205" + B(3) +
            "1" "12345678" "0000001",
        "6" "22" "22200003" "7" "98765432" + B(9) + "0000060000" "111223333" + B(6) + "ALPHA INVESTOR" + B(8) +
            "  " "1" "12345678" "0000001",
        "7" "05" "INV# A0001, CHECK# 5001" + B(80 - 23) + "0001" "0000001",
        "6" "27" "12345678" "0" "123456789012" + B(5) + "0000060000" "123456789" + B(6) + "TEST SERVICING CO" +
            B(5) + "  " "0" "12345678" "0000003",
        "8" "200" "000003" "0034545681" "000000060000" "000000060000" "1123456789" + B(19) + B(6) +
            "12345678" "0000001",
        "9" "000001" "000001" "00000003" "0034545681" "000000060000" "000000060000" + B(39),
        std::string(94, '9'), std::string(94, '9'), std::string(94, '9'),
    };
}

inline std::string Joined(const std::vector<std::string>& records)
{
    std::string text;
    for (const std::string& r : records)
        text += r + "\r\n";
    return text;
}

inline std::string Run(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int rc = pclose(p);
    EXPECT_EQ(rc, 0) << command << "\n" << out;
    return out;
}

inline const std::string kReader = std::string("node ") + QV_TEST_SOURCE_DIR + "/servicing/ach/read_ach.js";

// The parsed fields of a file on disk, "path=value" a line, and a "fault=" line for each sum,
// count or shape the parser does not check itself.
inline std::string ReadBackFile(const std::string& path) { return Run(kReader + " '" + path + "' 2>&1"); }

inline std::string ReadBack(const std::string& text, const char* name)
{
    const std::string path = ::testing::TempDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f)
        return {};
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return ReadBackFile(path);
}

// The lines of the parsed fields that start with prefix.
inline std::vector<std::string> Field(const std::string& fields, const std::string& prefix)
{
    std::vector<std::string> out;
    std::istringstream in(fields);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    return out;
}

} // namespace achtest
