// The borrower picker at 10,000 and 50,000 borrowers against a SQLite program doing the same row
// work: opening in account order on the current account (the rows the grid holds around it),
// the sort changed to last name, and six keys typed into the search, each finding the first row
// at or after the text. First with one borrower in ten inactive, then with every borrower
// inactive (as after an update: the filter hides every row). Ours is timed through the window
// itself, until its grid has read its rows; the peer reads the same rows through SQLite indexes on
// the same keys (WAL, synchronous=NORMAL). After every step the rows the grid holds and the row
// the picker stands on must be the peer's, or the run fails. Prints `figure picker_<step>_<n>`,
// `figure picker_<step>_sqlite_<n>` (wall time, with the process's processor time beside it),
// `ratio picker_<step>_<n>` and `ratio picker_<step>_growth` (of wall times).
// QV_BENCH_SIZES="10000,50000" chooses the sizes.
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "records/Active.h"
#include "QuietPrompt.h"
#include "Stopwatch.h"
#include "ui/DbGrid.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

constexpr int kWindow = ui::DatasetModel::WindowRows;
const char* const kKeys = "MARTIN";

using bench::Stopwatch;
using bench::Time;

std::vector<int> Sizes()
{
    const char* s = std::getenv("QV_BENCH_SIZES");
    std::vector<int> out;
    std::stringstream in(s ? s : "10000,50000");
    for (std::string n; std::getline(in, n, ',');)
        out.push_back(std::atoi(n.c_str()));
    return out;
}

struct Borrower {
    std::string account, first, last, street;
    bool inactive = false;
};

std::vector<Borrower> MakeBorrowers(int n)
{
    static const char* const firsts[] = {"James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael",
                                         "Linda", "David", "Elizabeth", "William", "Barbara", "Richard", "Susan"};
    static const char* const lasts[] = {
        "Smith",  "Johnson", "Williams", "Brown",   "Jones",    "Garcia",    "Miller",  "Davis",     "Rodriguez",
        "Martinez", "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson", "Thomas",  "Taylor",    "Moore",
        "Jackson", "Martin", "Lee",      "Perez",   "Thompson", "White",     "Harris",  "Sanchez",   "Clark",
        "Ramirez", "Lewis",  "Robinson", "Walker",  "Young",    "Allen",     "King",    "Wright",    "Scott",
        "Torres",  "Nguyen", "Hill",     "Flores",  "Green",    "Adams",     "Nelson",  "Baker",     "Hall",
        "Rivera",  "Campbell", "Mitchell", "Carter", "Roberts", "Martinson", "Marting", "Martine"};
    static const char* const streets[] = {"Main St", "Oak Ave", "Pine Rd", "Maple Dr", "Cedar Ln", "Elm St",
                                          "Lake Blvd", "Hill Ct", "River Way", "Park Pl"};
    std::mt19937 r(20240131);
    std::vector<Borrower> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        char account[16];
        std::snprintf(account, sizeof account, "A%06d", (i * 7919) % n + 1);  // not in record order
        Borrower b;
        b.account = account;
        b.first = firsts[r() % std::size(firsts)];
        b.last = lasts[r() % std::size(lasts)];
        b.street = std::to_string(100 + r() % 9900) + " " + streets[r() % std::size(streets)];
        b.inactive = i % 10 == 9;
        out.push_back(std::move(b));
    }
    return out;
}

// What the grid holds and where the picker stands: the accounts in the order shown, and the
// account of the row the picker stands on ("" when none) with whether it stands past the end.
struct Shown {
    std::vector<std::string> rows;
    std::string current;
    bool pastEnd = false;
    bool operator==(const Shown&) const = default;
};

std::string Describe(const Shown& s)
{
    std::string out = std::to_string(s.rows.size()) + " rows";
    if (!s.rows.empty())
        out += " " + s.rows.front() + ".." + s.rows.back();
    return out + ", on " + (s.current.empty() ? "<none>" : s.current) + (s.pastEnd ? " past the end" : "");
}

// ---- ours: the picker window over a data folder

