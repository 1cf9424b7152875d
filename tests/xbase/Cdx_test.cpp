/*
 * Tests an index file of sorted keys and record numbers from its byte layout up to its use by
 * several openers. The page tests compare encodings, including pages changed in place, with a
 * second way of working out the same bytes. The tree tests apply the same random inserts and
 * removals to a tag and to a std::set, then compare contents and walks in both directions. The
 * remaining tests cover seeks, ranges and cursor placing on a few fixed rows, then tag handling,
 * rebuilding, damaged files and sharing. Random input comes from fixed seeds, so a failure can be
 * repeated.
 */
#include "xbase/Cdx.h"
#include "xbase/CdxPage.h"

#include "CdxTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace xbase;
using Entry = std::pair<std::string, std::uint32_t>;

namespace {

// Walks a tag with a cursor in its own order, forwards or backwards.
std::vector<Entry> walk(CdxTag& tag, bool forward) {
    CdxCursor c(tag);
    std::vector<Entry> r;
    // The same condition picks the starting end and the step, so a backward walk starts at the
    // tag's last entry. An empty tag fails the first test and gives an empty list.
    for (bool ok = forward ? c.first() : c.last(); ok; ok = forward ? c.next() : c.prior())
        r.emplace_back(c.key(), c.recno());
    return r;
}

// Lists record numbers from the cursor's first entry on. The cursor comes from the caller, so a
// range set on it limits the list, unlike walk, which makes a cursor of its own.
std::vector<std::uint32_t> recnos(CdxCursor& c) {
    std::vector<std::uint32_t> r;
    for (bool ok = c.first(); ok; ok = c.next()) r.push_back(c.recno());
    return r;
}

// The entries a walk in the tag's order must give.
std::vector<Entry> expected(const std::set<Entry>& model, bool descending, bool forward) {
    // The set sorts by key bytes, compared as unsigned, and then by record number. Equal keys
    // therefore stand in record order, and a descending tag must reverse that order too.
    std::vector<Entry> v(model.begin(), model.end());
    // Exactly one of "descending" and "backwards" calls for a reversal. A descending tag walked
    // forward gives true != false and is reversed; walked backward it gives true != true, and the
    // set's own order stands.
    if (descending != !forward) std::reverse(v.begin(), v.end());
    return v;
}

// One kind of tag to test. maxRecno is the highest record number drawn, itself included, and ops
// is the number of steps for the tests that run random steps; the bulk build test passes 0 because
// it doesn't read it.
struct Config {
    const char* name;
    int keyLength;
    KeyType type;
    bool descending;
    std::uint32_t maxRecno;
    int ops;
};

// Draws keys and record numbers from one generator. The sequence depends on the order of calls, so
// an added or moved draw changes the data that follows it in a test.
class KeyMaker {
public:
    KeyMaker(const Config& c, unsigned seed) : c_(c), rng_(seed) {}
    std::string operator()() {
        switch (c_.type) {
        case KeyType::Numeric: {
            // Both zeros are listed because they must give one and the same key. The short list
            // makes numbers repeat often, and the large values test the order far from zero.
            static const double values[] = {-1e9, -5, -0.5, -0.0, 0, 0.25, 1, 2, 3.5, 10, 99.99, 1e9, 1e300};
            double v = values[rng_() % std::size(values)];
            // In about a third of the draws the value is a quarter step from -2500 to 2500
            // instead: 20001 possible integers, less 10000, divided by 4.
            if (rng_() % 3 == 0) v = double(int(rng_() % 20001) - 10000) / 4;
            return cdxkey::fromNumber(v);
        }
        case KeyType::Date:
            // About one date in ten is blank; the others fall within 4000 consecutive days, so in
            // a large run dates repeat and the record number decides the order.
            return cdxkey::fromDate(rng_() % 10 == 0 ? base::Date() : base::Date::fromJulian(2450000 + int(rng_() % 4000)));
        default: {
            // Few letters and blanks, so that keys share prefixes, repeat and hold inner blanks.
            static const char letters[] = "AB C";
            std::string k;
            // The length runs from 0 to keyLength inclusive, hence the + 1. Length 0 gives a key
            // of blanks throughout, and padding brings the shorter ones to full length, so the
            // model holds the same bytes as the tag.
            int n = int(rng_() % std::uint32_t(c_.keyLength + 1));
            for (int i = 0; i < n; ++i) k += letters[rng_() % 4];
            k.resize(std::size_t(c_.keyLength), ' ');
            return k;
        }
        }
    }
    // Gives 1 to maxRecno. Record 0 can't come up, and the tree test relies on that when it
    // expects removing record 0 to fail.
    std::uint32_t recno() { return 1 + rng_() % c_.maxRecno; }
    std::mt19937& rng() { return rng_; }

private:
    // A copy, so the maker does not depend on how long the caller's Config lives.
    Config c_;
    std::mt19937 rng_;
};

// Sets the fields that vary between configurations and leaves the rest of the spec at its
// defaults. The name is fixed, so the tests find the tag again as "T" in any letter case.
TagSpec specOf(const Config& c) {
    TagSpec s;
    s.name = "T";
    s.expression = "FIELD";
    s.keyLength = c.keyLength;
    s.type = c.type;
    s.descending = c.descending;
    return s;
}

// Compares the tag with the model in three ways: the structure check, the stored list, and cursor
// walks both ways. entries() is expected in ascending order even for a descending tag; the walks
// follow the tag's direction. A failed ASSERT leaves this function and not the test that called
// it, so the text in "when" tells the calls apart.
void checkAgainst(CdxIndex& idx, CdxTag& tag, const std::set<Entry>& model, const std::string& when) {
    ASSERT_NO_THROW(idx.verify()) << when;
    ASSERT_EQ(tag.entries(), std::vector<Entry>(model.begin(), model.end())) << when;
    ASSERT_EQ(walk(tag, true), expected(model, tag.descending(), true)) << when;
    ASSERT_EQ(walk(tag, false), expected(model, tag.descending(), false)) << when;
}

} // namespace

// ---------------------------------------------------------------- pages and keys

TEST(CdxPage, LeafRoundTripWithInnerBlanksAndWideRecordNumbers) {
    std::mt19937 rng(7);
    // The lengths fall into different steps of the count width worked out below: 1, 3, 4, 5, 7 and
    // 8 bits. The record limits lie at or just beyond byte boundaries, which makes entries of
    // different sizes.
    for (int keyLength : {1, 6, 10, 18, 100, 240}) {
        for (std::uint32_t maxRec : {255u, 65535u, 70000u, 20000000u, 0xFFFFFFF0u}) {
            // Keys with shared prefixes, inner blanks and trailing blanks, as many as one page takes.
            std::set<Entry> keys;
            // Even one-byte keys can reach 400 entries: three possible keys with 255 record
            // numbers make 765 pairs.
            while (keys.size() < 400) {
                std::string k;
                int n = int(rng() % std::uint32_t(keyLength + 1));
                for (int i = 0; i < n; ++i) k += "A  B"[rng() % 4];
                k.resize(std::size_t(keyLength), ' ');
                keys.insert({k, 1 + rng() % maxRec});
            }
            cdx::Node node;
            node.attr = cdx::kLeaf;
            // Takes entries in sorted order until the next would overflow the page. The grown
            // copies replace the node's lists once they are known to fit, so the node ends as the
            // longest run that still fits.
            for (auto& [k, r] : keys) {
                std::vector<std::uint8_t> nk = node.keys;
                nk.insert(nk.end(), k.begin(), k.end());
                std::vector<std::uint32_t> nr = node.recnos;
                nr.push_back(r);
                if (cdx::leafNeed(nk.data(), nr.data(), nr.size(), keyLength, ' ') > cdx::kLeafSpace) break;
                node.keys = nk;
                node.recnos = nr;
            }
            ASSERT_GT(node.count(), 0u);
            std::uint8_t page[512];
            cdx::encodePage(node, keyLength, ' ', page);
            cdx::Node back;
            cdx::decodePage(page, keyLength, ' ', back);
            EXPECT_EQ(back.keys, node.keys) << keyLength << " " << maxRec;
            EXPECT_EQ(back.recnos, node.recnos) << keyLength << " " << maxRec;
            // The widening rule: 3 bytes hold 24 - 2b bits of record number, one byte more adds 8.
            std::uint32_t top = *std::max_element(node.recnos.begin(), node.recnos.end());
            // b is the width of each of the two counts stored with an entry, the shared leading
            // bytes and the trailing pad. It grows with the key length because a count may be as
            // large as the key: a 10-byte key needs 4 bits, a 240-byte key 8.
            int b = keyLength >= 128 ? 8 : keyLength >= 64 ? 7 : keyLength >= 32 ? 6 : keyLength >= 16 ? 5
                  : keyLength >= 8 ? 4 : keyLength >= 4 ? 3 : keyLength >= 2 ? 2 : 1;
            // With 10-byte keys b is 4 and 3 bytes leave 16 bits, so record 70000 forces 4 bytes
            // and 24 bits. With 240-byte keys the start is 8 bits, and a record near the 32-bit
            // limit goes by 16 and 24 to 32 bits in 6 bytes. The shift is done in 64 bits because
            // the bit count can reach 30.
            int bytes = 3, bits = 24 - 2 * b;
            while (bits < 32 && std::uint64_t(top) >= (std::uint64_t(1) << bits)) bytes++, bits += 8;
            EXPECT_EQ(page[23], bytes);
            EXPECT_EQ(page[20], bits);
            EXPECT_EQ(page[21], b);
            EXPECT_EQ(page[22], b);
        }
    }
}

