#pragma once

#include <locale>
#include <string>

namespace kelo::test {

// A user's locale that groups digits by three with "." and writes "," as the
// decimal point: numbers written through it read back wrong or not at all.
inline std::locale grouping_locale()
{
    struct grouping : std::numpunct<char> {
        char do_thousands_sep() const override { return '.'; }
        char do_decimal_point() const override { return ','; }
        std::string do_grouping() const override { return "\3"; }
    };
    return std::locale(std::locale::classic(), new grouping);
}

}  // namespace kelo::test