class Ours {
public:
    explicit Ours(const std::vector<Borrower>& borrowers)
    {
        char tmpl[] = "/tmp/qv_bench_picker_XXXXXX";
        folder_ = mkdtemp(tmpl);
        core::LayOutDataFolder(folder_);
        xbase::Table b(core::FileInFolder(folder_, "BORROWER.DBF"));
        b.open(xbase::OpenMode::Exclusive);
        for (const Borrower& r : borrowers) {
            b.append();
            b.setString("ACCOUNT", r.account);
            b.setString("F_NAME", r.first);
            b.setString("L_NAME", r.last);
            b.setString("PROP_STRET", r.street);
            b.setBoolean("INACTIVE", r.inactive);
            b.post();
        }
        b.close();
        TfrmMain::SetDataPath(folder_);
        main_ = std::make_unique<TfrmMain>();
        data_ = std::make_unique<TData>();
        data_->Connect(folder_);
        data_->UserName = "ADMIN";
        data_->UserLevel = 5;
        Data = data_.get();
    }
    ~Ours()
    {
        picker_.reset();
        Data = nullptr;
        data_.reset();
        main_.reset();
        std::filesystem::remove_all(folder_);
    }

    // Every borrower inactive, as an update that closes them all leaves them.
    void closeAll()
    {
        xbase::Table b(core::FileInFolder(folder_, "BORROWER.DBF"));
        b.open(xbase::OpenMode::Exclusive);
        for (b.first(); !b.eof(); b.next()) {
            b.edit();
            b.setBoolean("INACTIVE", true);
            b.post();
        }
    }

    Time open(const std::string& account)
    {
        data_->CurAccount = account;
        const Stopwatch watch;
        picker_ = std::make_unique<TfrmActive>(main_.get());
        picker_->show();
        settle();
        return watch.elapsed();
    }
    void close()
    {
        picker_->btnCancel->click();
        settle();
        picker_.reset();
    }
    Time sortByLastName()
    {
        const Stopwatch watch;
        picker_->cbxSortBy->setCurrentIndex(picker_->cbxSortBy->findText(QStringLiteral("Borrower Last Name")));
        settle();
        return watch.elapsed();
    }
    void clearSearch()
    {
        key(Qt::Key_Escape, QString());
        settle();
    }
    Time type(char c)
    {
        const Stopwatch watch;
        key(Qt::Key(Qt::Key_A + (c | 0x20) - 'a'), QString(QChar(c | 0x20)));
        settle();
        return watch.elapsed();
    }

    Shown shown() const
    {
        Shown s;
        const ui::DbGrid& grid = *picker_->dbgBorrowerSel;
        for (int r = 0; r < grid.rows(); ++r)
            s.rows.push_back(grid.cellText(r, 0));
        const xbase::Table& t = data_->tblBorrowers;
        if (t.isOpen() && !t.isEmpty())
            s.current = t.asString("ACCOUNT");
        s.pastEnd = !s.current.empty() && t.eof();
        return s;
    }

private:
    void key(Qt::Key k, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(picker_->edtBorrower, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(picker_->edtBorrower, &release);
    }
    // Until the grid has read what the step asked of it (its reads wait for a moment of quiet).
    void settle() const
    {
        for (int quiet = 0; quiet < 2;) {
            QApplication::processEvents();
            if (picker_ && picker_->dbgBorrowerSel->datasetModel()->reloadPending()) {
                quiet = 0;
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            } else {
                ++quiet;
            }
        }
    }

    std::string folder_;
    std::unique_ptr<TfrmMain> main_;
    std::unique_ptr<TData> data_;
    std::unique_ptr<TfrmActive> picker_;
};

// ---- the peer: the same rows through SQLite

void Exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
        sqlite3_free(err);
        std::exit(2);
    }
}

