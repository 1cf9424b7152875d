// The expression parser and evaluator on arbitrary text: a bad expression is an Error, never
// a crash, a hang or a read outside the record.
#include "xbase/Error.h"
#include "xbase/Expr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace xbase;

namespace {

const RecordLayout& layout() {
    static const RecordLayout l({{"NAME", FieldType::Char, 10, 0},
                                 {"AMT", FieldType::Numeric, 10, 2},
                                 {"DUE", FieldType::Date, 8, 0},
                                 {"OK", FieldType::Logical, 1, 0},
                                 {"CNT", FieldType::Integer, 4, 0},
                                 {"TXT", FieldType::Memo, 10, 0},
                                 {"RATE", FieldType::Float, 8, 3},
                                 {"NAME", FieldType::Char, 3, 0}},
                                CodePage::Oem437, "FUZZ.DBF");
    return l;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The text up to the first NUL is the expression; what follows fills a record image.
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t n = strnlen(text, size);
    std::string_view expr(text, n);
    std::vector<unsigned char> blank(layout().recordLength(), ' ');
    std::vector<unsigned char> filled = blank;
    const char* sample = " Smith       1234.50 20240229T\x07\x00\x00\x00         8   7.125abc";
    std::memcpy(filled.data(), sample, std::min<std::size_t>(filled.size(), 60));
    std::vector<unsigned char> fuzzed = blank;
    for (std::size_t i = n + 1, k = 0; i < size && k < fuzzed.size(); ++i, ++k) fuzzed[k] = data[i];

    EvalContext ctx;
    ctx.recNo = 3;
    ctx.memo = [](int, const unsigned char* rec) { return std::string(reinterpret_cast<const char*>(rec + 1), 5); };
    try {
        Expr e = Expr::parse(expr, layout());
        (void)e.width();
        for (const auto* img : {&blank, &filled, &fuzzed}) {
            try {
                Value v = e.evaluate(img->data(), ctx);
                if (e.type() == ValueType::Char) (void)e.keyText(img->data(), ctx);
                if (e.type() == ValueType::Logical && v.logical != e.test(img->data(), ctx)) __builtin_trap();
            } catch (const Error&) {
            }
        }
    } catch (const Error&) {
    }
    return 0;
}
