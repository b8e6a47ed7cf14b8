// Request names of a given length, numbered so that each is different.
#pragma once

#include <string>
#include <vector>

namespace varo_test {

inline std::vector<std::string> numberedNames(int count, int length) {
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        std::string name = "N" + std::to_string(i);
        result.push_back(name + std::string(length - name.size(), 'X'));
    }
    return result;
}

}  // namespace varo_test
