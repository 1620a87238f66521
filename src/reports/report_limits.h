// Bounds the report builders put on the indexed groups so that no array is read past its slots.
#pragma once
#include "calvorin.h"

// The last slot an indexed group may print: slots run from 1 to period_slots - 1, so a
// count from a damaged state never reads beyond the array.
inline int last_slot(int count) {
    return count < period_slots - 1 ? count : period_slots - 1;
}
