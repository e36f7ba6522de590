// Tables of cases run as parameterised tests, one test a row, each named after its label.
#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

// A label as a test name may spell it: each run of characters other than letters and
// digits becomes one underscore, and none starts or ends the name.
inline std::string test_name_of(const std::string& label)
{
    std::string name;
    bool gap = false;
    for (const char c : label) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            gap = true;
            continue;
        }
        if (gap && !name.empty())
            name += '_';
        name += c;
        gap = false;
    }
    return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for rows that have a label.
struct named_by_label {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& row) const
    {
        return test_name_of(row.param.label);
    }
};
