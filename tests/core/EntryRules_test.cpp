// The entry rules of the fields that later work reads whole: what each takes, how it stores
// it, and that each refusal names its field.
#include "core/EntryRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using Rule = std::function<std::optional<std::string>(std::string&)>;

struct Case {
    const char* what;
    Rule rule;
    std::string typed;
    std::optional<std::string> stored;  // nullopt: refused
};

TEST(EntryRules, WhatEachFieldTakesAndRefuses)
{
    auto taxId = [](std::string& t) { return core::TaxIdEntry(t, "Tax ID"); };
    auto us = [](std::string& t) { return core::RoutingEntry(t, "Bank ABA#", false); };
    auto canadian = [](std::string& t) { return core::RoutingEntry(t, "Bank ABA#", true); };
    auto micr = [](std::string& t) { return core::MicrEntry(t, "Bank Code"); };
    auto account = [](std::string& t) { return core::BankAccountEntry(t, "Investor Account#"); };
    const Case cases[] = {
        {"a tax id loses its dash", taxId, "94-1234567", "941234567"},
        {"and its blanks", taxId, "94 1234567", "941234567"},
        {"a letter is no tax id", taxId, "94-12345O7", std::nullopt},
        {"a sound routing number", us, "021000021", "021000021"},
        {"its check digit wrong", us, "021000022", std::nullopt},
        {"eight digits, the check digit left off", us, "02100002", "02100002"},
        {"a dash is not in a US routing number", us, "0210-00021", std::nullopt},
        {"nor seven digits", us, "0210000", std::nullopt},
        {"nor nine zeros", us, "000000000", std::nullopt},
        {"an empty box stays empty", us, "", ""},
        {"a Canadian transit number keeps its dashes", canadian, "00012-345", "00012-345"},
        {"but takes no letters", canadian, "0001A-345", std::nullopt},
        {"the MICR line prints digits, blanks and the dash", micr, "12-3", "12-3"},
        {"not a letter", micr, "1A", std::nullopt},
        {"an account number of letters, digits and dashes", account, "AB-1234 5", "AB-1234 5"},
        {"not a slash", account, "12/34", std::nullopt},
    };
    const char* captions[] = {"Tax ID", "Bank ABA#", "Bank ABA#", "Bank Code", "Investor Account#"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.typed;
        const std::optional<std::string> refusal = c.rule(text);
        if (c.stored) {
            EXPECT_EQ(refusal, std::nullopt);
            EXPECT_EQ(text, *c.stored);
        } else {
            ASSERT_TRUE(refusal.has_value());
            EXPECT_EQ(text, c.typed) << "a refused text is kept to be mended";
            bool named = false;
            for (const char* caption : captions)
                named = named || refusal->rfind(std::string(caption) + ":", 0) == 0;
            EXPECT_TRUE(named) << *refusal;
        }
    }
}

} // namespace
