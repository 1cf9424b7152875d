#pragma once
// What the payee walks share: the texts of their fields and keys, and a filter a window left on
// one of their tables set aside for the walk (every row counts) and put back after it, also on
// failure.
#include "xbase/Table.h"
#include "base/Trim.h"

#include <exception>
#include <string>

namespace tax {

// A field's text without its blanks.
inline std::string FieldText(const xbase::Table& t, const char* field) { return base::trim(t.asString(field)); }

// A key as an index holds it: cut or blank-filled to the key field's width.
inline std::string PaddedKey(const std::string& key, std::size_t width)
{
    std::string k = key.substr(0, width);
    k.resize(width, ' ');
    return k;
}

class FilterSetAside {
public:
    explicit FilterSetAside(xbase::Table& t) : t_(t), filter_(t.isOpen() ? t.filter() : std::string())
    {
        if (!filter_.empty())
            t_.setFilter("");
    }
    ~FilterSetAside()
    {
        try {
            if (!filter_.empty() && t_.isOpen())
                t_.setFilter(filter_);
        } catch (const std::exception&) {
            // Clean-up never raises; the table stays unfiltered.
        }
    }
    FilterSetAside(const FilterSetAside&) = delete;
    FilterSetAside& operator=(const FilterSetAside&) = delete;

private:
    xbase::Table& t_;
    std::string filter_;
};

} // namespace tax
