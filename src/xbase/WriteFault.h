#pragma once

// A test hook for the kill tests: the engine counts its writes to table, memo and index files,
// their journals and transaction files (each pwrite, each cut of a file, each removal of a
// transaction file), and can stop the program at one of them the way a power cut or a kill -9
// would. Never armed by the program itself.
namespace xbase::writefault {

// Starts counting from 0 (nothing is stopped).
void countWrites();
// Counting from 0, the program kills itself with SIGKILL at write number `at` (1-based): before
// the write, or, torn, after only the first half of its bytes reached the file.
void killAtWrite(long at, bool torn);
// The writes counted since countWrites or killAtWrite.
long writesSoFar();
// On: the engine takes every table file to be one it may not write (as for a user without the
// right to), so that a read-only open after a stopped writer takes the path of reading a copy.
void treatTablesAsUnwritable(bool on);

} // namespace xbase::writefault
