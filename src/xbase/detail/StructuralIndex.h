#pragma once
#include "xbase/detail/Index.h"

#include <memory>
#include <string>

namespace xbase::detail {

class TableFile;

// NAME.CDX beside the table's file (found without regard to case; its extension follows the
// case of the table's).
std::string structuralIndexPath(const std::string& tablePath);

// The structural index of an open table: null when the header does not flag one. A flagged
// table whose index file is missing gets an index without tags, which clears the flag at the
// table's first write and answers every request for a tag with an error naming the file. A
// damaged index file raises Error naming it.
std::unique_ptr<TableIndex> openStructuralIndex(TableFile& file);

// An index for a table that has none yet: it creates NAME.CDX (and flags the header) when
// the first tag is added.
std::unique_ptr<TableIndex> newStructuralIndex(TableFile& file);

} // namespace xbase::detail
