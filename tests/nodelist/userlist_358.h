// FIDOUSER.LST as a nodelist compiler makes it from the nodelist of day 358
// (nodelist_lists.h), laid out by hand: every node that names a sysop, the
// last word of the name first, sorted by the name in lower case. The node
// 1:2/0 names none.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace nodelist_test {

// The name and the address as the 60-character layout writes it (".0" for
// the point); the other layout leaves the ".0" out.
inline const std::vector<std::pair<std::string, std::string>> kSysops358 = {
    {"baker, betty", "2:250/0.0"},      {"Berg, Jan van der", "2:240/0.0"},
    {"Braun, Eva", "2:240/19.0"},       {"Dijkstra, Ward", "2:2/0.0"},
    {"Jones, Tom", "1:1/0.0"},          {"Lee, Ann", "1:2/3.0"},
    {"Meyer, Klaus", "2:24/0.0"},       {"Miller", "2:240/17.0"},
    {"Schulz, Hans", "2:240/18.0"},     {"Smith", "2:250/7.0"},
    {"Smith, Anna", "2:240/1.0"},       {"Smith, John Paul", "2:240/5.0"},
    {"Weber, Otto", "2:240/20.0"},
};

// The list made with a line layout, given the name and the address.
inline std::string userlistOf358(
    const std::function<std::string(const std::string&, const std::string&)>& line,
    bool withPoint) {
    std::string list;
    for (const auto& [name, address] : kSysops358) {
        list += line(name, withPoint ? address : address.substr(0, address.size() - 2));
    }
    return list;
}

}  // namespace nodelist_test
