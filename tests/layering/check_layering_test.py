#!/usr/bin/env python3
"""The layering check on copies of the tree with one wrong dependency planted
in each: it must fail and name the file and the include (or the link)."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.environ.get("ZARN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")))
CHECK = os.path.join(ROOT, "scripts", "check_layering.py")

# (what is planted, file, text appended, what the report must contain); an
# empty report expectation means the check must pass.
CASES = [
    ("upward include", "src/shell/Events.h", '#include "startup/Daemon.h"\n',
     'src/shell/Events.h:{line}: includes "startup/Daemon.h" of startup, which stands above shell'),
    ("upward include one floor up", "src/config/BinLoader.cpp", '#include "records/RecordRow.h"\n',
     'src/config/BinLoader.cpp:{line}: includes "records/RecordRow.h" of records'),
    ("upward include by a relative path", "src/shell/Tags.h", '#include "../config/GlobalConstants.h"\n',
     'src/shell/Tags.h:{line}: includes "../config/GlobalConstants.h" of config'),
    ("upward include in angle brackets", "src/records/RecordRow.cpp", "#include <startup/Daemon.h>\n",
     'src/records/RecordRow.cpp:{line}: includes "startup/Daemon.h" of startup'),
    ("platform file including a game header", "src/platform/engine/Component.cpp", '#include "shell/Events.h"\n',
     'src/platform/engine/Component.cpp:{line}: includes "shell/Events.h", a game header of shell'),
    ("file in no module", "src/mystery/Thing.cpp", "int thing;\n", "src/mystery/Thing.cpp: lies in no module"),
    ("upward library link", "src/shell/CMakeLists.txt", "target_link_libraries(zarn_shell PUBLIC zarn_config)\n",
     "src/shell/CMakeLists.txt:{line}: zarn_shell links zarn_config, which stands above it"),
    ("libraries of one floor linking each other", "src/platform/io/CMakeLists.txt",
     "target_link_libraries(zarn_io PRIVATE zarn_engine)\n", "zarn_engine and zarn_io link each other"),
    ("include in a comment", "src/shell/Events.h", '// #include "startup/Daemon.h"\n', ""),
    ("downward include", "src/startup/Daemon.cpp", '#include "records/RecordRow.h"\n', ""),
]


class LayeringCheck(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="layering-")
        self.addCleanup(shutil.rmtree, self.tree)
        shutil.copytree(os.path.join(ROOT, "src"), os.path.join(self.tree, "src"))
        os.makedirs(os.path.join(self.tree, "cmake"))
        shutil.copy(os.path.join(ROOT, "cmake", "ModuleOrder.txt"), os.path.join(self.tree, "cmake"))
        shutil.copy(os.path.join(ROOT, "CMakeLists.txt"), self.tree)

    def run_check(self):
        done = subprocess.run([sys.executable, CHECK, "--root", self.tree], capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout

    def test_the_tree_passes(self):
        code, report = self.run_check()
        self.assertEqual(code, 0, report)

    def test_planted_dependencies(self):
        for what, relative, text, expected in CASES:
            with self.subTest(what):
                path = os.path.join(self.tree, relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                existed = os.path.exists(path)
                original = open(path, encoding="utf-8").read() if existed else ""
                if original and not original.endswith("\n"):
                    original += "\n"
                with open(path, "w", encoding="utf-8") as f:
                    f.write(original + text)
                try:
                    code, report = self.run_check()
                finally:
                    if existed:
                        with open(path, "w", encoding="utf-8") as f:
                            f.write(original)
                    else:
                        os.remove(path)
                if not expected:
                    self.assertEqual(code, 0, report)
                    continue
                self.assertEqual(code, 1, report)
                self.assertIn(expected.format(line=original.count("\n") + 1), report)
                self.assertEqual(len(report.splitlines()), 1, report)  # only the planted one


if __name__ == "__main__":
    unittest.main()
