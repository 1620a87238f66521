// Validation of the input form: every shown field read, converted, checked and stored
// in a fixed order of stages; the first problem is reported and focused.
#pragma once
#include "calvorin.h"
#include "input/input_errors.h"

int edit_input(calc_state& s, form_model& form, notices& note);
int edit_numeric_input(const char* buffer, int length);
void input_error(form_model& form, notices& note, int error, int error_location);
