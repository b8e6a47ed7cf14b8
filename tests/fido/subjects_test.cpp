/*
 * Checks how fido::packSubjects joins requested names, each with its password, into subject lines
 * of at most 69 characters. Names are taken in order, and one that no longer fits starts the next
 * subject together with its password. texts() reduces the result to the lines alone, and
 * numbered() supplies names of equal length, so that the expected lengths can be worked out by
 * hand.
 */
#include "fido/subjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numbered_names.h"

namespace {

using fido::RequestedName;

std::vector<std::string> texts(const std::vector<fido::Subject>& subjects) {
    std::vector<std::string> result;
    for (const fido::Subject& s : subjects) result.push_back(s.text);
    return result;
}

// The numbered names of the support kit, each with `password`.
std::vector<RequestedName> numbered(int count, int length, const std::string& password = "") {
    std::vector<RequestedName> names;
    for (std::string& name : varo_test::numberedNames(count, length)) {
        names.push_back(RequestedName{std::move(name), password});
    }
    return names;
}

TEST(PackSubjects, FillsSubjectsBelowSeventyCharacters) {
    // Names are joined by one blank: three of 12 give 36 + 2 = 38. With a password each takes 12 +
    // 2 + 8 = 22, so three give 68 and a fourth would make 91. Five bare names give 64 and a sixth
    // would make 77, hence forty names in eight subjects.
    const struct {
        const char* what;
        std::vector<RequestedName> names;
        std::vector<std::size_t> lengths;
    } cases[] = {
        {"three names, one subject", numbered(3, 12), {38}},
        {"a password on each: three to a subject", numbered(4, 12, "ABCDEFGH"), {68, 22}},
        {"forty names: eight messages", numbered(40, 12), {64, 64, 64, 64, 64, 64, 64, 64}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::size_t> lengths;
        for (const std::string& s : texts(fido::packSubjects(c.names))) lengths.push_back(s.size());
        EXPECT_EQ(lengths, c.lengths) << c.what;
    }
}

TEST(PackSubjects, KeepsTheOrderOfTheNames) {
    const std::vector<RequestedName> forty = numbered(40, 12);
    // A blank after each subject matches the blank between names inside one, so the comparison
    // does not depend on where the subjects were split.
    std::string joined;
    for (const std::string& s : texts(fido::packSubjects(forty))) joined += s + " ";
    std::string expected;
    for (const RequestedName& n : forty) expected += n.name + " ";
    EXPECT_EQ(joined, expected);
}

// Each name carries the password it was picked with, and only that one.
TEST(PackSubjects, EachNameCarriesItsOwnPassword) {
    const std::string a = std::string(26, 'A') + ".ZIP";  // with " !SECR": 36 characters
    const std::string b = std::string(23, 'B') + ".ZIP";  // with " !PW1": 32
    const std::string c = std::string(24, 'C') + ".ZIP";  // with " !PW1": 33
    // The limit is met exactly: 36 + 1 + 32 = 69 stays in one subject, 36 + 1 + 33 = 70 is split.
    // An entry of 73 characters is kept whole in its own subject rather than cut or dropped, and B
    // starts anew after it.
    const struct {
        const char* what;
        std::vector<RequestedName> names;
        std::vector<std::string> subjects;
    } cases[] = {
        {"passwords per name, one without",
         {{"A.ZIP", "PW1"}, {"B.ZIP", ""}, {"C.ZIP", "X"}},
         {"A.ZIP !PW1 B.ZIP C.ZIP !X"}},
        {"the same name twice with two passwords",
         {{"FILES", "ONE"}, {"FILES", "TWO"}},
         {"FILES !ONE FILES !TWO"}},
        {"69 characters still fit", {{a, "SECR"}, {b, "PW1"}}, {a + " !SECR " + b + " !PW1"}},
        {"70 do not", {{a, "SECR"}, {c, "PW1"}}, {a + " !SECR", c + " !PW1"}},
        {"a name that never fits gets its own subject",
         {{"A", std::string(70, 'P')}, {"B", ""}},
         {"A !" + std::string(70, 'P'), "B"}},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(fido::packSubjects(c.names)), c.subjects) << c.what;
    // Confirms that the row for 69 characters really has that length.
    EXPECT_EQ(texts(fido::packSubjects({{a, "SECR"}, {b, "PW1"}})).front().size(), 69u);
}

TEST(PackSubjects, EachSubjectCountsTheNamesItCarries) {
    // The first two names take 15 characters; a blank and 65 more would make 81, so the third
    // stands alone. Passwords are not counted as names.
    const std::vector<fido::Subject> subjects =
        fido::packSubjects({{"A.ZIP", ""}, {"B.ZIP", "PW"}, {std::string(65, 'C'), ""}});
    ASSERT_EQ(subjects.size(), 2u);
    EXPECT_EQ(subjects[0], (fido::Subject{"A.ZIP B.ZIP !PW", 2}));
    EXPECT_EQ(subjects[1], (fido::Subject{std::string(65, 'C'), 1}));
}

}  // namespace
