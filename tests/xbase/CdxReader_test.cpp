// Our index files read by an independent CDX reader (index_dump of libdbd-xbase-perl). It lists
// tags in name order and walks each tag ascending (it ignores the descending flag).
#include "xbase/Cdx.h"

#include "CdxTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

using namespace xbase;

namespace {

// The defaulted comparison lets whole dumps be compared as vectors, so a wrong order fails as
// surely as a wrong key.
struct Dumped {
    std::string key;
    std::uint32_t recno;
    bool operator==(const Dumped&) const = default;
};

// "key recno" lines; the key may hold blanks, the record number is the last word.
std::vector<Dumped> dump(const std::string& file, const std::string& tag, const char* type) {
    int status = 0;
    // Error output is merged into the result, so a failing run shows its reason in the test's
    // message.
    std::string out = cdxtest::run("index_dump --type=" + std::string(type) + " '" + file + "' " + tag + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out.substr(0, 500);
    std::vector<Dumped> r;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // Splitting at the last blank keeps those inside the key: "AB  C 17" gives "AB  C" and 17,
        // and a line for an empty key, " 17", gives "" and 17.
        auto sp = line.rfind(' ');
        if (sp == std::string::npos) {
            ADD_FAILURE() << "unexpected line: " << line;
            break;
        }
        r.push_back({line.substr(0, sp), std::uint32_t(std::stoul(line.substr(sp + 1)))});
    }
    return r;
}

// The dump shows keys without their trailing blanks while the expected keys are padded to full
// length. Blanks inside a key stay: "AB  C   " becomes "AB  C".
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Fifteen significant digits and no trailing zeros, to match the reader's text: -1250.25 stays as
// it is and 500.0 becomes "500".
std::string numberText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

class CdxReader : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips instead of failing, since the reader is a separate program that a machine may
        // lack.
        if (!cdxtest::haveProgram("index_dump")) GTEST_SKIP() << "index_dump (libdbd-xbase-perl) is not installed";
    }
    xbtest::TempDir dir_;
};

} // namespace

TEST_F(CdxReader, ReadsCharacterNumericAndDateTagsAsWeWroteThem) {
    std::string path = dir_.file("LOAN.CDX");
    // A fixed seed gives the same keys on each run, so a failure can be repeated.
    std::mt19937 rng(42);
    // The sets are the model of what the tags should hold. They sort by key bytes, then by record
    // number, which is the order the dump must show; for numbers and dates this relies on encoded
    // keys that sort bytewise like their values.
    std::set<std::pair<std::string, std::uint32_t>> names;
    std::set<std::pair<std::string, std::uint32_t>> amounts, dates;
    {
        auto idx = CdxIndex::create(path);
        // Built key by key, with deletes, so that split, merged and reused pages are read too.
        CdxTag& name = idx->addTag({"L_NAME", "UPPER(L_NAME)", "", 12, KeyType::Character, false, false});
        CdxTag& amt = idx->addTag({"AMOUNT", "AMOUNT", "", 8, KeyType::Numeric, false, false});
        CdxTag& due = idx->addTag({"DATE_DUE", "DATE_DUE", "", 8, KeyType::Date, true, false});
        for (std::uint32_t r = 1; r <= 6000; ++r) {
            std::string n;
            int len = int(rng() % 13);
            for (int i = 0; i < len; ++i) n += "AB C"[rng() % 4];   // inner and trailing blanks, repeats
            std::string k = name.makeKey(n);
            name.insert(k, r);
            names.insert({k, r});
            // Amounts run from -5000 to 5000 in quarters. Quarters are exact in binary, so
            // comparing them as text meets no rounding.
            double a = double(int(rng() % 40001) - 20000) / 4;
            amt.insert(cdxkey::fromNumber(a), r);
            amounts.insert({cdxkey::fromNumber(a), r});
            base::Date d = rng() % 8 == 0 ? base::Date() : base::Date::fromJulian(2440000 + int(rng() % 30000));
            due.insert(cdxkey::fromDate(d), r);
            dates.insert({cdxkey::fromDate(d), r});
            if (r % 3 == 0) {
                // Record numbers start at 1, so searching with 0 finds the first entry at or after
                // the shortened key, whatever its record. Names are thus removed all over the tag,
                // while amounts lose their smallest entry each time, which wears down the low end
                // of that tag.
                auto it = names.lower_bound({name.makeKey(n.substr(0, n.size() / 2)), 0});
                if (it != names.end()) {
                    name.remove(it->first, it->second);
                    names.erase(it);
                }
                auto ia = amounts.begin();
                amt.remove(ia->first, ia->second);
                amounts.erase(ia);
            }
        }
    }
    EXPECT_EQ(cdxtest::run("index_dump --type=char '" + path + "'"), "AMOUNT\nDATE_DUE\nL_NAME\n");

    std::vector<Dumped> want;
    for (auto& [k, r] : names) want.push_back({rtrim(k), r});
    EXPECT_EQ(dump(path, "L_NAME", "char"), want);

    want.clear();
    for (auto& [k, r] : amounts) want.push_back({numberText(cdxkey::toNumber(k)), r});
    EXPECT_EQ(dump(path, "AMOUNT", "num"), want);

    want.clear();
    for (auto& [k, r] : dates) {
        base::Date d = cdxkey::toDate(k);
        // The reader prints a blank date as 0, so the expected text has to as well.
        want.push_back({d.isBlank() ? "0" : d.toDbf(), r});
    }
    EXPECT_EQ(dump(path, "DATE_DUE", "date"), want);
}

