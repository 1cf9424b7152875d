#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace xbase {

// Every failure of the table engine: the file it concerns and the reason, e.g.
// "LOAN.DBF: field X not found", "SHARE.DBF: value 12345.678 does not fit N(7,2)".
class Error : public std::runtime_error {
public:
    Error(std::string file, std::string reason)
        : std::runtime_error(file.empty() ? reason : file + ": " + reason), file_(std::move(file)),
          reason_(std::move(reason)) {}
    const std::string& file() const { return file_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_;
    std::string reason_;
};

// A record that another user or window holds for its change (the record wait ran out).
class RecordInUse : public Error {
public:
    RecordInUse(std::string file, std::uint32_t recNo, std::string reason)
        : Error(std::move(file), std::move(reason)), recNo_(recNo) {}
    std::uint32_t recNo() const { return recNo_; }

private:
    std::uint32_t recNo_;
};

} // namespace xbase
