// ContactOptions: the contacts program's six choices, kept as one 24-byte binary registry value
// ("ContactOptions" under the program's key) beside "ColorScheme".
#pragma once

#include <cstddef>
#include <cstdint>

struct ContactOptions {
    int32_t showSlider = 1;      // 0 Off, 1 On
    int32_t sortBy = 1;          // 0 first name, 1 last name, 2 e-mail, 3 company
    int32_t smsHistory = 0;      // 0 all, 1 incoming, 2 outgoing, 3 off
    int32_t callHistory = 0;     // 0 all, 1 incoming, 2 outgoing, 3 missed, 4 off
    int32_t historyRange = 0;    // 0 all, 1 last month, 2 last 100, 3 last 200
    int32_t alwaysShowName = 0;  // 0 Off, 1 On
};
static_assert(sizeof(ContactOptions) == 24);
static_assert(offsetof(ContactOptions, historyRange) == 16);
