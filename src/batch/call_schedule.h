// A callable bond's call schedule as the command line (--call PRICE@DATE, repeated), the
// batch's `calls` column (PRICE@DATE;PRICE@DATE) and Python give it: read, checked, and
// priced through the engine's redemption candidates.
#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calvorin.h"
#include "calculation/redemption_candidates.h"

// Reads each "PRICE@DATE" (the date MM/DD/YYYY or YYYY-MM-DD, the price per 100 of par)
// into `calls`, in the order given. Empty when they read; else the usage message, naming
// the call: no price or no date, a price not above 0, a date the form would refuse, the
// same date twice, more than call_limit calls.
std::string read_call_schedule(std::span<const std::string_view> texts,
                               std::vector<call_redemption>& calls);

// The candidates of a validated security (`validated`, before its calculation) whose
// calculation to maturity is `bullet`, for the calls `texts`. Empty when they are priced
// (into `analysis`), with a warning added to `warning` for each call on or before
// settlement; else the usage message: calls on a security that is not a coupon security, a
// call on or after maturity, or a call the engine's date rules refuse, named.
std::string price_call_schedule(std::span<const std::string_view> texts,
                                const calc_state& validated, const calc_state& bullet,
                                std::shared_ptr<const redemption_analysis>& analysis,
                                std::string& warning);
