/*
 * Checks that core::IsInstallation ignores blanks at both ends of the code but still tells apart
 * letter case, a blank inside and an extra character.
 */
#include "core/Installation.h"

#include <gtest/gtest.h>

namespace {

TEST(Installation, TheCodeNamesTheInstallationWhateverBlanksStandAroundIt)
{
    struct Case {
        const char* code;
        bool kestravin;
    };
    const Case cases[] = {
        {"KESTRAVIN", true}, {"KESTRAVIN   ", true}, {"  KESTRAVIN", true},
        {"KESTRAVINX", false}, {"kestravin", false}, {"KEST RAVIN", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::IsInstallation(c.code, "KESTRAVIN"), c.kestravin) << '"' << c.code << '"';
}

} // namespace