TEST(CdxPage, DuplicateCountStopsBeforeEitherKeysPad) {
    // "AB  " followed by "AB  X": the shared part may not run into the first key's pad.
    const std::uint8_t a[] = {'A', 'B', ' ', ' ', ' '}, b[] = {'A', 'B', ' ', ' ', 'X'};
    // The first four bytes agree, but a ends in 3 blanks, so at most 5 - 3 = 2 bytes may count as
    // shared. Swapping the keys must not change the result, and two keys without pad share their
    // full 5 bytes.
    EXPECT_EQ(cdx::dupCount(a, cdx::trailCount(a, 5, ' '), b, cdx::trailCount(b, 5, ' '), 5), 2);
    EXPECT_EQ(cdx::dupCount(b, 0, a, 3, 5), 2);
    EXPECT_EQ(cdx::dupCount(b, 0, b, 0, 5), 5);
}

// The counts read eight bytes at a time; against the byte-by-byte definition at every key
// length around the word sizes, with the difference and the pad at every place, for both pads.
TEST(CdxPage, PadAndSharedCountsAgreeWithABytewiseCountAtEveryLength) {
    // The plain definition of the pad count: matching bytes from the end, stopping at the key's
    // start, so a key of pad throughout gives its full length.
    auto trail = [](const std::uint8_t* k, int len, std::uint8_t pad) {
        int t = 0;
        while (t < len && k[len - 1 - t] == pad) ++t;
        return t;
    };
    // The plain definition of the shared count. The longer of the two pads sets the limit, which
    // keeps shared bytes and pad from overlapping in either key.
    auto shared = [](const std::uint8_t* a, int ta, const std::uint8_t* b, int tb, int len) {
        int d = 0;
        while (d < len - std::max(ta, tb) && a[d] == b[d]) ++d;
        return d;
    };
    for (std::uint8_t pad : {std::uint8_t(' '), std::uint8_t(0)})
        for (int len = 1; len <= 40; ++len)
            for (int padFrom = 0; padFrom <= len; ++padFrom)
                for (int diffAt = 0; diffAt <= len; ++diffAt) {
                    SCOPED_TRACE(testing::Message() << "length " << len << " pad from " << padFrom << " differs at " << diffAt);
                    std::vector<std::uint8_t> a(static_cast<std::size_t>(len));
                    // The letters run from A to W and equal neither pad, so the pad begins exactly
                    // at padFrom. The ends of that loop give a key of pad throughout and one with
                    // no pad.
                    for (int i = 0; i < len; ++i) a[std::size_t(i)] = i < padFrom ? std::uint8_t('A' + i % 23) : pad;
                    std::vector<std::uint8_t> b = a;
                    // diffAt equal to len leaves the keys the same. A change inside the pad
                    // shortens b's pad: with length 8, pad from 5 and a change at 6, a has 3 pad
                    // bytes and b has 1, and the shared count stays at 8 - 3 = 5.
                    if (diffAt < len) b[std::size_t(diffAt)] = std::uint8_t(b[std::size_t(diffAt)] + 1);
                    const int ta = cdx::trailCount(a.data(), len, pad), tb = cdx::trailCount(b.data(), len, pad);
                    ASSERT_EQ(ta, trail(a.data(), len, pad));
                    ASSERT_EQ(tb, trail(b.data(), len, pad));
                    ASSERT_EQ(cdx::dupCount(a.data(), ta, b.data(), tb, len), shared(a.data(), ta, b.data(), tb, len));
                    ASSERT_EQ(cdx::dupCount(b.data(), tb, a.data(), ta, len), shared(b.data(), tb, a.data(), ta, len));
                }
}

// A leaf written once and then given entries at its end is extended from its written bytes to
// exactly what a whole encoding gives; where the entries' layout changes (a record number that
// needs a wider entry) or they no longer fit, the extension declines and the page is encoded whole.
TEST(CdxPage, ALeafExtendedFromItsWrittenBytesIsTheWholeEncoding) {
    struct Case {
        int keyLength;
        std::uint8_t pad;
        std::uint32_t firstRecno, recnoStep;
        // True where the record numbers stay small enough for one entry width, so the extension
        // has no reason to decline before the page is full.
        bool layoutKept;
    };
    // The last case changes width early. Ten-byte keys leave 16 bits for the record number; 65000
    // and 65300 fit, but the third entry, 65600, does not.
    for (const Case& c : {Case{10, ' ', 1, 1, true}, Case{8, 0, 100, 3, true}, Case{30, ' ', 7, 1, true},
                          Case{10, ' ', 65000, 300, false}}) {
        SCOPED_TRACE(testing::Message() << "key length " << c.keyLength << " from record " << c.firstRecno);
        const std::size_t L = std::size_t(c.keyLength);
        cdx::Node n;
        n.attr = cdx::kLeaf;
        n.left = 1536;
        std::vector<std::uint8_t> page(cdx::kPageSize), whole(cdx::kPageSize);
        // The number of leading entries that page holds as bytes. It must go with page: both
        // change when the page is encoded whole and stay as they are through the extensions in
        // between.
        std::size_t written = 0;
        for (std::uint32_t i = 0;; ++i) {
            // Keys must ascend, as a leaf holds them. The number keeps four digits for as many
            // entries as a page can take, so text order is number order, and the " X" on two of
            // three keys varies the pad and puts in an inner blank.
            std::string k = "K" + std::to_string(1000 + i * 7) + (i % 3 ? " X" : "");
            if (c.pad == 0) k = cdxkey::fromNumber(1000.0 + i * 7);
            k.resize(L, char(c.pad));
            n.keys.insert(n.keys.end(), k.begin(), k.end());
            n.recnos.push_back(c.firstRecno + i * c.recnoStep);
            if (cdx::leafNeed(n.keys.data(), n.recnos.data(), n.count(), c.keyLength, c.pad) > cdx::kLeafSpace) {
                // One too many: the extension declines.
                EXPECT_FALSE(cdx::appendEncoded(n, c.keyLength, c.pad, written, page.data()));
                break;
            }
            // After the first entry, pages are written at i = 4, 9, 14 and so on. The steps
            // between extend the same written bytes by one to four entries, so additions of
            // several entries at once are covered as well.
            if (written == 0 || i % 5 == 4) {
                // Written now, the next entries added to these bytes.
                cdx::encodePage(n, c.keyLength, c.pad, page.data());
                written = n.count();
                continue;
            }
            n.right = 2048 + i;   // the neighbours change too
            // Works on a copy, so page keeps the bytes that belong to written and the next step
            // can start from them again.
            std::vector<std::uint8_t> extended = page;
            cdx::encodePage(n, c.keyLength, c.pad, whole.data());
            if (cdx::appendEncoded(n, c.keyLength, c.pad, written, extended.data())) {
                ASSERT_EQ(extended, whole) << "after " << n.count() << " entries";
            } else {
                ASSERT_FALSE(c.layoutKept) << "declined after " << n.count() << " entries";
                // Byte 23 holds the bytes per entry. A decline is accepted when that width differs
                // between the written page and the whole encoding.
                EXPECT_NE(page[23], whole[23]) << "declined with the layout unchanged";
            }
        }
    }
}

