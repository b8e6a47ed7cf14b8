// A fresh headless screen with scripted keys for every test, and a
// temporary directory that is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ui/headless_backend.h"
#include "ui/screen.h"

namespace varo_test {

// Resets the kit; delays off.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // `length` characters of a screen row from `col`, as CP437 bytes.
    static std::string textAt(int row, int col, int length);
    static uint8_t attrAt(int row, int col) { return ui::cellAt(row, col).attr; }

    ui::HeadlessBackend keys;
};

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;

private:
    std::string path_;
};

}  // namespace varo_test