class Peer {
public:
    explicit Peer(const std::vector<Borrower>& borrowers)
    {
        char tmpl[] = "/tmp/qv_bench_picker_sql_XXXXXX";
        folder_ = mkdtemp(tmpl);
        sqlite3_open((folder_ + "/peer.sqlite").c_str(), &db_);
        Exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        Exec(db_, "CREATE TABLE borrower(account TEXT, f_name TEXT, l_name TEXT, prop_stret TEXT, inactive INTEGER);"
                  "CREATE INDEX b_account ON borrower(account);"
                  "CREATE INDEX b_l_name ON borrower(upper(l_name));"
                  "CREATE INDEX b_prop_stret ON borrower(prop_stret);");
        Exec(db_, "BEGIN");
        sqlite3_stmt* st = prepare("INSERT INTO borrower VALUES(?, ?, ?, ?, ?)");
        for (const Borrower& b : borrowers) {
            sqlite3_bind_text(st, 1, b.account.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, b.first.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, b.last.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, b.street.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 5, b.inactive ? 1 : 0);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        Exec(db_, "COMMIT");
    }
    ~Peer()
    {
        sqlite3_close(db_);
        std::filesystem::remove_all(folder_);
    }

    void closeAll() { Exec(db_, "UPDATE borrower SET inactive = 1"); }

    // The picker's steps: the rows around the first row at or after the key in the order (the
    // last row when none), as the grid reads them.
    Time open(const std::string& account)
    {
        const Stopwatch watch;
        order_ = "account";
        search_.clear();
        window(account);
        return watch.elapsed();
    }
    Time sortByLastName()
    {
        const Stopwatch watch;
        // The search text becomes the current row's last name, sought in the new order.
        std::string text;
        if (!shown_.current.empty()) {
            sqlite3_stmt* st = prepare("SELECT upper(l_name) FROM borrower WHERE rowid = ?");
            sqlite3_bind_int64(st, 1, currentRowid_);
            if (sqlite3_step(st) == SQLITE_ROW)
                text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
        order_ = "upper(l_name)";
        window(text);
        return watch.elapsed();
    }
    void clearSearch()
    {
        search_.clear();
        window("");
    }
    Time type(char c)
    {
        const Stopwatch watch;
        search_ += c;
        window(search_);
        return watch.elapsed();
    }
    const Shown& shown() const { return shown_; }

private:
    sqlite3_stmt* prepare(const std::string& sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db_));
            std::exit(2);
        }
        return st;
    }
    // Reads the rows of a statement (account first, rowid and key last) whole, as a grid does.
    struct Got {
        std::vector<std::string> accounts;
        sqlite3_int64 rowid = 0;
        std::string key;
    };
    Got rows(sqlite3_stmt* st)
    {
        Got g;
        std::vector<std::string> keep;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < 5; ++c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                keep.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            }
            g.accounts.push_back(keep[keep.size() - 5]);
            if (g.accounts.size() == 1) {
                g.rowid = sqlite3_column_int64(st, 5);
                g.key = reinterpret_cast<const char*>(sqlite3_column_text(st, 6));
            }
        }
        sqlite3_finalize(st);
        return g;
    }
    void window(const std::string& key)
    {
        const std::string cols = "account, f_name, l_name, prop_stret, inactive, rowid, " + order_;
        Got after = rows(bind(prepare("SELECT " + cols + " FROM borrower WHERE inactive = 0 AND " + order_ +
                                      " >= ? ORDER BY " + order_ + ", rowid LIMIT " + std::to_string(kWindow)),
                              key));
        shown_ = Shown{};
        Got anchor = after;
        if (after.accounts.empty()) {
            // Nothing at or after the text: the picker stands past the end, on the last row.
            anchor = rows(prepare("SELECT " + cols + " FROM borrower WHERE inactive = 0 ORDER BY " + order_ +
                                  " DESC, rowid DESC LIMIT 1"));
            if (anchor.accounts.empty())
                return;
            after = anchor;
            shown_.pastEnd = true;
        }
        sqlite3_stmt* st = prepare("SELECT " + cols + " FROM borrower WHERE inactive = 0 AND (" + order_ +
                                   ", rowid) < (?, ?) ORDER BY " + order_ + " DESC, rowid DESC LIMIT " +
                                   std::to_string(kWindow));
        sqlite3_bind_text(st, 1, anchor.key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, anchor.rowid);
        Got before = rows(st);
        shown_.rows.assign(before.accounts.rbegin(), before.accounts.rend());
        shown_.rows.insert(shown_.rows.end(), after.accounts.begin(), after.accounts.end());
        shown_.current = anchor.accounts.front();
        currentRowid_ = anchor.rowid;
    }
    sqlite3_stmt* bind(sqlite3_stmt* st, const std::string& text)
    {
        sqlite3_bind_text(st, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        return st;
    }

    std::string folder_;
    sqlite3* db_ = nullptr;
    std::string order_ = "account", search_;
    Shown shown_;
    sqlite3_int64 currentRowid_ = 0;
};