// A leaf written once and then given one entry among those it held (first, in the middle, last;
// a key equal to its neighbour's, one all pad, one sharing more or fewer leading bytes with the
// next than the entry before did) is re-encoded from its written bytes to exactly what a whole
// encoding gives; where the layout changes or the entry does not fit, it declines.
TEST(CdxPage, ALeafGivenAnEntryAmongItsWrittenOnesIsTheWholeEncoding) {
    struct Case {
        int keyLength;
        std::uint8_t pad;
        const char* letters;    // key bytes drawn from these (character keys; some below the pad)
        std::uint32_t maxRecno;
    };
    std::mt19937 rng(23);
    // Counts both outcomes over the cases, so that the test can't pass by declining throughout or
    // by not meeting a decline at all.
    int extended = 0, declined = 0;
    for (const Case& c : {Case{10, ' ', "AB C", 5000}, Case{1, ' ', "AB ", 255}, Case{8, 0, nullptr, 100000},
                          Case{30, ' ', "A  B", 70000}, Case{240, ' ', "AB", 0xFFFFFFF0u},
                          Case{18, ' ', "ABCDEFGH", 65535}, Case{12, ' ', "A\x01 B", 5000}}) {
        SCOPED_TRACE(testing::Message() << "key length " << c.keyLength << ", records to " << c.maxRecno);
        const std::size_t L = std::size_t(c.keyLength);
        auto makeKey = [&] {
            std::string k;
            if (!c.letters) {
                // Eighths from -125 to 125. Few values over up to 120 entries make repeated keys
                // likely, and negative ones are among them.
                k = cdxkey::fromNumber(double(int(rng() % 2001) - 1000) / 8);
            } else {
                const std::size_t n = rng() % (L + 1), letters = std::strlen(c.letters);
                for (std::size_t i = 0; i < n; ++i) k += c.letters[rng() % letters];
            }
            k.resize(L, char(c.pad));
            return k;
        };
        for (int round = 0; round < 400; ++round) {
            // A page of sorted entries, some of which repeat a key.
            std::set<Entry> entries;
            const std::size_t want = 1 + rng() % 120;
            while (entries.size() < want) {
                std::string k = makeKey();
                // One time in four a key already on the page is taken again with a new record
                // number. If the pair is already there the set drops it, and the loop goes on
                // until it has the wanted count.
                if (!entries.empty() && rng() % 4 == 0) k = std::next(entries.begin(), long(rng() % entries.size()))->first;
                entries.insert({k, 1 + std::uint32_t(rng() % c.maxRecno)});
            }
            cdx::Node whole;
            // Root flag and left link vary from round to round, so the header bytes are compared
            // in several states and not just the entries.
            whole.attr = cdx::kLeaf | (round % 2 ? cdx::kRoot : 0);
            whole.left = round % 3 ? 1024 + 512 * std::uint32_t(round) : cdx::kNone;
            whole.right = 4096;
            for (const auto& [k, r] : entries) {
                whole.keys.insert(whole.keys.end(), k.begin(), k.end());
                whole.recnos.push_back(r);
            }
            // Builds the full page first and takes one entry out to get the page as it was before.
            // The position may be the first or the last, and with a single entry the earlier page
            // is empty.
            const std::size_t at = rng() % whole.count();
            cdx::Node before = whole;
            before.keys.erase(before.keys.begin() + long(at * L), before.keys.begin() + long((at + 1) * L));
            before.recnos.erase(before.recnos.begin() + long(at));
            before.right = cdx::kNone;   // the neighbours change too
            // With long keys the page can overflow even without the new entry. Such a page could
            // not have been written, so the round is skipped.
            if (cdx::leafNeed(before.keys.data(), before.recnos.data(), before.count(), c.keyLength, c.pad) >
                cdx::kLeafSpace)
                continue;
            std::vector<std::uint8_t> page(cdx::kPageSize);
            cdx::encodePage(before, c.keyLength, c.pad, page.data());
            const bool fits =
                cdx::leafNeed(whole.keys.data(), whole.recnos.data(), whole.count(), c.keyLength, c.pad) <= cdx::kLeafSpace;
            std::vector<std::uint8_t> expect(cdx::kPageSize);
            if (fits) cdx::encodePage(whole, c.keyLength, c.pad, expect.data());
            // The call gets the node with the entry already in it, the entry's position, and the
            // bytes written without it. On success those bytes are changed in place and must equal
            // the whole encoding, new right link included.
            if (cdx::insertEncoded(whole, c.keyLength, c.pad, at, page.data())) {
                ASSERT_TRUE(fits) << "took an entry that does not fit, round " << round;
                ASSERT_EQ(page, expect) << "entry " << at << " of " << whole.count() << ", round " << round;
                ++extended;
            } else {
                // Only a wider layout or a full page is a reason to decline.
                std::vector<std::uint8_t> old(cdx::kPageSize);
                // Takes the old width from a fresh encoding, since page was handed over to be
                // changed. When the entry doesn't fit, expect was not filled, and the test of fits
                // comes first so that expect is not consulted.
                cdx::encodePage(before, c.keyLength, c.pad, old.data());
                ASSERT_TRUE(!fits || old[23] != expect[23]) << "declined entry " << at << ", round " << round;
                ++declined;
            }
        }
    }
    // The seven cases run 400 rounds each, 2800 in all, less the skipped ones. These floors make
    // sure that both paths were really taken.
    EXPECT_GT(extended, 1000);
    EXPECT_GT(declined, 0);
}

TEST(CdxPage, DecodingRejectsWhatNoSoundPageHolds) {
    cdx::Node node;
    node.attr = cdx::kLeaf | cdx::kRoot;
    for (int i = 0; i < 10; ++i) {
        std::string k = "KEY" + std::to_string(i);
        k.resize(8, ' ');
        node.keys.insert(node.keys.end(), k.begin(), k.end());
        node.recnos.push_back(std::uint32_t(i + 1));
    }
    // A sound page of ten entries. The cases below overwrite one byte in a fresh copy of it, so an
    // error can be traced to that byte alone.
    std::uint8_t good[512];
    cdx::encodePage(node, 8, ' ', good);
    struct Case {
        const char* what;
        int offset;
        std::uint8_t value;
    } cases[] = {
        {"attributes", 0, 9},           {"entry count", 2, 200},   {"bytes per entry", 23, 0},
        {"bit fields too wide", 20, 40}, {"first key shares bytes", 24 + 2, 0xFF},
    };
    // With 8-byte keys an entry takes 3 bytes: 16 bits of record number and two 4-bit counts. So
    // 200 entries would need 600 bytes on a 512-byte page, and 40 bits can't fit in 24. Offset 24
    // + 2 is the first entry's third byte, where the counts lie, and a first key has no key before
    // it to share bytes with.
    for (auto& c : cases) {
        std::uint8_t page[512];
        std::memcpy(page, good, 512);
        page[c.offset] = c.value;
        cdx::Node out;
        EXPECT_THROW(cdx::decodePage(page, 8, ' ', out), cdx::PageError) << c.what;
    }
}

