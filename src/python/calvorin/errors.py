"""The errors calvorin raises for one security, and the warning of inputs likely not meant."""


class InputError(ValueError):
    """A field the input form refuses.

    ``message`` is the form's message ("Invalid Month"), ``code`` its input error code
    (1 to 22), ``field`` the batch name of the field to correct ("maturity").
    """

    def __init__(self, message, code=None, field=None):
        super().__init__(message if field is None else f"{message} (field {field})")
        self.message = message
        self.code = code
        self.field = field


class UsageError(InputError):
    """A request the form cannot take at all: an unknown security, a field the security
    does not show, a choice with an unknown value. ``code`` and ``field`` are None."""


class ProgramError(RuntimeError):
    """A failure inside the calculation ("Unable to bracket estimated yield ..."), the
    text that the desktop calculator shows as a fatal program error."""

    def __init__(self, message):
        super().__init__(message)
        self.message = message


class CalvorinWarning(UserWarning):
    """Inputs taken as typed that are likely not what was meant ("yield 0.0395 is read as
    0.0395 %; for 3.95 % type 3.95"). One per call that has any: for ``calculate`` its
    warnings; for a frame the count of rows with warnings and the first ("3 rows have
    warnings; row 2: ..."), every row's own in its ``warning`` column where the result has
    one."""
