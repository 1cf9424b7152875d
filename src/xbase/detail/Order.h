#pragma once
#include "xbase/Expr.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace xbase::detail {

class TableFile;

// A walk over a table's records in one order: record order is one, an index tag another.
// The cursor (Table) asks it for record numbers and skips, itself, rows that are deleted or
// outside its filter; the order honours its own range (an index tag's key range, a FOR
// clause). Every call returns a record number, 0 when there is none; a call that returns 0
// leaves the order's position where it was.
class Order {
public:
    enum class SeekMode { Exact, Nearest };
    using Visible = std::function<bool(std::uint32_t recNo)>;

    virtual ~Order() = default;
    // The active tag's name; empty for record order.
    virtual std::string tagName() const = 0;

    virtual std::uint32_t first() = 0;
    virtual std::uint32_t last() = 0;
    // The entry after / before the position; the position moves there.
    virtual std::uint32_t next() = 0;
    virtual std::uint32_t prior() = 0;
    // Puts the position on record recNo, whose current image is `image` (after a go-to, a
    // bookmark, a post that changed the record's key, or a walk that ran past the last
    // visible row). An order that does not hold the record (outside the range) goes to the
    // entry where the record's key would stand.
    virtual void position(std::uint32_t recNo, const unsigned char* image) = 0;
    // Whether a record belongs to the walk (inside the range, passing a FOR clause).
    virtual bool contains(std::uint32_t recNo, const unsigned char* image) = 0;

    // Key search on the tag. Exact: the first visible entry whose key starts with `key`
    // (a shorter key matches as a prefix); Nearest: the first visible entry at or after it.
    // Returns 0 and leaves the position when there is none. `visible` tells rows the cursor
    // hides (deleted, filtered) so that a search can pass over them.
    virtual std::uint32_t seek(const Value& key, SeekMode mode, const Visible& visible) = 0;
    // Key range, both ends inclusive, partial keys allowed; clearRange drops it.
    virtual void setRange(std::string_view low, std::string_view high) = 0;
    virtual void clearRange() = 0;
};

// Physical record order: 1, 2, ... recordCount.
class RecordOrder final : public Order {
public:
    explicit RecordOrder(TableFile& file) : file_(file) {}
    std::string tagName() const override { return {}; }
    std::uint32_t first() override;
    std::uint32_t last() override;
    std::uint32_t next() override;
    std::uint32_t prior() override;
    void position(std::uint32_t recNo, const unsigned char*) override { pos_ = recNo; }
    bool contains(std::uint32_t, const unsigned char*) override { return true; }
    std::uint32_t seek(const Value&, SeekMode, const Visible&) override;
    void setRange(std::string_view, std::string_view) override;
    void clearRange() override {}

private:
    TableFile& file_;
    std::uint32_t pos_ = 0;
};

} // namespace xbase::detail