TEST(CdxKey, NumbersAndDatesOrderAsBytes) {
    // Must stay in ascending order, because the loop compares neighbours. The string comparison
    // works on unsigned bytes, the order in which the model sorts keys as well.
    std::vector<double> values = {-1e300, -1e9, -2, -1.5, -1, -0.001, 0, 0.001, 1, 1.5, 2, 1e9, 1e300};
    for (std::size_t i = 0; i + 1 < values.size(); ++i)
        EXPECT_LT(cdxkey::fromNumber(values[i]), cdxkey::fromNumber(values[i + 1])) << values[i];
    for (double v : values) EXPECT_EQ(cdxkey::toNumber(cdxkey::fromNumber(v)), v);
    EXPECT_EQ(cdxkey::fromNumber(-0.0), cdxkey::fromNumber(0.0));
    // Zero is eight zero bytes with the sign bit flipped, so the key starts with 0x80. The length
    // is given because the literal holds zero bytes and would otherwise end at the first.
    EXPECT_EQ(cdxkey::fromNumber(0.0), std::string("\x80\0\0\0\0\0\0\0", 8));
    // 2024-01-31 is day 2460341: 0x4142C55A80000000 with the sign bit flipped.
    EXPECT_EQ(cdxkey::fromDate(base::Date::fromYmd(2024, 1, 31)), std::string("\xC1\x42\xC5\x5A\x80\0\0\0", 8));
    EXPECT_EQ(cdxkey::toDate(cdxkey::fromDate(base::Date::fromYmd(2024, 1, 31))), base::Date::fromYmd(2024, 1, 31));
    // A blank date sorts before year 1, so blank dates come first in an ascending tag and last in
    // a descending one.
    EXPECT_LT(cdxkey::fromDate(base::Date()), cdxkey::fromDate(base::Date::fromYmd(1, 1, 1)));
}

// ---------------------------------------------------------------- the tree against a model

TEST(CdxTree, RandomInsertsAndDeletesMatchASortedModel) {
    // The one-byte case has just four possible keys over 300000 record numbers, so its order rests
    // almost wholly on the record number. The 240-byte case puts few entries on a page and splits
    // often. The operation counts divide by four, so the checks fall on even quarters and the
    // halfway step is one of them.
    const Config configs[] = {
        {"char10", 10, KeyType::Character, false, 5000, 30000},
        {"char18 desc", 18, KeyType::Character, true, 5000, 20000},
        {"char1", 1, KeyType::Character, false, 300000, 6000},
        {"numeric", 8, KeyType::Numeric, false, 100000, 20000},
        {"date desc", 8, KeyType::Date, true, 70000, 20000},
        {"char240 wide recnos", 240, KeyType::Character, false, 0xFFFFFFF0u, 3000},
    };
    xbtest::TempDir dir;
    for (const Config& c : configs) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file(std::string("T") + std::to_string(&c - configs) + ".CDX");
        std::set<Entry> model;
        KeyMaker make(c, 11);
        {
            auto idx = CdxIndex::create(path);
            CdxTag* tag = &idx->addTag(specOf(c));
            for (int op = 1; op <= c.ops; ++op) {
                std::string k = make();
                std::uint32_t r = make.recno();
                // About six steps in ten insert, so the tag grows over time. An empty model also
                // forces an insert, which means the removal branch has something to remove.
                if (make.rng()() % 10 < 6 || model.empty()) {
                    // The pair may be in the tag already. The set then stays as it was, and the
                    // next check holds the tag to the same: inserting an entry twice leaves one.
                    tag->insert(k, r);
                    model.insert({k, r});
                } else {
                    // Turns a random pair into an entry that exists: the first at or after it, or
                    // the first of the set when there is none. remove must then succeed.
                    auto it = model.lower_bound({k, r});
                    if (it == model.end()) it = model.begin();
                    ASSERT_TRUE(tag->remove(it->first, it->second));
                    model.erase(it);
                    EXPECT_FALSE(tag->remove(k + "", 0));   // record 0 is never in the tag
                }
                if (op % (c.ops / 4) == 0) checkAgainst(*idx, *tag, model, "after op " + std::to_string(op));
                // Runs after the regular check of the same step. The tag drops to five entries,
                // and the second half of the steps grows it again, out of pages that were given up
                // before.
                if (op == c.ops / 2) {
                    // Delete nearly everything: pages empty out, merge and go to the free list.
                    while (model.size() > 5) {
                        auto it = model.begin();
                        std::advance(it, make.rng()() % model.size());
                        ASSERT_TRUE(tag->remove(it->first, it->second));
                        model.erase(it);
                    }
                    checkAgainst(*idx, *tag, model, "after mass delete");
                }
            }
        }
        // The block above has ended, so the first index object is gone and the contents must come
        // from the file. Looking up "t" also shows that names are found in either letter case.
        auto idx = CdxIndex::open(path, CdxIndex::Access::Shared);
        CdxTag* tag = idx->findTag("t");
        ASSERT_NE(tag, nullptr);
        // The test sets the key type itself after opening, while the direction is expected to come
        // back with the tag, as the next line checks.
        tag->setKeyType(c.type);
        EXPECT_EQ(tag->descending(), c.descending);
        checkAgainst(*idx, *tag, model, "reopened");
    }
}

TEST(CdxTree, BulkBuildGivesTheSameTagAsSingleInserts) {
    xbtest::TempDir dir;
    for (const Config& c : {Config{"char18", 18, KeyType::Character, false, 200000, 0},
                            Config{"date", 8, KeyType::Date, true, 200000, 0},
                            Config{"char240", 240, KeyType::Character, false, 100, 0}}) {
        SCOPED_TRACE(c.name);
        KeyMaker make(c, 5);
        std::set<Entry> model;
        // The list needs the tag's key length and pad: blanks for text, zero bytes for numbers and
        // dates.
        KeyList keys(c.keyLength, c.type == KeyType::Character ? ' ' : 0);
        std::size_t n = c.keyLength == 240 ? 500 : 100000;
        // Record numbers run from 1 without repeats, so the pairs are distinct and the model has
        // exactly n entries. The keys arrive in random order, so putting them in order is left to
        // buildTag.
        for (std::uint32_t r = 1; r <= n; ++r) {
            std::string k = make();
            keys.add(k, r);
            model.insert({k, r});
        }
        auto idx = CdxIndex::create(dir.file("B.CDX"));
        CdxTag& tag = idx->buildTag(specOf(c), keys);
        checkAgainst(*idx, tag, model, "built");
        // The built tree takes further changes like any other.
        for (int i = 0; i < 3000; ++i) {
            std::string k = make();
            // These records lie from n + 1 to n + 1000, above the ones the tag was built with, so
            // an insert can't repeat a built entry, though it may repeat an earlier one from this
            // loop.
            std::uint32_t r = std::uint32_t(n) + 1 + make.rng()() % 1000;
            tag.insert(k, r);
            model.insert({k, r});
            auto it = model.lower_bound({make(), make.recno()});
            if (it == model.end()) it = model.begin();
            ASSERT_TRUE(tag.remove(it->first, it->second));
            model.erase(it);
        }
        checkAgainst(*idx, tag, model, "after changes");
    }
}

