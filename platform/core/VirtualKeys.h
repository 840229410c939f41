#pragma once
// Keys as the game knows them: Windows virtual-key codes (Left 37, Up 38,
// Right 39, Down 40, Space 32, Pause 19, P 80, Alt 18, F10 121, ...).

namespace platform::vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Alt = 18, Pause = 19,
              Escape = 27, Space = 32, Left = 37, Up = 38, Right = 39, Down = 40, P = 80,
              F1 = 112, F8 = 119, F9 = 120, F10 = 121;
} // namespace platform::vk