struct Figures {
    Time open, sort, key, keyTotal;
};

// One round: open on the account, change the sort, clear the search, type the keys. Compares
// what is shown after each step; false when they differ.
bool Round(Ours& ours, Peer& peer, const std::string& account, Figures& o, Figures& p, const char* what)
{
    bool same = true;
    auto compare = [&](const char* step) {
        const Shown a = ours.shown(), b = peer.shown();
        if (a == b)
            return;
        same = false;
        std::printf("FAILED (%s, %s): ours %s, peer %s\n", what, step, Describe(a).c_str(), Describe(b).c_str());
    };
    o.open = ours.open(account);
    p.open = peer.open(account);
    compare("open");
    o.sort = ours.sortByLastName();
    p.sort = peer.sortByLastName();
    compare("sort change");
    ours.clearSearch();
    peer.clearSearch();
    compare("search cleared");
    for (const char* k = kKeys; *k; ++k) {
        const Time a = ours.type(*k), b = peer.type(*k);
        for (auto [f, t] : {std::pair<Figures*, Time>{&o, a}, {&p, b}}) {
            f->key.wall = std::max(f->key.wall, t.wall);
            f->key.cpu = std::max(f->key.cpu, t.cpu);
            f->keyTotal.wall += t.wall;
            f->keyTotal.cpu += t.cpu;
        }
        compare((std::string("key ") + *k).c_str());
    }
    ours.close();
    return same;
}

void Print(const char* name, int n, Time ours, Time peer)
{
    std::printf("figure picker_%s_%d: %.4f s (cpu %.4f s)\n", name, n, ours.wall, ours.cpu);
    std::printf("figure picker_%s_sqlite_%d: %.4f s (cpu %.4f s)\n", name, n, peer.wall, peer.cpu);
    std::printf("ratio picker_%s_%d: %.2f\n", name, n, peer.wall > 0 ? ours.wall / peer.wall : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::QuietPrompt quiet;
    ui::installPrompt(&quiet);
    int rc = 0;
    const std::vector<int> sizes = Sizes();
    std::map<std::string, std::vector<double>> growth;
    for (int n : sizes) {
        const std::vector<Borrower> borrowers = MakeBorrowers(n);
        char middle[16];
        std::snprintf(middle, sizeof middle, "A%06d", n * 2 / 5);
        Ours ours(borrowers);
        Peer peer(borrowers);
        Figures o, p, oh, ph;
        if (!Round(ours, peer, middle, o, p, "one in ten inactive"))
            rc = 1;
        ours.closeAll();
        peer.closeAll();
        if (!Round(ours, peer, middle, oh, ph, "every borrower inactive"))
            rc = 1;
        std::printf("borrowers %d: window of %d rows each side, keys \"%s\"\n", n, kWindow, kKeys);
        Print("open", n, o.open, p.open);
        Print("sort", n, o.sort, p.sort);
        Print("key", n, o.key, p.key);
        Print("six_keys", n, o.keyTotal, p.keyTotal);
        Print("open_hidden", n, oh.open, ph.open);
        Print("sort_hidden", n, oh.sort, ph.sort);
        Print("key_hidden", n, oh.key, ph.key);
        Print("six_keys_hidden", n, oh.keyTotal, ph.keyTotal);
        for (auto [name, v] : {std::pair<const char*, Time>{"open", o.open}, {"sort", o.sort}, {"key", o.key},
                               {"open_hidden", oh.open}, {"sort_hidden", oh.sort}, {"key_hidden", oh.key},
                               {"six_keys_hidden", oh.keyTotal}})
            growth[name].push_back(v.wall);
        std::fflush(stdout);
    }
    if (sizes.size() == 2)
        for (const auto& [name, v] : growth)
            if (v.size() == 2 && v[0] > 0)
                std::printf("ratio picker_%s_growth: %.2f (sizes %.1fx)\n", name.c_str(), v[1] / v[0],
                            double(sizes[1]) / sizes[0]);
    if (rc)
        std::printf("FAILED: the rows shown differ from the peer's\n");
    return rc;
}