// Pages written step by step (each from the bytes it had when last written, where it can be) are
// byte for byte what a whole encoding of their entries gives: every page of the tag's tree, read
// back from the file, encodes again to the same bytes.
TEST(CdxTree, PagesWrittenStepByStepAreWholeEncodings) {
    xbtest::TempDir dir;
    for (const Config& c : {Config{"char10", 10, KeyType::Character, false, 5000, 6000},
                            Config{"numeric", 8, KeyType::Numeric, false, 100000, 6000},
                            Config{"char40 wide recnos", 40, KeyType::Character, false, 0xFFFFFF00u, 3000}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string("W") + std::to_string(c.keyLength) + ".CDX");
        const std::uint8_t pad = c.type == KeyType::Character ? ' ' : 0;
        KeyMaker make(c, 17);
        std::set<Entry> model;
        // The file as it stands after a step: every page of the tag's tree encodes again to the
        // bytes it holds, and read anew the tag holds the model (every parent's key its page's
        // last).
        auto checkFile = [&](const std::string& when) {
            SCOPED_TRACE(when);
            // Reads the file while the writing index is still open, so a step that had not reached
            // the file would show up here.
            std::ifstream in(path, std::ios::binary);
            std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            auto pageAt = [&](std::uint32_t offset) {
                EXPECT_LE(std::size_t(offset) + cdx::kPageSize, file.size());
                return file.data() + offset;
            };
            // The file's header names the directory's root; its one entry names the tag's header.
            cdx::Node directory;
            // The directory is itself a tree of keys, with 10-byte names padded with blanks. Its
            // record numbers are the file offsets of the tags' headers, and a header's first four
            // bytes give the offset of that tag's root page.
            cdx::decodePage(pageAt(cdx::getLe32(file.data())), 10, ' ', directory);
            ASSERT_EQ(directory.count(), 1u);
            std::vector<std::uint32_t> pending{cdx::getLe32(pageAt(directory.recnos[0]))};
            std::size_t pages = 0, entries = 0;
            // Visits the tree from a list of pending offsets. The order doesn't matter, since
            // pages are checked one by one and the entries are merely counted.
            while (!pending.empty()) {
                const std::uint32_t at = pending.back();
                pending.pop_back();
                cdx::Node n;
                cdx::decodePage(pageAt(at), c.keyLength, pad, n);
                std::vector<std::uint8_t> again(cdx::kPageSize);
                cdx::encodePage(n, c.keyLength, pad, again.data());
                ASSERT_TRUE(std::equal(again.begin(), again.end(), pageAt(at))) << "page " << at;
                ++pages;
                // Counts leaves alone, because inner pages repeat the last keys of the pages below
                // them and would be counted twice.
                if (n.leaf()) entries += n.count();
                pending.insert(pending.end(), n.children.begin(), n.children.end());
            }
            EXPECT_EQ(entries, model.size());
            // Makes sure the tree is larger than one page, so inner pages were checked too.
            EXPECT_GT(pages, 5u);
            auto idx = CdxIndex::open(path, CdxIndex::Access::Shared);
            CdxTag* tag = idx->findTag("T");
            ASSERT_NE(tag, nullptr);
            tag->setKeyType(c.type);
            checkAgainst(*idx, *tag, model, "read back");
        };
        // Opened for sharing, because checkFile opens the same file a second time while this index
        // is in use.
        auto idx = CdxIndex::create(path, CdxIndex::Access::Shared);
        CdxTag* tag = &idx->addTag(specOf(c));
        tag->setKeyType(c.type);
        std::uint32_t ascending = 0;
        for (int op = 0; op < c.ops; ++op) {
            // Mostly keys among the others, some appended at the end, a few removed: each a step
            // of its own, written when it ends.
            const int kind = int(make.rng()() % 10);
            // Of ten draws, 0 to 5 insert among the others, 6 to 8 append at the end and 9
            // removes. An empty model turns a removal into an insert.
            if (kind < 6 || model.empty()) {
                std::string k = make();
                std::uint32_t r = make.recno();
                tag->insert(k, r);
                model.insert({k, r});
            } else if (kind < 9) {
                // Bytes of 0xFE sort after the other keys used here: text keys hold letters and
                // blanks, and even the number key for 1e300 begins with 0xFE 0x37. The key is the
                // same throughout, so the rising record number is what puts the new entry last.
                std::string k(std::size_t(c.keyLength), char(0xFE));
                tag->insert(k, ++ascending);
                model.insert({k, ascending});
            } else {
                auto it = std::next(model.begin(), long(make.rng()() % model.size()));
                ASSERT_TRUE(tag->remove(it->first, it->second));
                model.erase(it);
            }
        }
        checkFile("after inserts");
        // Then most entries go, one step each: pages empty out and merge.
        for (int removed = 1; model.size() > std::size_t(c.ops) / 8; ++removed) {
            auto it = std::next(model.begin(), long(make.rng()() % model.size()));
            ASSERT_TRUE(tag->remove(it->first, it->second));
            model.erase(it);
            if (removed % 250 == 0) checkFile("after " + std::to_string(removed) + " removals");
        }
        checkFile("after removals");
    }
}

// Entries added in key order split the last page where it is full: every leaf but the last holds
// as many entries as fit (with the first entry of the next it would not), whatever the keys share
// and however wide the record numbers grow, and each is a whole encoding of its entries.
TEST(CdxTree, AppendingInKeyOrderFillsPages) {
    struct Case {
        const char* name;
        int keyLength;
        KeyType type;
        std::uint32_t firstRecno, count;
    };
    // The second case starts at record 62535 and passes 65535 about halfway. Twelve-byte keys
    // leave 16 bits in a 3-byte entry, so the entry width changes while pages are being filled.
    for (const Case& c : {Case{"numbers", 8, KeyType::Numeric, 1, 20000},
                          Case{"repeated text, record numbers past 16 bits", 12, KeyType::Character, 0xFFFF - 3000, 6000},
                          Case{"long text, record numbers past 24 bits", 40, KeyType::Character, 0xFFFFFF - 2000, 4000}}) {
        SCOPED_TRACE(c.name);
        xbtest::TempDir dir;
        const std::string path = dir.file("A.CDX");
        const std::uint8_t pad = c.type == KeyType::Character ? ' ' : 0;
        {
            auto idx = CdxIndex::create(path);
            CdxTag& tag = idx->addTag({"T", "T", "", c.keyLength, c.type, false, false});
            for (std::uint32_t k = 0; k < c.count; ++k) {
                std::string key = cdxkey::fromNumber(k);
                if (c.type == KeyType::Character) {
                    // Each key three times, sharing its head with its neighbours, blanks after it.
                    key = "ACCT" + std::to_string(100000 + k / 3);
                    key.resize(std::size_t(c.keyLength), ' ');
                }
                tag.insert(key, c.firstRecno + k);
            }
            EXPECT_EQ(idx->verify(), c.count);
        }
        // Split pages keep what they held, so the file stays close to a bulk build's size.
        if (c.type == KeyType::Numeric) {
            // For 20000 entries the integer division gives 333 pages of 512 bytes. With 30 percent
            // more and 4096 bytes on top, the limit is about 225740 bytes, far less than
            // half-filled pages would take.
            EXPECT_LT(std::filesystem::file_size(path), c.count / 60 * 512 * 1.3 + 4096);
        }
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto pageAt = [&](std::uint32_t offset) {
            if (std::size_t(offset) + cdx::kPageSize > file.size()) throw std::runtime_error("page beyond the file");
            return file.data() + offset;
        };
        cdx::Node n;
        cdx::decodePage(pageAt(cdx::getLe32(file.data())), 10, ' ', n);
        ASSERT_EQ(n.count(), 1u);
        std::uint32_t at = cdx::getLe32(pageAt(n.recnos[0]));
        // Goes down by the first child until it meets a leaf, which is the leftmost one. From
        // there the right links lead through the leaves in key order.
        for (cdx::decodePage(pageAt(at), c.keyLength, pad, n); !n.leaf(); cdx::decodePage(pageAt(at), c.keyLength, pad, n))
            at = n.children.front();
        std::size_t leaves = 0, entries = 0;
        for (;;) {
            std::vector<std::uint8_t> again(cdx::kPageSize);
            cdx::encodePage(n, c.keyLength, pad, again.data());
            ASSERT_TRUE(std::equal(again.begin(), again.end(), pageAt(at))) << "page " << at;
            ++leaves;
            entries += n.count();
            if (n.right == cdx::kNone) break;
            cdx::Node next;
            cdx::decodePage(pageAt(n.right), c.keyLength, pad, next);
            // Joins this leaf's entries with the first of the next leaf and asks how much room
            // they would need. More than a page holds means this leaf was full when the next was
            // begun. The last leaf has left the loop by then and may be part empty.
            std::vector<std::uint8_t> keys = n.keys;
            keys.insert(keys.end(), next.keys.begin(), next.keys.begin() + c.keyLength);
            std::vector<std::uint32_t> recs = n.recnos;
            recs.push_back(next.recnos.front());
            EXPECT_GT(cdx::leafNeed(keys.data(), recs.data(), recs.size(), c.keyLength, pad), cdx::kLeafSpace)
                << "leaf " << at << " could have held the next entry";
            // The offset must be taken before n is replaced, since afterwards n.right is the link
            // of the next leaf and one page would be skipped.
            at = n.right;
            n = std::move(next);
        }
        EXPECT_EQ(entries, c.count);
        EXPECT_GT(leaves, 20u);
    }
}

