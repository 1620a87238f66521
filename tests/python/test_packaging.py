"""The package as pip installs it: the repository copied to a temporary folder (as a clean
clone has it), installed offline into a virtual environment over the system's numpy, pandas
and dask, and imported from another folder; a wheel built from it; its type stubs checked
by mypy --strict on a script that uses the package, and against the module itself.

These build the extension module anew (a minute or so) and run only where a compiler and
CMake are, so they are marked ``install``: ``-m "not install"`` leaves them out (the
sanitizer build does, since its runtimes are preloaded into every process)."""

import importlib.util
import os
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
TYPED_USE = HERE / "typed_use.py"

pytestmark = pytest.mark.install

# pandas ships no type information, so type checkers take it as untyped; every other import
# is checked strictly.
MYPY_CONFIG = "[mypy]\n[mypy-pandas.*]\nignore_missing_imports = True\n"
# The modules that have stubs are checked against the runtime; those without (their own
# source is what type checkers read) are not.
STUBTEST_ALLOWLIST = r"calvorin\.(frames|spreadsheet|business_days|errors)(\..*)?" + "\n"


def _copy_ignoring(folder, names):
    """What a clean clone does not have: build trees, the README's environment env/, and
    what Python writes beside files."""
    top = Path(folder) == ROOT
    return [n for n in names
            if n in ("__pycache__", ".git") or n.endswith(".egg-info")
            or (top and (n in ("dist", "env") or n.startswith(("build", "fuzz-build"))))]


def _environment():
    """The environment of the commands: none of the build tree's package on the path, pip
    asked nothing and told to reach no index."""
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env.update(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1", PIP_NO_INPUT="1")
    return env


def _run(args, cwd, timeout=900):
    done = subprocess.run([str(a) for a in args], cwd=cwd, env=_environment(),
                          capture_output=True, text=True, timeout=timeout)
    assert done.returncode == 0, f"{args}:\n{done.stdout[-4000:]}\n{done.stderr[-4000:]}"
    return done.stdout


@pytest.fixture(scope="module")
def installed(tmp_path_factory):
    """(the copied source, the environment's python) after the README's two lines."""
    base = tmp_path_factory.mktemp("install")
    source = base / "calvorin"
    shutil.copytree(ROOT, source, ignore=_copy_ignoring, symlinks=True)
    _run([sys.executable, "-m", "venv", "--system-site-packages", base / "env"], base)
    _run([base / "env" / "bin" / "pip", "install", "--no-build-isolation", "."], source)
    return source, base / "env" / "bin" / "python"


def test_imports_from_any_folder(installed, tmp_path):
    source, python = installed
    out = _run([python, "-c",
                "import calvorin, calvorin.dask, calvorin._calvorin as m\n"
                "print(calvorin.__file__)\nprint(m.__file__)\n"
                "print(repr(calvorin.price('2/15/2008', '11/15/2017', 0.0575, 0.065, 100, 2, 0)))"],
               tmp_path).splitlines()
    site = python.parent.parent / "lib"
    assert Path(out[0]).is_relative_to(site) and Path(out[1]).is_relative_to(site)
    # The spreadsheet's documented example of PRICE: 94.63436162.
    assert abs(float(out[2]) - 94.63436162) < 5e-9


def test_wheel_holds_the_module_stubs_and_marker(installed, tmp_path):
    if importlib.util.find_spec("build") is None:
        pytest.skip("python3-build is not installed")
    source, _ = installed
    _run([sys.executable, "-m", "build", "--no-isolation", "--wheel", "--outdir", tmp_path],
         source)
    wheels = list(tmp_path.glob("calvorin-*.whl"))
    assert len(wheels) == 1
    names = zipfile.ZipFile(wheels[0]).namelist()
    assert any(n.startswith("calvorin/_calvorin.") and n.endswith(".so") for n in names)
    package = {Path(n).name for n in names if n.startswith("calvorin/")}
    assert {"__init__.py", "frames.py", "py.typed", "__init__.pyi", "_calvorin.pyi",
            "dask.pyi"} <= package
    assert {p.name for p in (ROOT / "src" / "python" / "calvorin").glob("*.py")} <= package


@pytest.fixture()
def mypy_config(tmp_path):
    if importlib.util.find_spec("mypy") is None:
        pytest.skip("mypy is not installed")
    config = tmp_path / "mypy.ini"
    config.write_text(MYPY_CONFIG)
    return config


def test_typed_script_passes_mypy_strict_and_runs(installed, mypy_config, tmp_path):
    _, python = installed
    _run([sys.executable, "-m", "mypy", "--strict", "--config-file", mypy_config,
          "--cache-dir", tmp_path / "cache", "--python-executable", python, TYPED_USE], tmp_path)
    assert _run([python, TYPED_USE], tmp_path).strip() == "typed use ran"


def test_stubs_match_the_module(installed, mypy_config, tmp_path):
    _, python = installed
    allowlist = tmp_path / "allowlist.txt"
    allowlist.write_text(STUBTEST_ALLOWLIST)
    _run([python, "-m", "mypy.stubtest", "--mypy-config-file", mypy_config,
          "--allowlist", allowlist, "calvorin"], tmp_path)
