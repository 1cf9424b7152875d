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
// The number of the write (counted as above) that was the last commit point of a transaction or
// a held post: the write that makes it stand. 0: none since counting started.
long commitPointWrite();
// The engine's flushes (each fdatasync or fsync of a table, memo, index, journal or transaction
// file, or of a folder): counting from 0, the program kills itself at flush number `at`
// (1-based) before it is made (0: never), and calls `after` with the descriptor after each flush
// that is made. A test keeps with it what a power loss would leave on the disk.
void killAtFlush(long at, void (*after)(int fd));
long flushesSoFar();
// On: the engine takes every table file to be one it may not write (as for a user without the
// right to), so that a read-only open after a stopped writer takes the path of reading a copy.
void treatTablesAsUnwritable(bool on);

} // namespace xbase::writefault
