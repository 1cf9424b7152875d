#pragma once
// The data folders the servicing benchmarks run on: sizes and timing, loans with their borrower
// and investor shares, and large tables written without their index and indexed at once.
#include "core/DataFolder.h"
#include "core/Layouts.h"
#include "xbase/Table.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

inline double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The sizes of a run: QV_BENCH_SIZES ("10000,50000" when unset).
inline std::vector<int> Sizes()
{
    const char* s = std::getenv("QV_BENCH_SIZES");
    std::vector<int> out;
    std::stringstream in(s ? s : "10000,50000");
    for (std::string n; std::getline(in, n, ',');)
        out.push_back(std::atoi(n.c_str()));
    return out;
}

// The engine's data folder of a run, removed at its end; with QV_BENCH_KEEP=<dir> first copied to
// <dir>/<accounts> (to compare the tables two builds leave).
inline void RemoveFolder(const std::string& folder, int accounts)
{
    if (const char* keep = std::getenv("QV_BENCH_KEEP")) {
        const std::filesystem::path to = std::filesystem::path(keep) / std::to_string(accounts);
        std::filesystem::remove_all(to);
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy(folder, to, std::filesystem::copy_options::recursive);
    }
    std::filesystem::remove_all(folder);
}

// One investor share of every loan: its amount, its part and the investor of loan i.
struct ShareSpec {
    const char* amount;
    double part;
    std::function<std::string(int)> investor;
};

// Borrower, loan (100,000.00 at 12 %, 1,028.61 a month from 2024-02-01, current) and shares of
// loans account(0) .. account(loans - 1), appended to the laid out folder's tables.
inline void AddLoans(const std::string& folder, int loans, const std::function<std::string(int)>& account,
                     const std::vector<ShareSpec>& shares)
{
    xbase::Table b(core::FileInFolder(folder, "BORROWER.DBF"));
    xbase::Table l(core::FileInFolder(folder, "LOAN.DBF"));
    xbase::Table s(core::FileInFolder(folder, "SHARE.DBF"));
    b.open(xbase::OpenMode::Exclusive);
    l.open(xbase::OpenMode::Exclusive);
    s.open(xbase::OpenMode::Exclusive);
    for (int i = 0; i < loans; ++i) {
        b.append();
        b.setString("ACCOUNT", account(i));
        b.setString("L_NAME", "Borrower" + std::to_string(i));
        b.post();
        l.append();
        l.setString("ACCOUNT", account(i));
        l.setCurrency("LOANAMT", base::Currency::parse("100000"));
        l.setCurrency("REM_BAL", base::Currency::parse("100000"));
        l.setFloat("RATE", 12);
        l.setCurrency("PAYMENT", base::Currency::parse("1028.61"));
        l.setString("TYPE_LOAN", "A");
        l.setString("PER_PERIOD", "Monthly");
        l.setString("LOAN_STAT", "C");
        l.setDate("DATE_FUND", base::Date::fromYmd(2023, 12, 1));
        l.setDate("DATE_PMT_1", base::Date::fromYmd(2024, 2, 1));
        l.post();
        for (const ShareSpec& k : shares) {
            s.append();
            s.setString("ACCOUNT", account(i));
            s.setString("INV_NUM", k.investor(i));
            s.setCurrency("AMT_INVEST", base::Currency::parse(k.amount));
            s.setFloat("PRCT_SHARE", k.part);
            s.setDate("DATE_IN", base::Date::fromYmd(2023, 12, 1));
            s.post();
        }
    }
}

// Rows appended by fill to the folder's (empty) table name ("CHK_HIST") written without its
// index, which is then built at once with the data folder's tags: row by row through every tag
// the laying out of a large folder would take most of a run.
inline void FillWithoutIndex(const std::string& folder, const std::string& name,
                             const std::function<void(xbase::Table&)>& fill)
{
    const std::string path = core::FileInFolder(folder, name + ".DBF");
    const std::string plain = folder + "/" + name + "_FILL.DBF";
    {
        xbase::Table t(path);
        t.open(xbase::OpenMode::Exclusive);
        t.copyStructure(plain);
    }
    {
        xbase::Table f(plain);
        f.open(xbase::OpenMode::Exclusive);
        fill(f);
    }
    std::filesystem::rename(plain, path);
    std::filesystem::remove(core::FileInFolder(folder, name + ".CDX"));
    xbase::Table t(path);
    t.open(xbase::OpenMode::Exclusive);
    for (const core::IndexTag& tag : core::IndexTags(name + ".DBF"))
        t.addTag(tag.name, tag.expression, tag.descending);
}

} // namespace bench
