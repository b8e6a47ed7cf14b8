#include "fido/subjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numbered_names.h"

namespace {

std::vector<std::string> texts(const std::vector<fido::Subject>& subjects) {
    std::vector<std::string> result;
    for (const fido::Subject& s : subjects) result.push_back(s.text);
    return result;
}

TEST(PackSubjects, FillsSubjectsBelowSeventyCharacters) {
    const struct {
        const char* what;
        std::vector<std::string> names;
        std::string password;
        std::string pending;
        std::vector<std::size_t> lengths;
    } cases[] = {
        {"three names, one subject", varo_test::numberedNames(3, 12), "", "", {38}},
        {"a password: three to a subject",
         varo_test::numberedNames(4, 12),
         " !ABCDEFGH",
         "",
         {68, 22}},
        {"forty names: eight messages",
         varo_test::numberedNames(40, 12),
         "",
         "",
         {64, 64, 64, 64, 64, 64, 64, 64}},
        {"typed text alone, no password", {}, " !ABCDEFGH", "  FILES NODELIST ", {14}},
        {"nothing", {}, "", "", {}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> subjects =
            texts(fido::packSubjects(c.pending, c.names, c.password));
        std::vector<std::size_t> lengths;
        for (const std::string& s : subjects) lengths.push_back(s.size());
        EXPECT_EQ(lengths, c.lengths) << c.what;
    }
}

TEST(PackSubjects, KeepsOrderAndAppendsThePasswordToEveryName) {
    EXPECT_EQ(texts(fido::packSubjects("", {"A.ZIP", "B.ZIP", "C.ZIP"}, " !PW")),
              std::vector<std::string>{"A.ZIP !PW B.ZIP !PW C.ZIP !PW"});
    const std::vector<std::string> forty = varo_test::numberedNames(40, 12);
    std::string joined;
    for (const std::string& s : texts(fido::packSubjects("", forty, ""))) joined += s + " ";
    std::string expected;
    for (const std::string& n : forty) expected += n + " ";
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(texts(fido::packSubjects("FILES", {"MORE"}, "")),
              std::vector<std::string>{"FILES MORE"});
}

TEST(PackSubjects, ANameThatNeverFitsStillGetsItsOwnSubject) {
    const std::string password = " !" + std::string(60, 'P');
    EXPECT_EQ(texts(fido::packSubjects("", {"A", "B"}, password)),
              (std::vector<std::string>{"A" + password, "B" + password}));
}

TEST(PackSubjects, EachSubjectCountsTheNamesItCarries) {
    const std::vector<fido::Subject> subjects =
        fido::packSubjects("TYPED", {"A.ZIP", "B.ZIP", std::string(65, 'C')}, "");
    ASSERT_EQ(subjects.size(), 2u);
    EXPECT_EQ(subjects[0], (fido::Subject{"TYPED A.ZIP B.ZIP", 2}));
    EXPECT_EQ(subjects[1].nameCount, 1u);
}

}  // namespace
