#!/usr/bin/env python3
"""Holds the sources to the module order of cmake/ModuleOrder.txt.

Fails, naming the file, the line and the include, when a file under src/
includes a header of a module that stands above its own, when a file under
src/platform/ includes any game header, or when a file lies in no module of
the order. Fails, naming the CMakeLists.txt and the link, when a module's
library links one above it, or two libraries link each other.

usage: check_layering.py [--root REPO] [--order FILE]
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".def", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
MODULE_CALL = re.compile(r"\b(zarn_module|target_link_libraries)\s*\(([^)]*)\)", re.S)
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}


class Order:
    """The floors, bottom to top, and the folder of src/ each module has."""

    def __init__(self, path):
        self.floors = []  # floor names, bottom first
        self.folders = {}  # folder under src/ -> floor index
        with open(path, encoding="utf-8") as f:
            for line in f:
                words = line.split("#", 1)[0].split()
                if not words:
                    continue
                self.floors.append(words[0])
                for folder in words[1:]:
                    self.folders[folder.strip("/")] = len(self.floors) - 1
        self.platform = self.floors.index("platform") if "platform" in self.floors else None

    def module_of(self, src_relative):
        """The module folder holding a path relative to src/ (the longest that
        matches), or None."""
        matches = [f for f in self.folders if src_relative == f or src_relative.startswith(f + "/")]
        return max(matches, key=len) if matches else None

    def floor_of(self, src_relative):
        module = self.module_of(src_relative)
        return None if module is None else self.folders[module]


def source_files(src):
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def included_path(src, including, quote, target):
    """The included file as a path relative to src/, or None for a header
    outside the project (the standard library and the packages)."""
    if quote == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(including), target))
        if os.path.exists(beside):
            relative = os.path.relpath(beside, src)
            return None if relative.startswith("..") else relative.replace(os.sep, "/")
    target = os.path.normpath(target).replace(os.sep, "/")
    if target.startswith(".."):
        return None
    return target


def check_includes(src, order, problems):
    checked = 0
    for path in source_files(src):
        relative = os.path.relpath(path, src).replace(os.sep, "/")
        floor = order.floor_of(relative)
        if floor is None:
            problems.append(f"src/{relative}: lies in no module of the module order")
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = included_path(src, path, match.group(1), match.group(2))
                if included is None:
                    continue
                target_floor = order.floor_of(included)
                if target_floor is None:
                    continue  # not a header of a module (a package's)
                checked += 1
                where = f"src/{relative}:{number}: includes \"{match.group(2)}\""
                if floor == order.platform and target_floor != order.platform:
                    problems.append(f"{where}, a game header of {order.module_of(included)}; "
                                    "nothing under platform/ includes a game header")
                elif target_floor > floor:
                    problems.append(f"{where} of {order.module_of(included)}, which stands above "
                                    f"{order.module_of(relative)} in the module order")
    return checked


def cmake_calls(path):
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    for match in MODULE_CALL.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        words = [w for w in match.group(2).split() if w not in LINK_KEYWORDS]
        if words:
            yield match.group(1), words[0], words[1:], line


def check_links(root, src, order, problems):
    """Links between the modules' libraries, from every CMakeLists.txt under
    src/ and the root one."""
    lists = [os.path.join(folder, "CMakeLists.txt") for folder, _, files in os.walk(src) if "CMakeLists.txt" in files]
    lists.sort()
    floors = {}  # library -> floor
    for path in lists:
        floor = order.floor_of(os.path.relpath(os.path.dirname(path), src).replace(os.sep, "/"))
        for kind, target, _, _ in cmake_calls(path):
            if kind == "zarn_module" and floor is not None:
                floors[target] = floor
    root_list = os.path.join(root, "CMakeLists.txt")
    if os.path.exists(root_list):
        lists.append(root_list)
    links = {}  # (library, dependency) -> where
    for path in lists:
        for _, target, deps, line in cmake_calls(path):
            for dep in deps:
                if target in floors and dep in floors:
                    links.setdefault((target, dep), f"{os.path.relpath(path, root)}:{line}")
    for (target, dep), where in sorted(links.items()):
        if floors[dep] > floors[target]:
            problems.append(f"{where}: {target} links {dep}, which stands above it in the module order")
        elif floors[dep] == floors[target] and (dep, target) in links and target < dep:
            problems.append(f"{where}: {target} and {dep} link each other "
                            f"(also {links[(dep, target)]})")
    return len(links)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here), help="the repository (default: this script's)")
    parser.add_argument("--order", help="the module order (default: ROOT/cmake/ModuleOrder.txt)")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    src = os.path.join(root, "src")
    order = Order(args.order or os.path.join(root, "cmake", "ModuleOrder.txt"))

    problems = []
    includes = check_includes(src, order, problems)
    links = check_links(root, src, order, problems)
    for problem in problems:
        print(problem)
    if problems:
        print(f"layering: {len(problems)} dependencies against the module order", file=sys.stderr)
        return 1
    print(f"layering: {includes} includes and {links} library links follow the module order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
