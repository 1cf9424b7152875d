#pragma once
#include "xbase/detail/ReplacementFile.h"
#include "xbase/detail/Order.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xbase::detail {

class TableFile;

// The structural compound index of one open table (NAME.CDX), as a cursor sees it: its tags,
// an Order per tag, tag maintenance, and the write hooks through which every change of a record
// image reaches the index.
//
// The cursor calls the hooks around each write it makes (Table::Impl::write*):
//   append:          beforeAppend(new image) -> record written -> afterAppend(recNo, new image)
//   post of an edit, delete (flag '*'), recall (flag ' '):
//                    beforeUpdate(recNo, old, new) -> record written -> afterUpdate(recNo, old, new)
//   pack:            buildPacked() -> table and index put in place -> packCommitted(fd)
//   zap:             every record dropped -> afterZap()
// A before-hook may raise Error to stop the write (a key that a unique tag already holds);
// nothing has been written then.
class TableIndex {
public:
    virtual ~TableIndex() = default;

    virtual std::vector<std::string> tagNames() const = 0;
    // Each tag's key expression and FOR clause, so that the SQL layer can let a tag whose key
    // is a plain field serve a condition on that field.
    struct TagInfo {
        std::string name, expression, forExpression;
        bool descending = false;
    };
    virtual std::vector<TagInfo> tagInfo() const { return {}; }
    // An Order over the named tag (without regard to case); raises Error naming the file
    // when there is no such tag.
    virtual std::unique_ptr<Order> openTag(std::string_view name) = 0;
    // Every entry of the named tag in stored (ascending key) order, read under one hold of the
    // index: its key bytes (keyLength of them, valid during the call) and a record number of the
    // table. For a caller that wants the keys of many rows at once (the lookups of a join)
    // without reading the rows. Deleted rows keep their entries. Raises Error naming the file
    // when there is no such tag.
    using EntryVisitor = std::function<void(const unsigned char* key, int keyLength, std::uint32_t recNo)>;
    virtual void tagEntries(std::string_view name, const EntryVisitor& each) = 0;
    virtual void addTag(std::string_view name, std::string_view keyExpression, bool descending,
                        std::string_view forExpression) = 0;
    virtual void deleteTag(std::string_view name) = 0;
    virtual void reindex() = 0;
    // Checks the index against the table (Table::verifyIndex); returns the entries checked.
    virtual std::uint64_t verify() { return 0; }
    // A pack with an index: the index of the packed rows is written beside the index file
    // (null when the table has none), then, once the journal has put both in place, it is taken
    // over through its descriptor; or the pack failed and the index reads its file anew.
    virtual std::unique_ptr<ReplacementFile> buildPacked() { return nullptr; }
    virtual void packCommitted(int fd) { (void)fd; }
    virtual void packAbandoned() {}

    virtual void beforeAppend(const unsigned char* image) { (void)image; }
    virtual void afterAppend(std::uint32_t recNo, const unsigned char* image) { (void)recNo; (void)image; }
    // oldOnDisk: oldImage is the row as the file holds it (read under the row's lock, and
    // nothing written to the file by this program since).
    virtual void beforeUpdate(std::uint32_t recNo, const unsigned char* oldImage, const unsigned char* newImage,
                              bool oldOnDisk) {
        (void)recNo; (void)oldImage; (void)newImage; (void)oldOnDisk;
    }
    virtual void afterUpdate(std::uint32_t recNo, const unsigned char* oldImage, const unsigned char* newImage) {
        (void)recNo; (void)oldImage; (void)newImage;
    }
    virtual void afterZap() {}
    // Between the two, the index changes of this cursor's writes stay in memory under the index
    // file's write lock and reach the file once, at endWrites (Table::IndexWriteBatch). A
    // failure meanwhile takes them all back when endWrites runs during the unwinding.
    virtual void beginWrites() {}
    virtual void endWrites() {}
    // Between the two, the index file's read lock is held and other writers' changes are looked
    // for once (IndexReadHold); the first write of this cursor ends the hold.
    virtual void beginReads() {}
    virtual void endReads() {}
};

} // namespace xbase::detail
