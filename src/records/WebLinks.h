#pragma once
// The loan window's links to outside web pages for an address: a map search and a real-estate
// listing page, both at addresses kept as settings.
#include <string>

namespace records {

struct LinkAddress {
    std::string street, city, state, zip;
};

// Whether a setting's address can be the start of a link: an http or https address.
bool IsWebAddress(const std::string& base);
// The map search for an address: base (ending in its query key "q=") + the address as the
// query's value: street, ", " city, and ", " state and ", " zip when given. Empty when base is
// not a web address.
std::string MapSearchLink(const std::string& base, const LinkAddress& a);
// The listing page of an address: base (ending in "homes/") + the address as one path part:
// street ",-" city, ", " state and "-" zip when given, then "_rb/". Empty when base is not a
// web address.
std::string ListingLink(const std::string& base, const LinkAddress& a);
// Opens a link made above with the desktop; an empty link (its setting is not a web address)
// opens nothing. 0 or the shell's error number.
int OpenLink(const std::string& link);
// The message for an error number of OpenLink.
std::string LinkErrorMessage(int error);

} // namespace records
