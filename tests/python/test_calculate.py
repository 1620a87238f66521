"""calvorin.calculate against calvorin-cli --json, and its errors."""

import datetime

import numpy as np
import pandas as pd

import pytest

import calvorin
from conftest import CLI, cli_json

# One security of each formula family, fields as typed (examples.md where it has one).
FAMILIES = [
    ("discount", "Treasury Bill",
     dict(deal="3/31/2008", settlement="3/31/2008", maturity="6/1/2008", redemption="100",
          discount_rate="9")),
    ("interest at maturity", "Certificate of Deposit",
     dict(deal="2/15/2008", issue="11/11/2007", settlement="2/15/2008", maturity="4/13/2008",
          rate="6.1", yield_="6.1", basis="30/360")),
    ("periodic, regular", "Agency Coupon",
     dict(deal="2/15/2008", issue="11/15/2007", settlement="2/15/2008",
          next_coupon="5/15/2008", final_coupon="11/15/2017", maturity="11/15/2017",
          rate="5.75", redemption="100", yield_="6.5")),
    ("periodic, odd short first", "Treasury Coupon",
     dict(deal="11/11/2008", issue="10/15/2008", settlement="11/11/2008",
          next_coupon="3/1/2009", final_coupon="3/1/2021", maturity="3/1/2021",
          rate="7.85", redemption="100", yield_="6.25")),
    ("periodic, odd short last, from a price", "Agency Coupon",
     dict(deal="4/20/2008", issue="12/24/2007", settlement="4/20/2008",
          next_coupon="12/24/2007", final_coupon="12/24/2007", maturity="6/15/2008",
          rate="3.75", redemption="100", price="99.875")),
    ("zero", "Agency Zero",
     dict(deal="7/1/2005", settlement="7/1/2005", maturity="12/15/2005", redemption="100",
          yield_="5")),
    ("stepped", "Agency Stepped",
     dict(deal="3/1/2001", settlement="3/1/2001", maturity="12/15/2005", redemption="100",
          rate="8", yield_="5", steps="9@12/15/2002;10@6/15/2004")),
    ("municipal", "Municipal Coupon",
     dict(deal="4/2/2001", issue="3/1/2001", settlement="4/2/2001", next_coupon="6/15/2001",
          final_coupon="12/15/2005", maturity="12/15/2005", rate="6", redemption="100",
          yield_="5")),
]


def cli_fields(fields):
    """The same fields as command-line options (yield_ is --yield, steps are --step each)."""
    options = {}
    for name, value in fields.items():
        if name == "steps":
            continue
        options[name.rstrip("_")] = value
    return options, fields.get("steps", "").split(";") if "steps" in fields else []


def as_json_texts(value):
    """calculate's dates back to the M/D/YYYY texts of the JSON."""
    if isinstance(value, dict):
        return {k: as_json_texts(v) for k, v in value.items()}
    if isinstance(value, list):
        return [as_json_texts(v) for v in value]
    if isinstance(value, datetime.date):
        return f"{value.month}/{value.day}/{value.year}"
    return value


