/*
 * Checks how a node's keyword and flag field decide whether a file can be requested from it, and
 * what the user is asked when it probably cannot. The first test passes keyword and flags straight
 * in. The second goes the whole way: a target address is looked up in an index built from
 * kList358, and the verdict comes back together with its question. Takes goes with an empty
 * question, so nothing has to be confirmed.
 */
#include "nodelist/request_flags.h"

#include <gtest/gtest.h>

#include "nodelist_lists.h"

namespace nodelist_test {
namespace {

using nodelist::Keyword;
using nodelist::RequestVerdict;

// Flags count as whole words between commas, in either case: "xa" is a request flag, "XAB" and
// "XY" are not. Down stays Down even with XA and IBN. Hold and Pvt become Takes once IBN, INA or
// ITN stands beside the request flag, with or without a value after the colon, but IP does not do
// it. Hold with IFC alone gives NoRequestFlag, not Hold.
TEST(RequestFlagsTest, AVerdictByKeywordAndFlags) {
    const struct {
        Keyword keyword;
        const char* flags;
        RequestVerdict verdict;
    } cases[] = {
        {Keyword::Node, "CM,XA,V34", RequestVerdict::Takes},
        {Keyword::Hub, "XB", RequestVerdict::Takes},
        {Keyword::Node, "XC", RequestVerdict::Takes},
        {Keyword::Node, "XP", RequestVerdict::Takes},
        {Keyword::Node, "XR", RequestVerdict::Takes},
        {Keyword::Node, "XW", RequestVerdict::Takes},
        {Keyword::Host, "CM,XX", RequestVerdict::Takes},
        {Keyword::Node, "xa", RequestVerdict::Takes},
        {Keyword::Node, "CM,V34,MO", RequestVerdict::NoRequestFlag},
        {Keyword::Node, "XAB,U,XY", RequestVerdict::NoRequestFlag},
        {Keyword::Node, "", RequestVerdict::NoRequestFlag},
        {Keyword::Down, "CM,XA,IBN", RequestVerdict::Down},
        {Keyword::Hold, "XA", RequestVerdict::Hold},
        {Keyword::Hold, "XA,IBN:24554", RequestVerdict::Takes},
        {Keyword::Hold, "IFC", RequestVerdict::NoRequestFlag},
        {Keyword::Pvt, "XX", RequestVerdict::Private},
        {Keyword::Pvt, "XX,INA:pvt.example.org", RequestVerdict::Takes},
        {Keyword::Pvt, "XX,ITN", RequestVerdict::Takes},
        {Keyword::Pvt, "XX,IP", RequestVerdict::Private},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nodelist::requestVerdict(c.keyword, c.flags), c.verdict) << c.flags;
    }
}

// A point is judged by its node: 2:240/17 point 4 gets the verdict of 2:240/17, and the question
// leaves the point out.
TEST(RequestFlagsTest, ATargetIsCheckedInTheNodelistWithItsQuestion) {
    const nodelist::NodelistIndex index(kList358);
    const struct {
        fido::NodeAddress target;
        RequestVerdict verdict;
        const char* question;
    } cases[] = {
        {{2, 240, 5, 0}, RequestVerdict::Takes, ""},
        {{2, 240, 5, 3}, RequestVerdict::Takes, ""},
        {{2, 240, 17, 0}, RequestVerdict::NoRequestFlag,
         "2:240/17 lists no file-request flag - request anyway? [y,N]"},
        {{2, 240, 17, 4}, RequestVerdict::NoRequestFlag,
         "2:240/17 lists no file-request flag - request anyway? [y,N]"},
        {{2, 240, 18, 0}, RequestVerdict::NoRequestFlag,
         "2:240/18 lists no file-request flag - request anyway? [y,N]"},
        {{2, 240, 19, 0}, RequestVerdict::Hold,
         "2:240/19 is on hold in the nodelist - request anyway? [y,N]"},
        {{2, 240, 20, 0}, RequestVerdict::Down,
         "2:240/20 is down in the nodelist - request anyway? [y,N]"},
        {{2, 240, 99, 0}, RequestVerdict::Missing,
         "2:240/99 is not in the nodelist - request anyway? [y,N]"},
    };
    for (const auto& c : cases) {
        const nodelist::RequestCheck check = nodelist::checkRequestTarget(index, c.target);
        EXPECT_EQ(check.verdict, c.verdict) << fido::formatAddress(c.target);
        EXPECT_EQ(check.question, c.question);
    }
    // No target in the table is Private, so this wording is asked for directly; the address serves
    // as text only.
    EXPECT_EQ(nodelist::requestQuestion(RequestVerdict::Private, {2, 240, 18, 0}),
              "2:240/18 is private in the nodelist - request anyway? [y,N]");
}

}  // namespace
}  // namespace nodelist_test