TEST_F(CdxReader, ReadsBulkBuiltTagsOfMoreThan65535Rows) {
    std::string path = dir_.file("BIG.CDX");
    const std::uint32_t rows = 70000;
    std::vector<std::pair<std::string, std::uint32_t>> account, amount;
    {
        auto idx = CdxIndex::create(path);
        KeyList a(10, ' '), n(8, 0);
        for (std::uint32_t r = 1; r <= rows; ++r) {
            // 7919 shares no factor with 50000, so the first 50,000 rows have different accounts
            // and row 50001 repeats row 1 ("AC 7919"). Keys arrive unsorted. The largest product,
            // about 554 million, fits in 32 bits.
            std::string k = "AC " + std::to_string((r * 7919u) % 50000u);   // repeats after 50000
            a.add(k, r);
            // The list was given the short key and pads it itself; only the model's copy is padded
            // here.
            k.resize(10, ' ');
            account.push_back({k, r});
            // Values go from -500 to 499, so each occurs in 70 rows and the tag holds long runs of
            // equal keys.
            double v = double(r % 1000) - 500;
            n.add(cdxkey::fromNumber(v), r);
            amount.push_back({cdxkey::fromNumber(v), r});
        }
        idx->buildTag({"ACCOUNT", "ACCOUNT", "", 10, KeyType::Character, false, false}, a);
        CdxTag& t = idx->buildTag({"AMOUNT", "AMOUNT", "", 8, KeyType::Numeric, false, false}, n);
        // Rows past 65,535 added one at a time widen the pages they land in.
        for (std::uint32_t r = rows + 1; r <= rows + 300; ++r) {
            // These keys, -1000 to -994, sort before all the bulk-built ones and so gather at the
            // front. Their record numbers start at 3,500,050, far above those the pages were built
            // with.
            t.insert(cdxkey::fromNumber(-1000.0 + r % 7), r * 50);
            amount.push_back({cdxkey::fromNumber(-1000.0 + r % 7), r * 50});
        }
    }
    std::sort(account.begin(), account.end());
    std::sort(amount.begin(), amount.end());
    std::vector<Dumped> want;
    for (auto& [k, r] : account) want.push_back({rtrim(k), r});
    EXPECT_EQ(dump(path, "ACCOUNT", "char"), want);
    want.clear();
    for (auto& [k, r] : amount) want.push_back({numberText(cdxkey::toNumber(k)), r});
    EXPECT_EQ(dump(path, "AMOUNT", "num"), want);
}

TEST_F(CdxReader, TakesOverATagThatAnotherWriterChanged) {
    // DBD::XBase writes pages its own way: NUL-padded interior keys, offset 0 for "no sibling",
    // the duplicate count never capped. We read its pages, change them further, and it reads ours.
    std::string path = dir_.file("NAMES.CDX");
    std::set<std::pair<std::string, std::uint32_t>> model;
    {
        auto idx = CdxIndex::create(path);
        CdxTag& t = idx->addTag({"NAME", "NAME", "", 10, KeyType::Character, false, false});
        const char* names[] = {"SMITH", "JONES", "AB  CD", "ADAMS"};
        for (std::uint32_t r = 1; r <= 4; ++r) {
            t.insert(names[r - 1], r);
            model.insert({t.makeKey(names[r - 1]), r});
        }
    }
    std::string script = dir_.file("ins.pl");
    {
        // The block closes the script file, so its text is on disk before perl runs it.
        std::ofstream s(script);
        s << "use XBase::Index;\n"
             "my $idx = new XBase::Index '" << path << "', tag => 'NAME', type => 'C' or die XBase::Index->errstr;\n"
             "for my $i (5..400) { $idx->insert(sprintf('K%04d  Z', ($i*37)%1000), $i); }\n";
    }
    int status = 0;
    cdxtest::run("perl '" + script + "' 2>/dev/null", &status);
    ASSERT_EQ(status, 0);
    for (std::uint32_t i = 5; i <= 400; ++i) {
        char k[16];
        // Repeats the script's formula, padded to the tag's 10 characters: i = 5 gives 185 and
        // "K0185  Z  ".
        std::snprintf(k, sizeof k, "K%04u  Z  ", (i * 37) % 1000);
        model.insert({k, i});
    }
    auto idx = CdxIndex::open(path, CdxIndex::Access::Shared);
    // The tag was created as "NAME"; the lookup ignores case.
    CdxTag* t = idx->findTag("name");
    ASSERT_NE(t, nullptr);
    // verify returns the number of entries, so this catches lost or doubled ones before our own
    // changes begin.
    EXPECT_EQ(idx->verify(), model.size());
    using Entries = std::vector<std::pair<std::string, std::uint32_t>>;
    EXPECT_EQ(t->entries(), Entries(model.begin(), model.end()));
    for (std::uint32_t i = 401; i <= 1500; ++i) {
        // The numbers wrap at 700, so 401 and 1101 give the same key under different records.
        std::string k = "K" + std::to_string(i % 700) + " X";
        t->insert(k, i);
        model.insert({t->makeKey(k), i});
        if (i % 2 == 0) {
            // Every even pass removes the first entry at or after a moving key, starting over at
            // the lowest when none follows. That makes 550 removals against 1100 inserts, so 950
            // of the entries remain.
            auto it = model.lower_bound({t->makeKey("K" + std::to_string(i % 1000)), 0});
            if (it == model.end()) it = model.begin();
            ASSERT_TRUE(t->remove(it->first, it->second));
            model.erase(it);
        }
    }
    EXPECT_EQ(idx->verify(), model.size());
    // Closes our index before the other reader opens the file.
    idx.reset();
    std::vector<Dumped> want;
    for (auto& [k, r] : model) want.push_back({rtrim(k), r});
    EXPECT_EQ(dump(path, "NAME", "char"), want);
}