@pytest.mark.parametrize("family,security,fields", FAMILIES, ids=[f[0] for f in FAMILIES])
def test_calculate_is_the_command_lines_json(family, security, fields):
    options, steps = cli_fields(fields)
    import subprocess, json
    args = [str(CLI), security]
    for name, value in options.items():
        args += ["--" + name.replace("_", "-"), value]
    for step in steps:
        args += ["--step", step]
    done = subprocess.run(args + ["--json"], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    expected = json.loads(done.stdout)
    result = calvorin.calculate(security, **fields)
    assert as_json_texts(result) == expected
    assert isinstance(result["settle"], datetime.date)


def test_steps_as_a_list():
    fields = dict(FAMILIES[6][2])
    typed = calvorin.calculate("Agency Stepped", **fields)
    fields["steps"] = fields["steps"].split(";")
    assert calvorin.calculate("Agency Stepped", **fields) == typed


def test_dates_and_numbers_in_every_form_give_one_result():
    typed = calvorin.calculate("Agency Coupon", **FAMILIES[2][2])
    as_values = calvorin.calculate(
        "Agency Coupon", deal=datetime.date(2008, 2, 15), issue="2007-11-15",
        settlement="2/15/2008", next_coupon=datetime.datetime(2008, 5, 15),
        final_coupon="2017-11-15", maturity="11/15/2017", rate=5.75, redemption=100,
        **{"yield": 6.5})
    assert as_values == typed
    assert typed["dollar_price"] == pytest.approx(94.63436162, abs=5e-9)   # examples.md, PRICE


# Each refused input: the fields changed from the regular coupon, the code, message and
# field that calvorin-cli --json reports for it.
INPUT_ERRORS = [
    dict(maturity="13/15/2017"),
    dict(settlement="2/30/2008"),
    dict(rate="abc"),
    dict(redemption=""),
    # A typo in a date is refused with the code of the field it is in.
    dict(maturity="11/15/2O17"),
    dict(settlement="2/1a/2008"),
    dict(settlement="+2/15/2008"),
]


@pytest.mark.parametrize("change", INPUT_ERRORS, ids=lambda c: ",".join(c))
def test_an_input_error_raises_with_the_forms_message_code_and_field(change):
    fields = {**FAMILIES[2][2], **change}
    status, expected = cli_json("Agency Coupon", cli_fields(fields)[0])
    assert status == 2 and expected["error"]["kind"] == "input"
    with pytest.raises(calvorin.InputError) as raised:
        calvorin.calculate("Agency Coupon", **fields)
    e = raised.value
    assert (e.message, e.code, e.field) == (expected["error"]["message"],
                                            expected["error"]["code"],
                                            expected["error"]["field_name"])
    assert str(e) == f"{e.message} (field {e.field})"


def test_invalid_month_says_so():
    with pytest.raises(calvorin.InputError, match=r"^Invalid Month \(field maturity\)$"):
        calvorin.calculate("Agency Coupon", **{**FAMILIES[2][2], "maturity": "13/15/2017"})


@pytest.mark.parametrize("field,text", [("rate", "5\x007"), ("redemption", "100\x00junk"),
                                        ("yield_", "6.5\x00")])
def test_a_nul_inside_a_number_is_refused_not_its_end(field, text):
    with pytest.raises(calvorin.InputError) as raised:
        calvorin.calculate("Agency Coupon", **{**FAMILIES[2][2], field: text})
    assert (raised.value.code, raised.value.field) == (21, field.rstrip("_"))


def test_a_fatal_program_error_raises_and_the_interpreter_goes_on():
    # Seventeen monthly quasi-coupon periods in the first coupon period, more than it holds.
    fields = dict(deal="1/1/2001", issue="1/15/2000", settlement="3/1/2001",
                  next_coupon="6/15/2001", final_coupon="12/15/2005", maturity="12/15/2005",
                  redemption="100", rate="8", yield_="5", coupons="12")
    with pytest.raises(calvorin.ProgramError) as raised:
        calvorin.calculate("Agency Coupon", **fields)
    assert raised.value.message == "Quasi-coupon periods in 1st period exceeds max permitted."
    assert calvorin.calculate("Agency Coupon", **{**fields, "issue": "1/15/2001"})["P"] > 0


@pytest.mark.parametrize("security,fields,message", [
    ("Treasury Bill", dict(rate="5"), "--rate is not a field of Treasury Bill"),
    ("No Such Bill", {}, "unknown security: No Such Bill"),
    ("Agency Coupon", dict(basis="weekly"), "--basis: invalid value 'weekly'"),
])
def test_a_request_the_form_cannot_take_is_a_usage_error(security, fields, message):
    with pytest.raises(calvorin.UsageError) as raised:
        calvorin.calculate(security, **fields)
    assert raised.value.message == message and raised.value.code is None


def test_an_unknown_field_name_is_a_type_error():
    with pytest.raises(TypeError, match="unknown column 'coupon_size'"):
        calvorin.calculate("Agency Coupon", coupon_size=5)


def test_help_reads_well():
    text = calvorin.__doc__
    assert "price_frame" in text and "InputError" in text
    for function in (calvorin.calculate, calvorin.price_frame, calvorin.price,
                     calvorin.tbilleq, calvorin.scenario_frame):
        assert function.__doc__ and len(function.__doc__.splitlines()) >= 2


# A note whose coupon dates are derived: the previous coupon is the issue field's date.
NOTE = dict(settlement="2/15/2008", maturity="11/15/2017", rate=5, yield_=6.5, redemption=100)


@pytest.mark.parametrize("settlement", [
    datetime.date(2008, 2, 15),
    np.datetime64("2008-02-15"),
    np.datetime64("2008-02-15T13:30:00.000000000"),   # nanoseconds, a time of day
    np.datetime64("2008-02-15T00:00", "m"),
    pd.Timestamp("2008-02-15"),
], ids=repr)
def test_date_scalars_of_any_unit_are_the_date(settlement):
    result = calvorin.calculate("Treasury Coupon", **{**NOTE, "settlement": settlement})
    assert result["settle"] == datetime.date(2008, 2, 15)
    assert result["previous_coupon"] == datetime.date(2007, 11, 15) == result["issue"]


def test_nat_is_an_empty_field():
    with pytest.raises(calvorin.InputError) as nat:
        calvorin.calculate("Treasury Coupon", **{**NOTE, "settlement": np.datetime64("NaT")})
    with pytest.raises(calvorin.InputError) as none:
        calvorin.calculate("Treasury Coupon", **{**NOTE, "settlement": None})
    assert (nat.value.code, nat.value.message) == (none.value.code, none.value.message)


@pytest.mark.parametrize("fields, field", [
    (dict(final_coupon="13/1/2017"), "final_coupon"),
    (dict(maturity="1/15/2008"), "maturity"),   # before settlement: no coupon date
], ids=["final_coupon", "maturity before settlement"])
def test_input_error_names_the_batch_column(fields, field):
    with pytest.raises(calvorin.InputError) as refused:
        calvorin.calculate("Treasury Coupon", **{**NOTE, **fields})
    assert refused.value.field == field


def test_a_fraction_yield_raises_one_warning_naming_it():
    with pytest.warns(calvorin.CalvorinWarning) as caught:
        calvorin.calculate("Treasury Coupon", **{**NOTE, "yield_": 0.0395})
    assert [str(w.message) for w in caught] == [
        "yield 0.0395 is read as 0.0395 %; for 3.95 % type 3.95"]
    assert issubclass(calvorin.CalvorinWarning, UserWarning)


def test_a_timezone_aware_timestamp_is_the_date_in_its_zone():
    import pandas as pd
    late = pd.Timestamp("2008-02-15 23:30", tz="US/Eastern")   # 2/16 in UTC
    result = calvorin.calculate("Agency Coupon", **{**FAMILIES[2][2], "deal": late,
                                                   "settlement": late})
    assert result["settle"] == datetime.date(2008, 2, 15)


def test_prices_in_32nds_a_redemption_at_par_and_market_names():
    bond = dict(settlement="2/15/2008", maturity="11/15/2017", rate="5.75")
    # 99-16+ is 99 16.5/32, exactly, whatever the price format; the redemption left out is 100.
    dash = calvorin.calculate("Treasury Note", price="99-16+", price_format="32nds", **bond)
    typed = calvorin.calculate("Treasury Coupon", price="99.515625", redemption=100, **bond)
    assert dash["RV"] == 100 and dash["Y"] == typed["Y"]
    with pytest.raises(calvorin.UsageError) as raised:
        calvorin.calculate("Treasury Coupon", price="99-32", **bond)
    assert raised.value.message == "--price 99-32: the 32nds of a price run from 00 to 31"
