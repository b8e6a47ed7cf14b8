// The headless fixture for the program's modules: the whole program's state
// as at start, on a fresh headless screen.
#pragma once

#include "headless_fixture.h"

namespace varo_test {

class CoreTest : public HeadlessTest {
protected:
    void SetUp() override;
};

}  // namespace varo_test
