// The look shared by the request windows: the program's usual dialog frame,
// the title colour on the border and the colour of shown values.
#pragma once

#include <cstdint>

#include "ui/window.h"

namespace request {

constexpr ui::WindowFrame kDialogFrame{ui::kFrameDoubleTop, 0x0B, 0x07, true};
constexpr uint8_t kAttrTitle = 0x1E;
constexpr uint8_t kAttrValue = 0x03;

}  // namespace request