// ---------------------------------------------------------------- seeks and ranges

class CdxSeek : public ::testing::Test {
protected:
    void SetUp() override {
        idx_ = CdxIndex::create(dir_.file("S.CDX"));
        asc_ = &idx_->addTag({"NAME", "NAME", "", 6, KeyType::Character, false, false});
        desc_ = &idx_->addTag({"NAMED", "NAME", "", 6, KeyType::Character, true, false});
        empty_ = &idx_->addTag({"EMPTY", "NAME", "", 6, KeyType::Character, false, false});
        // In ascending order the records stand as 4, 6, 7, 2, 8, 1, 3, 5, with the blank key
        // first. The descending tag gives exactly the reverse, so of the two SMITH rows record 3
        // comes before 1. The results expected in the tests below follow from these two orders.
        const char* rows[] = {"SMITH", "JONES", "SMITH", "", "SMYTHE", "AB CD", "ADAMS", "JONES"};
        for (std::uint32_t r = 1; r <= 8; ++r) {
            asc_->insert(rows[r - 1], r);
            desc_->insert(rows[r - 1], r);
        }
    }
    // Declared before idx_, so it is destroyed after it: the index is closed before its directory
    // goes.
    xbtest::TempDir dir_;
    std::unique_ptr<CdxIndex> idx_;
    // Plain pointers to tags that belong to idx_, so they must not be used once it is gone.
    CdxTag *asc_, *desc_, *empty_;
};

TEST_F(CdxSeek, ExactAndPartialKeys) {
    struct Case {
        bool descending;
        const char* value;
        std::uint32_t found;   // 0 = not found
    } cases[] = {
        {false, "SMITH", 1}, {false, "SM", 1},     {false, "SMY", 5},     {false, "JONES", 2},
        {false, "A", 6},     {false, "AB ", 6},    {false, "AB C", 6},    {false, "ABC", 0},
        {false, "", 4},      {false, "      ", 4}, {false, "ZZ", 0},      {false, "SMITH X", 0},
        {false, "SMITH  ", 1}, {false, "smith", 0},
        {true, "SMITH", 3},  {true, "JONES", 8},   {true, "S", 5},        {true, "", 5},
        {true, "ABC", 0},    {true, " ", 4},
    };
    // A value matches as the beginning of a key, and the first match in the tag's own order
    // counts: "SM" finds record 1 ascending, and "S" finds 5 descending. Blanks beyond the key
    // length do no harm, but "SMITH X" has a letter there and can't match.
    for (auto& c : cases) {
        CdxCursor cur(c.descending ? *desc_ : *asc_);
        // Puts the cursor on a known entry first, so that a failed seek can be seen to leave it
        // there, still valid.
        ASSERT_TRUE(cur.place(std::string("JONES "), 2));
        bool found = cur.seek(c.value);
        EXPECT_EQ(found, c.found != 0) << c.value << (c.descending ? " desc" : "");
        // Found: on the match; not found: where it was.
        EXPECT_EQ(cur.recno(), c.found ? c.found : 2u) << c.value << (c.descending ? " desc" : "");
        EXPECT_TRUE(cur.valid());
    }
    CdxCursor e(*empty_);
    EXPECT_FALSE(e.seek(""));
    EXPECT_FALSE(e.seek("A"));
}

TEST_F(CdxSeek, NearestKeys) {
    struct Case {
        bool descending;
        const char* value;
        std::uint32_t at;   // 0 = past the end
    } cases[] = {
        {false, "B", 2},  {false, "SMITH", 1}, {false, "SMZ", 0}, {false, "", 4}, {false, "AC", 7},
        {false, "SMITHY", 5}, {false, "SMITH Z", 5}, {false, "\x01", 4},
        {true, "B", 7},   {true, "SMZ", 5},    {true, "A", 7},    {true, " ", 4}, {true, "", 5},
        {true, "0", 4},   {true, "\x01", 0},   {true, "SMITH Z", 3},
    };
    // Without a match the cursor goes to the next entry in the tag's order. Ascending, "SMITH Z"
    // lies past both SMITH rows and gives 5; descending it gives 3, the first entry below it. The
    // byte 0x01 sorts below a blank, so ascending it gives the blank key, and descending nothing
    // is left.
    for (auto& c : cases) {
        CdxCursor cur(c.descending ? *desc_ : *asc_);
        bool ok = cur.seekNearest(c.value);
        EXPECT_EQ(ok, c.at != 0) << c.value << (c.descending ? " desc" : "");
        if (ok) {
            EXPECT_EQ(cur.recno(), c.at) << c.value << (c.descending ? " desc" : "");
        } else {
            EXPECT_TRUE(cur.atEnd());
        }
    }
    CdxCursor e(*empty_);
    EXPECT_FALSE(e.seekNearest(""));
    EXPECT_TRUE(e.atEnd());
}

TEST_F(CdxSeek, RangesLimitWalksAndSeeks) {
    using V = std::vector<std::uint32_t>;
    struct Case {
        bool descending;
        const char *low, *high;
        V walk;
    } cases[] = {
        {false, "A", "JONES", {6, 7, 2, 8}},
        {false, "B", "R", {2, 8}},
        {false, "SMITH", "SMITH", {1, 3}},
        {false, "SM", "SM", {1, 3, 5}},
        {false, "", "B", {4, 6, 7}},
        {false, "K", "", {1, 3, 5}},
        {false, "T", "Z", {}},
        {false, "Z", "A", {}},
        {false, "      ", " ", {4}},
        {true, "A", "JONES", {8, 2, 7, 6}},
        {true, "JONES", "A", {8, 2, 7, 6}},
        {true, "SM", "SM", {5, 3, 1}},
        {true, "", "B", {7, 6, 4}},
    };
    // Both bounds match by their beginning and are included, so "SM" to "SM" takes in SMYTHE; an
    // empty bound leaves that side open. A descending tag accepts its bounds either way round,
    // while "Z" to "A" on the ascending tag is an empty range.
    for (auto& c : cases) {
        CdxCursor cur(c.descending ? *desc_ : *asc_);
        cur.setRange(c.low, c.high);
        std::string what = std::string(c.low) + ".." + c.high + (c.descending ? " desc" : "");
        EXPECT_EQ(recnos(cur), c.walk) << what;
        V back;
        // Walks the same range from its far end. Reversed, it must give the same list, so both
        // ends are found from either direction.
        for (bool ok = cur.last(); ok; ok = cur.prior()) back.push_back(cur.recno());
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, c.walk) << what;
    }
    CdxCursor cur(*asc_);
    cur.setRange("A", "JONES");
    // Seeks stay within the range: SMITH is in the tag but past JONES, so it isn't found. A
    // nearest seek from below starts at the range's first entry, and one past its end fails.
    EXPECT_FALSE(cur.seek("SMITH"));
    EXPECT_TRUE(cur.seek("J"));
    EXPECT_EQ(cur.recno(), 2u);
    EXPECT_TRUE(cur.seekNearest("B"));
    EXPECT_EQ(cur.recno(), 2u);
    EXPECT_FALSE(cur.seekNearest("Z"));
    cur.setRange("K", "");
    EXPECT_TRUE(cur.seekNearest("B"));
    EXPECT_EQ(cur.recno(), 1u);
    // A prefix whose first matches lie below the range still finds the matches within it.
    cur.setRange("AD", "");
    EXPECT_TRUE(cur.seek("A"));
    EXPECT_EQ(cur.recno(), 7u);
    // From a place outside the range the walk enters the range.
    cur.setRange("B", "R");
    // Record 6 is in the tag but below the range, so the cursor isn't valid, yet its position
    // still counts: next goes to the range's first entry, record 2. From "ZZZZZZ", which no row
    // has, prior enters at the other end, record 8.
    cur.place("AB CD ", 6);
    EXPECT_FALSE(cur.valid());
    EXPECT_TRUE(cur.next());
    EXPECT_EQ(cur.recno(), 2u);
    cur.place("ZZZZZZ", 1);
    EXPECT_TRUE(cur.prior());
    EXPECT_EQ(cur.recno(), 8u);
    EXPECT_FALSE(cur.next());
}

