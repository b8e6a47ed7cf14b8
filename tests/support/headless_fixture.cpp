/*
 * Resets the kit before each test and its menus, windows and screen afterwards, so no test sees
 * another's. Temporary directories live exactly as long as their TempDir object.
 */
#include "headless_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/directory.h"
#include "platform/speaker.h"
#include "ui/keys.h"
#include "ui/kit_state.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace varo_test {

void HeadlessTest::SetUp() {
    ui::resetKit(keys);
    platform::setDelaysEnabled(false);
    platform::resetBeepCount();
}

void HeadlessTest::TearDown() {
    ui::resetMenus();
    ui::resetWindows();
    ui::resetScreen();
}

std::string HeadlessTest::textAt(int row, int col, int length) {
    // A row holds one byte per column, so the column serves as index.
    return ui::rowText(row).substr(col, length);
}

TempDir::TempDir() {
    std::string pattern = ::testing::TempDir() + "varo-test-XXXXXX";
    // mkdtemp fills in the X's in place; if it fails, path_ stays empty and the destructor removes
    // nothing.
    if (char* made = mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
    if (!path_.empty()) platform::removeTree(path_);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out << bytes;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace varo_test
