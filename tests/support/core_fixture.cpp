/*
 * Gives each test a reset kit and cleared platform faults.
 */
#include "core_fixture.h"

#include "platform/faults.h"
#include "ui/kit_state.h"

namespace varo_test {

void CoreTest::SetUp() {
    HeadlessTest::SetUp();
    ui::resetKit(keys);
    platform::resetFaults();
}

}  // namespace varo_test