// A cursor placed again on the entry it stands on (a post that moved no key) stays there; placed
// on another key of the same record, outside its range, or on an entry that went meanwhile, it
// is not on an entry.
TEST_F(CdxSeek, PlacingACursorWhereItStands) {
    struct Case {
        const char* name;
        const char* key;
        std::uint32_t recno;
        const char* rangeLow;       // set after the first placing ("": none)
        bool removeFirst;           // the entry leaves the tag before the second placing
        bool on;
    } cases[] = {
        {"the same entry", "JONES ", 2, "", false, true},
        {"the same entry, key not padded", "JONES", 2, "", false, true},
        {"another key of the record", "SMITH ", 2, "", false, false},
        {"a key cut to the tag's length", "JONES X", 2, "", false, true},
        {"outside the range set since", "JONES ", 2, "K", false, false},
        {"the entry gone meanwhile", "JONES ", 2, "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CdxCursor cur(*asc_);
        ASSERT_TRUE(cur.place("JONES ", 2));
        if (*c.rangeLow) cur.setRange(c.rangeLow, "");
        if (c.removeFirst) {
            ASSERT_TRUE(asc_->remove("JONES ", 2));
        }
        // place needs the exact key and record together, after padding or cutting the key to the
        // tag's length. So "JONES X" becomes "JONES " and is found here, though a seek for a value
        // too long in this way fails.
        EXPECT_EQ(cur.place(c.key, c.recno), c.on);
        EXPECT_EQ(cur.valid(), c.on);
        if (c.on) {
            EXPECT_EQ(cur.key(), "JONES ");
            // And it walks on from there.
            ASSERT_TRUE(cur.next());
            EXPECT_EQ(cur.key(), "JONES ");
            EXPECT_EQ(cur.recno(), 8u);
        }
        // Puts the entry back, since the cases share one tag and a case added later must find the
        // same rows.
        if (c.removeFirst) asc_->insert("JONES ", 2);
    }
}

TEST_F(CdxSeek, CursorKeepsItsPlaceWhileTheTagChanges) {
    CdxCursor cur(*asc_);
    ASSERT_TRUE(cur.seek("JONES"));
    // The tag now holds JONES for records 1, 2 and 9, with the cursor on 2. The steps must follow
    // the entries as they are now, so next gives 9 and not the removed 8.
    asc_->insert("JONES", 1);      // before the current entry (1 < 2)
    asc_->insert("JONES", 9);      // after it
    ASSERT_TRUE(asc_->remove("JONES ", 8));
    EXPECT_TRUE(cur.next());
    EXPECT_EQ(cur.recno(), 9u);
    EXPECT_TRUE(cur.prior());
    EXPECT_EQ(cur.recno(), 2u);
    EXPECT_TRUE(cur.prior());
    EXPECT_EQ(cur.recno(), 1u);
    // The current entry itself goes: the walk goes on from where it stood.
    ASSERT_TRUE(asc_->remove("JONES ", 1));
    EXPECT_TRUE(cur.next());
    EXPECT_EQ(cur.recno(), 2u);
}

TEST(CdxSeekTypes, NumericAndDateKeys) {
    xbtest::TempDir dir;
    auto idx = CdxIndex::create(dir.file("N.CDX"));
    CdxTag& num = idx->addTag({"AMT", "AMT", "", 8, KeyType::Numeric, false, false});
    CdxTag& due = idx->addTag({"DUE", "DUE", "", 8, KeyType::Date, true, false});
    const double amounts[] = {-5, -0.5, 0, 0, 2, 10, 1e9};
    for (std::uint32_t r = 1; r <= 7; ++r) num.insert(cdxkey::fromNumber(amounts[r - 1]), r);
    const base::Date dates[] = {base::Date(), base::Date::fromYmd(2024, 1, 31), base::Date::fromYmd(2023, 12, 31),
                                base::Date::fromYmd(2024, 2, 1)};
    for (std::uint32_t r = 1; r <= 4; ++r) due.insert(cdxkey::fromDate(dates[r - 1]), r);
    struct Case {
        double value;
        bool exact;
        std::uint32_t at;
    } cases[] = {{2, true, 5}, {0, true, 3}, {-0.0, true, 3}, {3, false, 6}, {1, false, 5}, {-1, false, 2},
                 {1e10, false, 0}, {-1e10, false, 1}};
    // For a value not in the tag, such as 3, the exact seek must fail first and the nearest one
    // then gives the next larger, 10 in record 6. Past 1e9 there is nothing. Both zeros are
    // stored, and the lower record, 3, is found first.
    for (auto& c : cases) {
        CdxCursor cur(num);
        if (c.exact) {
            EXPECT_TRUE(cur.seek(cdxkey::fromNumber(c.value))) << c.value;
            EXPECT_EQ(cur.recno(), c.at);
        } else {
            EXPECT_FALSE(cur.seek(cdxkey::fromNumber(c.value))) << c.value;
            bool ok = cur.seekNearest(cdxkey::fromNumber(c.value));
            EXPECT_EQ(ok, c.at != 0) << c.value;
            if (ok) {
                EXPECT_EQ(cur.recno(), c.at) << c.value;
            }
        }
    }
    CdxCursor cur(due);
    EXPECT_EQ(recnos(cur), (std::vector<std::uint32_t>{4, 2, 3, 1}));   // newest first, blank last
    // The tag runs from newest to oldest, so the nearest entry for 15 January is the next older
    // date, 31 December in record 3.
    EXPECT_TRUE(cur.seekNearest(cdxkey::fromDate(base::Date::fromYmd(2024, 1, 15))));
    EXPECT_EQ(cur.recno(), 3u);
    EXPECT_TRUE(cur.seek(cdxkey::fromDate(base::Date())));
    EXPECT_EQ(cur.recno(), 1u);
}

// ---------------------------------------------------------------- tags and files

TEST(CdxFile, TagsKeepCreationOrderAndReusePages) {
    xbtest::TempDir dir;
    std::string path = dir.file("TAGS.CDX");
    {
        auto idx = CdxIndex::create(path);
        for (const char* n : {"ZETA", "alpha", "Mid_1"}) {
            CdxTag& t = idx->addTag({n, std::string("UPPER(") + n + ")", "", 10, KeyType::Character, false, false});
            // 3001 is prime, so the products leave 3000 different remainders from 1 to 3000: the
            // keys are distinct and arrive in scattered order.
            for (std::uint32_t r = 1; r <= 3000; ++r) t.insert("K" + std::to_string(r * 7919 % 3001), r);
        }
        // Three specs that must be refused: a name in use in other letter case, a name longer than
        // ten characters, and a key one byte over 240. None of them may leave a tag behind, which
        // the list of names below confirms.
        EXPECT_THROW(idx->addTag({"ALPHA", "X", "", 10, KeyType::Character, false, false}), Error);
        EXPECT_THROW(idx->addTag({"TOO_LONG_NAME", "X", "", 10, KeyType::Character, false, false}), Error);
        EXPECT_THROW(idx->addTag({"BIG", "X", "", 241, KeyType::Character, false, false}), Error);
        auto size = std::filesystem::file_size(path);
        idx->deleteTag("zeta");
        EXPECT_EQ(idx->findTag("ZETA"), nullptr);
        EXPECT_THROW(idx->deleteTag("ZETA"), Error);
        // A new tag of the same size fits in the pages the deleted one left.
        CdxTag& t = idx->addTag({"NEW", "NEW", "DELETED()", 10, KeyType::Character, true, false});
        for (std::uint32_t r = 1; r <= 3000; ++r) t.insert("K" + std::to_string(r * 7919 % 3001), r);
        // Allows four pages of 512 bytes more than before the deletion. A tag built wholly from
        // new pages would go well past that.
        EXPECT_LE(std::filesystem::file_size(path), size + 2048);
        EXPECT_EQ(idx->verify(), 9000u);
    }
    auto idx = CdxIndex::open(path, CdxIndex::Access::ReadOnly);
    std::vector<std::string> names;
    for (CdxTag* t : idx->tags()) names.push_back(t->name());
    // Names come back in capitals and in the order of creation, not of the alphabet, while the
    // text of an expression keeps its letter case, as "UPPER(alpha)" shows.
    EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "MID_1", "NEW"}));
    CdxTag* t = idx->findTag("new");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->expression(), "NEW");
    EXPECT_EQ(t->forExpression(), "DELETED()");
    EXPECT_TRUE(t->descending());
    EXPECT_EQ(idx->findTag("Alpha")->expression(), "UPPER(alpha)");
    EXPECT_THROW(t->insert("X", 1), Error);   // read-only
    EXPECT_EQ(idx->verify(), 9000u);
}

