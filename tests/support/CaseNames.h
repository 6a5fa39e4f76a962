#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace qm::test {

// Names a row of a parameterised table after its `what` text ("RGB, LZW strips" -> "RGB_LZW_strips"),
// so that a failing row reads as what it checks instead of as the bytes of its parameter.
struct NameFromWhat {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        std::string name;
        bool gap = false;
        for (const char* c = info.param.what; *c; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c))) {
                if (gap && !name.empty())
                    name += '_';
                name += *c;
                gap = false;
            } else {
                gap = true;
            }
        }
        return name + "_" + std::to_string(info.index); // the index keeps two similar texts apart
    }
};

} // namespace qm::test
