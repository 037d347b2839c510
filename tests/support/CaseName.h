// Names of parameterised test cases made from their data. GoogleTest takes only letters, digits
// and '_' and wants the names of one instantiation distinct.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace testsupport {

// Letters and digits of text kept; every run of other characters becomes one '_' (none at the
// ends); "empty" when nothing is left.
inline std::string NameText(std::string_view text) {
    std::string name;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? "empty" : name;
}

// "<index>_<NameText(text)>": distinct whatever the texts are.
template <class Param>
std::string IndexedName(const ::testing::TestParamInfo<Param>& info, std::string_view text) {
    return std::to_string(info.index) + "_" + NameText(text);
}

} // namespace testsupport
