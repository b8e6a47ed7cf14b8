// The failures a comparison tells, kept in order, so a test reads the two
// lines of each instead of the box the screens would show.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compare/filelist_sort.h"

namespace varo_test {

struct FailureLog {
    using Failure = std::pair<std::string, std::string>;
    std::vector<Failure> told;

    compare::FailureSink sink() {
        return [this](std::string_view line1, std::string_view line2) {
            told.emplace_back(line1, line2);
        };
    }
};

}  // namespace varo_test
