// The address links: the separators, typed text kept as text in the address, and a setting
// that is not a web address opening nothing.
#include "records/WebLinks.h"

#include "platform/Shell.h"

#include <gtest/gtest.h>

namespace {

const records::LinkAddress springfield{"1 Main St", "Springfield", "IL", "62701"};

TEST(WebLinks, TheListingPageOfAnAddress)
{
    // Spaces become %20 while the commas and hyphens between the parts stay as they are. With no
    // state and no ZIP, their separators go too, and "_rb/" follows the city directly.
    EXPECT_EQ(records::ListingLink("https://listing.example/homes/", springfield),
              "https://listing.example/homes/1%20Main%20St,-Springfield,%20IL-62701_rb/");
    EXPECT_EQ(records::ListingLink("https://listing.example/homes/", {"1 Main St", "Springfield", "", ""}),
              "https://listing.example/homes/1%20Main%20St,-Springfield_rb/");
}

TEST(WebLinks, TheMapSearchOfAnAddress)
{
    EXPECT_EQ(records::MapSearchLink("https://maps.example/?q=", springfield),
              "https://maps.example/?q=1%20Main%20St,%20Springfield,%20IL,%2062701");
    // An empty street still leaves the comma before the city, but an empty state takes its own
    // separator with it.
    EXPECT_EQ(records::MapSearchLink("https://maps.example/?q=", {"", "Springfield", "", "62701"}),
              "https://maps.example/?q=,%20Springfield,%2062701");
}

TEST(WebLinks, TypedTextCannotChangeWhatTheAddressSays)
{
    // Left raw, & and # would end the query value early, and / and ? would alter the path, so each
    // must arrive percent-encoded.
    const records::LinkAddress odd{"5 A&B St #2/3?x=1", "Town", "", ""};
    EXPECT_EQ(records::MapSearchLink("https://maps.example/?q=", odd),
              "https://maps.example/?q=5%20A%26B%20St%20%232%2F3%3Fx%3D1,%20Town");
    EXPECT_EQ(records::ListingLink("http://l.example/homes/", odd),
              "http://l.example/homes/5%20A%26B%20St%20%232%2F3%3Fx%3D1,-Town_rb/");
}

TEST(WebLinks, ASettingThatIsNotAWebAddressOpensNothing)
{
    // Only an http or https base appears in the tests that expect a link; these five must give an
    // empty one from both builders.
    for (const char* base : {"", "homes/", "file:///etc/", "javascript:alert(1)//", "/usr/bin/x?q="}) {
        SCOPED_TRACE(base);
        EXPECT_EQ(records::ListingLink(base, springfield), "");
        EXPECT_EQ(records::MapSearchLink(base, springfield), "");
    }
    // An empty link, as the builders return above, comes back as the not-configured code, which
    // the message shows as number 1.
    EXPECT_EQ(records::OpenLink(""), platform::ShellNotConfigured);
    EXPECT_EQ(records::LinkErrorMessage(platform::ShellNotConfigured), " Error Opening Link - Error # 1");
}

} // namespace
