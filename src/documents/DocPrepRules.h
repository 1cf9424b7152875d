#pragma once
// The rules of the document preparation window that are plain functions.
#include "core/MergeTable.h"

#include <chrono>
#include <functional>
#include <string>

namespace documents {

// The caption FormShow gives the window for a word processor code.
std::string DocPrepCaption(char wordProcessor, const std::string& account, const std::string& lastName);
// The WPDOCS.DBF filter of a typed group: none for "" and "ALL", else GROUP equal to the text as
// one literal.
std::string GroupFilter(const std::string& group);
} // namespace documents