TEST(CdxFile, RebuildRewritesEveryTag) {
    xbtest::TempDir dir;
    std::string path = dir.file("R.CDX");
    auto idx = CdxIndex::create(path);
    CdxTag& a = idx->addTag({"A", "A", "", 10, KeyType::Character, false, false});
    CdxTag& b = idx->addTag({"B", "B", "", 8, KeyType::Numeric, true, false});
    for (std::uint32_t r = 1; r <= 5000; ++r) {
        a.insert(std::to_string(r % 97), r);
        b.insert(cdxkey::fromNumber(r % 13), r);
    }
    // One list for each tag, in the order of the tags, with the tag's key length and pad.
    std::vector<KeyList> keys{KeyList(10, ' '), KeyList(8, 0)};
    std::set<Entry> ma, mb;
    for (std::uint32_t r = 1; r <= 700; ++r) {
        keys[0].add(std::to_string(r), r);
        // The list takes the short text as it is, but the model needs the full key, so makeKey
        // pads it to the tag's length.
        ma.insert({a.makeKey(std::to_string(r)), r});
        keys[1].add(cdxkey::fromNumber(-double(r)), r);
        mb.insert({cdxkey::fromNumber(-double(r)), r});
    }
    idx->rebuild(keys);
    EXPECT_EQ(idx->verify(), 1400u);
    checkAgainst(*idx, a, ma, "rebuilt a");
    checkAgainst(*idx, b, mb, "rebuilt b");
    // Under 40 pages for 1400 entries, where the tags held 10000 before: the file must shrink and
    // not merely be written over.
    EXPECT_LT(std::filesystem::file_size(path), 40u * 512);
    // The first index has to be closed before the file can be opened for exclusive use.
    idx.reset();
    idx = CdxIndex::open(path, CdxIndex::Access::Exclusive);
    ASSERT_EQ(idx->tags().size(), 2u);
    idx->tags()[1]->setKeyType(KeyType::Numeric);
    checkAgainst(*idx, *idx->tags()[1], mb, "reopened b");
}

TEST(CdxFile, DamagedFilesAreErrorsNamingTheFile) {
    xbtest::TempDir dir;
    std::string path = dir.file("LOAN.CDX");
    {
        auto idx = CdxIndex::create(path);
        CdxTag& t = idx->addTag({"ACCOUNT", "ACCOUNT", "", 10, KeyType::Character, false, false});
        for (std::uint32_t r = 1; r <= 20000; ++r) t.insert(std::to_string(r * 7919 % 20011), r);
    }
    auto size = std::filesystem::file_size(path);
    std::vector<char> good(size);
    {
        std::ifstream in(path, std::ios::binary);
        in.read(good.data(), std::streamsize(size));
    }
    auto write = [&](const std::vector<char>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    };
    // The error may come from opening, from verify or from a walk, and any of the three will do.
    // It must name the file without its directory.
    auto expectError = [&](const std::string& what) {
        try {
            auto idx = CdxIndex::open(path, CdxIndex::Access::Shared);
            idx->verify();
            for (CdxTag* t : idx->tags()) walk(*t, true);
            ADD_FAILURE() << what << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.file(), "LOAN.CDX") << what;
        }
    };
    for (std::size_t cut : {std::size_t(0), std::size_t(100), std::size_t(1500), size / 2, size - 512}) {
        write(std::vector<char>(good.begin(), good.begin() + std::ptrdiff_t(cut)));
        // A cut file is found out when it is opened.
        EXPECT_THROW(CdxIndex::open(path, CdxIndex::Access::Shared), Error) << "cut at " << cut;
    }
    std::mt19937 rng(3);
    for (int i = 0; i < 40; ++i) {
        std::vector<char> bad = good;
        // Leaves out the first two 512-byte blocks, where the file's header is, and hits a page
        // after them.
        std::size_t page = 2 + rng() % (size / 512 - 2);
        for (int j = 0; j < 8; ++j) bad[page * 512 + rng() % 512] = char(rng());
        write(bad);
        // Random bytes can land where they change nothing that is checked, so a walk without an
        // error is accepted. What counts is that the walks end and that a failure is an Error
        // naming the file.
        try {
            auto idx = CdxIndex::open(path, CdxIndex::Access::Shared);
            for (CdxTag* t : idx->tags()) walk(*t, true), walk(*t, false);
        } catch (const Error& e) {
            EXPECT_EQ(e.file(), "LOAN.CDX");
        }
    }
    std::vector<char> bad = good;
    // The first four bytes hold the offset of the directory's root. 0xEEEEEEEE lies far beyond the
    // end of the file, so this damage must be reported.
    std::memset(bad.data(), 0xEE, 4);   // the directory's root
    write(bad);
    expectError("directory root");
}

TEST(CdxFile, SharedOpenersSeeEachOthersChanges) {
    xbtest::TempDir dir;
    std::string path = dir.file("SH.CDX");
    // The index is a temporary that ends with this statement, so the file is closed before the two
    // openers below use it.
    CdxIndex::create(path)->addTag({"K", "K", "", 10, KeyType::Character, false, false});
    auto a = CdxIndex::open(path, CdxIndex::Access::Shared);
    auto b = CdxIndex::open(path, CdxIndex::Access::Shared);
    CdxTag* ta = a->findTag("K");
    CdxTag* tb = b->findTag("K");
    CdxCursor cb(*tb);
    EXPECT_FALSE(cb.first());
    // Writes through the first opener after the second has already seen the tag empty. The seek
    // through the second must then find the new entries and not rely on what it read before.
    for (std::uint32_t r = 1; r <= 2000; ++r) ta->insert("A" + std::to_string(r), r);
    EXPECT_TRUE(cb.seek("A1000"));
    EXPECT_EQ(cb.recno(), 1000u);
    // Removes the entry right after the cursor's place, so next must go from A1000 to A1002. The
    // other opener must miss A1001 as well.
    tb->remove("A1001", 1001);
    EXPECT_TRUE(cb.next());
    EXPECT_EQ(cb.recno(), 1002u);
    CdxCursor ca(*ta);
    EXPECT_FALSE(ca.seek("A1001"));
    b->addTag({"SECOND", "K", "", 4, KeyType::Character, false, false}).insert("X", 5);
    ASSERT_NE(a->findTag("second"), nullptr);
    CdxCursor c2(*a->findTag("second"));
    EXPECT_TRUE(c2.seek("X"));
    // 2000 entries less the one removed, plus the one in the second tag, make 2000 again, counted
    // by the opener that did neither of these changes.
    EXPECT_EQ(a->verify(), 2000u);
}
