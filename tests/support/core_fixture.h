// The headless fixture for the program's modules: the kit reset, and the
// settings back at their defaults.
#pragma once

#include "headless_fixture.h"

namespace varo_test {

class CoreTest : public HeadlessTest {
protected:
    void SetUp() override;
};

}  // namespace varo_test
