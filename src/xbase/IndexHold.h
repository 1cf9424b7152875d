#pragma once
// Holding a table's index file across a walk.
namespace xbase {

class Table;

// While it lasts, a walk or search of the cursor through a tag takes the index file's read lock,
// and looks for other programs' changes, once instead of at every step (a walk over the rows of
// a range). Other programs wait to write the index meanwhile, so it is for a walk that reads; the
// first write of this cursor ends it (the write then goes to the file as always), and no other
// cursor of this program may write the table meanwhile (this one would not see it). Does nothing
// on a table without an index file.
class IndexReadHold {
public:
    explicit IndexReadHold(Table& table);
    ~IndexReadHold();
    IndexReadHold(const IndexReadHold&) = delete;
    IndexReadHold& operator=(const IndexReadHold&) = delete;

private:
    Table* table_ = nullptr;  // null: nothing held
};

} // namespace xbase
