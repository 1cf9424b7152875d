// The shipped multi-property lender disclosure: a document another program reads, whose merge
// fields are exactly the records the loan window fills for it, by their header names.
#include "core/MergeTable.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

const std::string kTemplate = std::string(QV_TEST_SOURCE_DIR) + "/../resources/851D-S20.Doc";

// The records the disclosure writes: five once, then per property, its figures and marks, and
// four lien slots per property.
std::set<int> DisclosureRecords()
{
    std::set<int> r = {1, 2, 4, 5, 6};
    for (int i = 0; i < 5; ++i) {
        // Each property takes 35 consecutive records, so the five blocks run from 11 to 185
        // without a gap.
        for (int n = 11; n <= 45; ++n)
            r.insert(n + 35 * i);
        // The step is 22 but only 19 records are used: 597, 598 and 612, with their counterparts
        // in later blocks, stay out. The last block ends at 699.
        for (int n = 591; n <= 611; ++n)
            if (n != 597 && n != 598)
                r.insert(n + 22 * i);
        r.insert(701 + 2 * i);
        r.insert(702 + 2 * i);
        // Slots are 20 apart and use 18 records each; four of them fill the 80 of a property. The
        // last slot of the fifth property ends at 588, below the next range.
        for (int c = 0; c < 4; ++c)
            for (int n = 191; n <= 208; ++n)
                r.insert(n + 20 * c + 80 * i);
    }
    return r;
}

TEST(Template851D, ItsMergeFieldsAreTheRecordsTheDisclosureWrites)
{
    std::ifstream in(kTemplate, std::ios::binary);
    ASSERT_TRUE(in) << kTemplate;
    std::stringstream text;
    text << in.rdbuf();
    const std::string rtf = text.str();
    // The file is RTF despite its .Doc name; rfind from position 0 tests only the start of the
    // text.
    ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    std::set<std::string> fields;
    // The name ends at the first character that is not a letter, digit or underscore, and the set
    // folds repeated fields into one.
    const std::regex field("MERGEFIELD ([A-Za-z0-9_]+)");
    for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), field); it != std::sregex_iterator(); ++it)
        fields.insert((*it)[1]);

    std::set<std::string> expected;
    for (int record : DisclosureRecords())
        expected.insert(core::MergeFieldName(record));
    // The sets are compared both ways, so a failure names either the stray field or the missing
    // record.
    for (const std::string& f : fields)
        EXPECT_TRUE(expected.count(f)) << f << " names no record the disclosure writes";
    for (int record : DisclosureRecords())
        EXPECT_TRUE(fields.count(core::MergeFieldName(record))) << "record " << record << " is not in the template";
}

TEST(Template851D, AnotherProgramReadsIt)
{
    QProcess p;
    // The output charset is requested as UTF-8 to match the fromUtf8 decoding below.
    p.start(QStringLiteral("catdoc"), {QStringLiteral("-d"), QStringLiteral("utf-8"), QString::fromStdString(kTemplate)});
    ASSERT_TRUE(p.waitForStarted(10000)) << "catdoc is not installed (scripts/setup installs it)";
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const std::string out = QString::fromUtf8(p.readAllStandardOutput()).toStdString();
    EXPECT_NE(out.find("Multi-Property Lender Disclosure"), std::string::npos) << out.substr(0, 400);
    EXPECT_NE(out.find("Property 5, senior encumbrance 4"), std::string::npos);
    // Record 684 is the fifth property's counterpart of 596, so field names near the end must
    // survive the conversion too.
    EXPECT_NE(out.find(core::MergeFieldName(596 + 22 * 4)), std::string::npos);
}

} // namespace
