#pragma once
#include <string>
#include <vector>

// Starting outside programs and opening files and addresses with the desktop. Every call
// returns 0 when the program started (or the desktop took the file or address), otherwise one
// of the error numbers below, which callers show to the user as they are.
namespace platform {

enum ShellError : int {
    ShellOk = 0,
    ShellNotConfigured = 1,   // no program or address was given (its setting is empty)
    ShellFileNotFound = 2,    // the program or file does not exist
    ShellNotExecutable = 5,   // the file exists but may not be run
    ShellStartFailed = 8,     // the operating system could not start it
    ShellNoAssociation = 31,  // nothing on the desktop opens this file or address
};

// Starts program (a path, or a name found on the search path) with arguments, detached.
int startProgram(const std::string& program, const std::vector<std::string>& arguments = {});

// Opens a file or a web address (text holding "://" or beginning with "mailto:") with the
// program the desktop associates with it.
int openWithDesktop(const std::string& fileOrAddress);

} // namespace platform
