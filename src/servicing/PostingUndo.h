#pragma once
// What the posting of a payment wrote that neither the payment row nor the row before it can
// tell again: the loan and share fields it overwrote (their values before) and the trust deposit
// and unapplied rows it added. Kept in POSTUNDO.DBF of the data folder, one row per change,
// written in the posting's own transaction, so that the undo of the payment can take all of it
// back and then drops the rows. The table is made on the first posting that needs it.
#include <cstdint>
#include <string>
#include <string_view>

class TData;

namespace xbase {
class Table;
}

namespace servicing {

inline constexpr std::string_view PostingUndoFileName = "POSTUNDO.DBF";

// The payment the rows belong to: the payment row's record number and its numbers.
struct PostingKey {
    std::uint32_t servFileRec = 0;
    std::string account;
    int pmtNum = 0;
    int pmtNum2 = 0;
};
PostingKey PostingKeyOf(const xbase::Table& servFile);

// The value a field of the row held before the posting changed it. Only the first change of a
// field is kept: a second press of Post leaves the value from before the first.
void RecordFieldBefore(TData& data, const PostingKey& key, const xbase::Table& table, std::string_view field);
// A row the posting added to table (its current row).
void RecordAddedRow(TData& data, const PostingKey& key, const xbase::Table& table);

// Why the posting of the payment can no longer be taken back: its impound deposit was cleared in
// a reconciliation, its unapplied entry was used (marked paid, or its amount changed). Empty when
// nothing stands in the way. Each is named.
std::string PostingUndoRefusal(TData& data, const PostingKey& key);

// Takes back what the rows name: the added rows deleted, the fields put back. Runs inside the
// undo's transaction; raises the refusal when there is one. The rows are dropped.
void TakeBackPosting(TData& data, const PostingKey& key);

// After the posting's transaction: committed, the record table it made (if it did) stays; taken
// back, a record table made in it is removed again when nobody else has it open and it holds no
// row, so that a failed posting leaves the data folder as it found it.
void PostingRecordsKept();
void DropPostingRecordsMade();

} // namespace servicing
