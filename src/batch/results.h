// The figures of a calculation as the batch and the JSON write them: name, unit, value, and
// whether the security has such a figure at all.
#pragma once
#include <cstddef>
#include <span>

#include "calvorin.h"

enum class figure_unit { per_100, fraction, years, years_squared };

struct result_figure {
    const char* name;   // the batch column and the JSON key
    figure_unit unit;
    double (*value)(const calc_state& s);   // rates as fractions
    // False where the security has no such figure (a bill's duration, a bond's discount
    // rate): the batch writes an empty cell, the JSON null.
    bool (*applies)(const calc_state& s);
};

// In the batch's column order.
extern const std::span<const result_figure> result_figures;

// "per 100 of par", "fraction", "years", "years squared".
const char* unit_text(figure_unit unit);
