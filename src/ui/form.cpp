#include "ui/form.h"

#include <algorithm>

#include "platform/speaker.h"
#include "platform/text.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace ui {

namespace {

int length(const std::string& text) { return static_cast<int>(text.size()); }

// The last cursor position: after the text, but never past the field's end.
// In a full field that is the position after its last cell, shown on that
// cell: Backspace there deletes the last character as anywhere else, Del and
// overwriting act on the character the cursor is shown on.
int lastPos(const Field& f) { return std::clamp(length(*f.value), 0, std::max(0, f.width)); }

// The column of the cursor on the screen for a text position.
int shownPos(const Field& f, int pos) { return std::min(pos, std::max(0, f.width - 1)); }

void drawField(const Field& f, uint8_t attr) {
    std::string shown = f.value->substr(0, f.width);
    shown.resize(f.width, ' ');
    printAt(f.row, f.col, attr, shown);
}

// A screen position in the active window's inside coordinates.
MousePosition insidePosition(MousePosition screen) {
    WindowRect inside = insideRect(activeWindow());
    return MousePosition{screen.row - inside.top, screen.col - inside.left};
}

// The field at an inside position, or -1.
int fieldAt(const std::vector<Field>& fields, MousePosition at) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        if (at.row == f.row && at.col >= f.col && at.col < f.col + f.width) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

class FormRun {
public:
    FormRun(std::vector<Field>& fields, FormColours colours) : fields_(fields), colours_(colours) {}

    FormEnd run() {
        std::vector<std::string> opened;
        for (const Field& f : fields_) opened.push_back(*f.value);
        drawFields(fields_, colours_);
        pos_ = lastPos(fields_[0]);
        FormEnd end = loop();
        if (end == FormEnd::Escaped) {
            for (std::size_t i = 0; i < fields_.size(); ++i) *fields_[i].value = opened[i];
            drawFields(fields_, colours_);
        }
        showCursor(false);
        return end;
    }

private:
    Field& field() { return fields_[current_]; }

    FormEnd loop() {
        int last = static_cast<int>(fields_.size()) - 1;
        for (;;) {
            drawField(field(), colours_.active);
            gotoRC(field().row, field().col + shownPos(field(), pos_));
            placeCursor();
            Key k = readKey();
            if (k == key::kEsc) return FormEnd::Escaped;
            if (isAcceptKey(k) || (k == key::kEnter && current_ == last)) {
                if (leave()) return FormEnd::Accepted;
            } else if (k == key::kTab || k == key::kDown || k == key::kEnter) {
                moveTo(current_ == last ? 0 : current_ + 1);
            } else if (k == key::kShiftTab || k == key::kUp) {
                moveTo(current_ == 0 ? last : current_ - 1);
            } else if (k == key::kMouseLeft) {
                click();
            } else {
                edit(k);
            }
        }
    }

    // Runs the field's check; a refused text keeps the operator in it.
    bool leave() {
        Field& f = field();
        if (f.validate && !f.validate(*f.value)) {
            pos_ = std::min(pos_, lastPos(f));
            return false;
        }
        drawField(f, colours_.field);
        return true;
    }

    void moveTo(int index) {
        if (index == current_ || !leave()) return;
        current_ = index;
        pos_ = lastPos(field());
    }

    void click() {
        MousePosition at = insidePosition(lastMouse());
        int index = fieldAt(fields_, at);
        if (index < 0) return;
        if (index != current_) {
            if (!leave()) return;
            current_ = index;
        }
        pos_ = std::clamp(at.col - field().col, 0, shownPos(field(), lastPos(field())));
    }

    void edit(Key k) {
        Field& f = field();
        std::string& text = *f.value;
        switch (k) {
            case key::kLeft:
                pos_ = std::max(0, pos_ - 1);
                break;
            case key::kRight:
                pos_ = std::min(pos_ + 1, lastPos(f));
                break;
            case key::kHome:
                pos_ = 0;
                break;
            case key::kEnd:
                pos_ = lastPos(f);
                break;
            case key::kBackspace:
                if (pos_ > 0 && pos_ <= length(text)) text.erase(--pos_, 1);
                break;
            case key::kDel:
                if (shownPos(f, pos_) < length(text)) text.erase(shownPos(f, pos_), 1);
                break;
            case key::kIns:
                insert_ = !insert_;
                break;
            default:
                if (isCharacter(k)) type(f, static_cast<uint8_t>(k));
                break;
        }
    }

    void type(Field& f, uint8_t ch) {
        std::string& text = *f.value;
        if (f.upperCase) ch = static_cast<uint8_t>(platform::upperCase(static_cast<char>(ch)));
        char c = static_cast<char>(ch);
        const int under = shownPos(f, pos_);  // the character the cursor is on
        if (under < length(text) && !insert_) {
            text[under] = c;
            pos_ = under;
        } else if (length(text) < f.width) {
            text.insert(text.begin() + pos_, c);
        } else {
            platform::beep();  // the field is full
            return;
        }
        pos_ = std::min(pos_ + 1, lastPos(f));
    }

    std::vector<Field>& fields_;
    FormColours colours_;
    int current_ = 0;
    int pos_ = 0;
    bool insert_ = true;  // the form starts in insert mode, Ins switches
};

}  // namespace

FormEnd runForm(std::vector<Field> fields, FormColours colours) {
    if (fields.empty()) return FormEnd::Accepted;
    return FormRun(fields, colours).run();
}

FormEnd editField(Field field, FormColours colours) {
    return runForm(std::vector<Field>{std::move(field)}, colours);
}

void drawFields(const std::vector<Field>& fields, FormColours colours) {
    for (const Field& f : fields) drawField(f, colours.field);
}

}  // namespace ui
