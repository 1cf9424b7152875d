#pragma once
// What the posting of a payment wrote that neither the payment row nor the row before it can
// tell again: the loan and share fields it overwrote (their values before) and the trust deposit
// and unapplied rows it added. Kept in POSTUNDO.DBF of the data folder (index tag ACCOUNT), one
// row per change, written in the posting's own transaction, so that the undo of the payment can
// take all of it back and then drops the rows. A payment's rows are dropped too once a newer
// payment of the account is posted after its checks were paid, or when its row is gone. A data
// folder laid out before the table was one of its tables gets it on the first posting.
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
// The loan fields the fee step moves forward that the row before cannot tell again (NOTEUPI_T
// of a note-sale loan, NOTESEL_R of an existing note), before it writes them. A row being added
// has no record number yet: its records carry none and still belong to the payment.
void RecordFeeStepBefore(const xbase::Table& servFile, const xbase::Table& loan);
// A row the posting added to table (its current row).
void RecordAddedRow(TData& data, const PostingKey& key, const xbase::Table& table);

// Why the posting of the payment can no longer be taken back: its impound deposit was cleared in
// a reconciliation, its unapplied entry was used (marked paid, or its amount changed). Empty when
// nothing stands in the way. Each is named.
std::string PostingUndoRefusal(TData& data, const PostingKey& key);

// Takes back what the rows name: the added rows deleted, the fields put back. Runs inside the
// undo's transaction; raises the refusal when there is one. The rows are dropped.
void TakeBackPosting(TData& data, const PostingKey& key);

// Inside the posting's transaction: drops the records of the account's other payments that can
// no longer be taken back, those whose row is gone and those before this payment whose checks
// were paid, so that the table holds about one payment's records per account.
void DropSupersededRecords(TData& data, const PostingKey& key);
// Drops the payment's records (its row is deleted without its posting being taken back).
void DropPostingRecords(TData& data, const PostingKey& key);

// After the posting's transaction: committed, the record table it made (if it did) stays; taken
// back, a record table made in it is removed again when nobody else has it open and it holds no
// row, so that a failed posting leaves the data folder as it found it.
void PostingRecordsKept();
void DropPostingRecordsMade();

// Over one distribution inside its transaction: the payment's records are read once (by the
// first look for them) and what it adds is kept with them, instead of walking the record table
// again for each field it changes. Another payment's records are read as before.
class PostingRecordsKnown {
public:
    PostingRecordsKnown();
    ~PostingRecordsKnown();
    PostingRecordsKnown(const PostingRecordsKnown&) = delete;
    PostingRecordsKnown& operator=(const PostingRecordsKnown&) = delete;
};

// Over a batch of postings on this thread (the payment import): the record table is opened at
// the first record a posting of the batch writes or reads and stays open until the batch ends,
// instead of an open and a close for each record (each open searches the folder for the
// table's memo and index files and reads the index's directory anew).
class PostingRecordsHeld {
public:
    explicit PostingRecordsHeld(const TData& data);
    ~PostingRecordsHeld();
    PostingRecordsHeld(const PostingRecordsHeld&) = delete;
    PostingRecordsHeld& operator=(const PostingRecordsHeld&) = delete;
};

} // namespace servicing
