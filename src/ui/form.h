// Input fields and forms. A field edits the caller's buffer from its current
// value; a form is a set of fields processed together.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/palette.h"

namespace ui {

struct Field {
    int row = 0;  // inside the active window
    int col = 0;
    std::string* value = nullptr;
    int width = 0;  // the length of the field's mask of '?'
    bool upperCase = false;
    // Called with the text when the field is left; false keeps the operator
    // in the field (the function shows its own message).
    std::function<bool(std::string&)> validate;
};

struct FormColours {
    uint8_t field = kAttrValue;
    uint8_t active = kAttrFieldActive;
};

enum class FormEnd { Accepted, Escaped };

// Left, Right, Home, End, Backspace, Del and Ins edit; Tab, Shift-Tab, Up,
// Down and Enter move between fields (wrapping round); Enter on the last
// field and Ctrl-Enter (Ctrl-J, F10) accept; Esc restores every field and
// leaves; a click moves to a field. Editing starts in insert mode (Ins
// switches to overwrite) with the cursor after the text; a value longer
// than its field is kept whole, its first `width` characters shown.
FormEnd runForm(std::vector<Field> fields, FormColours colours = {});
FormEnd editField(Field field, FormColours colours = {});

// Draws the fields with their values, without editing.
void drawFields(const std::vector<Field>& fields, FormColours colours = {});

}  // namespace ui
