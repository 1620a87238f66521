"""The extension module calvorin._calvorin for pip and python3 -m build: the project's
CMake build configured for the Python package alone (no desktop application, tests or
benchmarks), the module built and installed into a staging folder, and copied from there to
where setuptools packs it beside the package's Python files (pyproject.toml)."""

import os
import re
import shutil
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    """The version of CMakeLists.txt's project(), which the module reports too."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(\s*calvorin\s+VERSION\s+([0-9][0-9.]*)", text)
    if match is None:
        raise RuntimeError("CMakeLists.txt: no project(calvorin VERSION ...)")
    return match.group(1)


class cmake_build_ext(build_ext):
    """Builds each extension with CMake instead of compiling its (empty) sources."""

    def build_extension(self, ext):
        build_dir = Path(self.build_temp).resolve() / "cmake"
        stage = build_dir / "stage"
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        self.spawn(["cmake", "-S", str(ROOT), "-B", str(build_dir), *generator,
                    "-DCMAKE_BUILD_TYPE=Release",
                    "-DCALVORIN_PYTHON=ON", "-DCALVORIN_GUI=OFF", "-DCALVORIN_TESTS=OFF",
                    "-DCALVORIN_BENCH=OFF", "-DCALVORIN_FUZZ=OFF", "-DCALVORIN_SANITIZE=OFF",
                    f"-DPython_EXECUTABLE={sys.executable}",
                    "-DCALVORIN_PYTHON_INSTALL_DIR=."])
        jobs = self.parallel or os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or os.cpu_count()
        self.spawn(["cmake", "--build", str(build_dir), "--target", "_calvorin",
                    "--parallel", str(jobs or 1)])
        if stage.exists():
            shutil.rmtree(stage)
        self.spawn(["cmake", "--install", str(build_dir), "--component", "python",
                    "--prefix", str(stage)])
        target = Path(self.get_ext_fullpath(ext.name))
        built = stage / "calvorin" / target.name
        if not built.is_file():
            raise RuntimeError(f"the CMake build made no {built}")
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    version=project_version(),
    ext_modules=[Extension("calvorin._calvorin", sources=[])],
    cmdclass={"build_ext": cmake_build_ext},
)
