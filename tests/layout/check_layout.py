#!/usr/bin/env python3
"""The repository's layout rules, read from the sources themselves:

- no `#include "..."` goes up the folder list of README.md's Layout section (a folder uses only the folders
  listed below it, and itself); every folder holding sources is in that list;
- no platform macro (_WIN32, __EMSCRIPTEN__, __linux__, _MSC_VER, ...) in a preprocessor condition outside
  platform/, but for the plug-ins' export macro in plugins/PluginAbi.h (the plug-ins link nothing of
  platform/, yet each system marks exports its own way).

The README's list is the one place the order lives: this script parses it.

Usage: check_layout.py [--root DIR]    every finding as path:line: text; exit 1 if there is any
"""
import argparse
import collections
import os
import re
import sys

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".inl", ".inc", ".ipp", ".m", ".mm")
# Folders that hold no one's sources: build trees (any folder CMake configured), npm's, the root's outputs.
SKIPPED_DIRS = {"node_modules"}
SKIPPED_ROOT_PREFIXES = ("build", "out", "dist")

# Macros that name a system, a compiler or a toolchain.
PLATFORM_MACROS = {
    "_WIN32", "_WIN64", "WIN32", "_WINDOWS", "__WIN32__", "__WINDOWS__", "__CYGWIN__", "__MINGW32__",
    "__MINGW64__", "_MSC_VER", "__EMSCRIPTEN__", "EMSCRIPTEN", "__wasm__", "__wasm32__", "__wasm64__",
    "__linux__", "__linux", "linux", "__gnu_linux__", "__unix__", "__unix", "unix", "__APPLE__", "__MACH__",
    "__ANDROID__", "__FreeBSD__", "__NetBSD__", "__OpenBSD__", "__DragonFly__", "__sun", "__HAIKU__",
    "_POSIX_VERSION", "__GNUC__", "__clang__", "__INTEL_COMPILER",
}
PLATFORM_MACRO_PATTERN = re.compile(r"^(TARGET_OS_\w+|WINAPI_FAMILY\w*)$")
# The one place outside platform/ allowed to branch on them, and what its branches may do.
EXPORT_MACRO_FILE = "plugins/PluginAbi.h"
EXPORT_MACRO = "PLUGIN_EXPORT"

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
DIRECTIVE = re.compile(r"^\s*#\s*(\w+)(.*)$")
CONDITIONS = {"if", "elif", "ifdef", "ifndef", "elifdef", "elifndef"}
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
LAYOUT_ENTRY = re.compile(r"^ {4}([A-Za-z0-9_.-]+)/(\s|$)")


def read_layout(readme_text):
    """The folders of README.md's Layout section, top (uses everything below it) first."""
    lines = readme_text.splitlines()
    try:
        start = next(i for i, line in enumerate(lines) if re.match(r"^##\s+Layout\s*$", line))
    except StopIteration:
        raise ValueError("README.md has no '## Layout' section")
    folders = []
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        match = LAYOUT_ENTRY.match(line)
        if match:
            folders.append(match.group(1))
    if len(folders) < 2:
        raise ValueError("README.md's Layout section lists no folders (lines '    name/   what it holds')")
    if len(set(folders)) != len(folders):
        raise ValueError("README.md's Layout section lists a folder twice: " + ", ".join(folders))
    return folders


def source_files(root):
    """Every C, C++ and header file under root, as paths relative to it with '/' separators, sorted."""
    found = []
    for directory, subdirs, files in os.walk(root):
        relative = os.path.relpath(directory, root)
        kept = []
        for name in subdirs:
            path = os.path.join(directory, name)
            if name.startswith(".") or name in SKIPPED_DIRS:
                continue
            if relative == "." and name.startswith(SKIPPED_ROOT_PREFIXES):
                continue
            if os.path.exists(os.path.join(path, "CMakeCache.txt")):
                continue
            kept.append(name)
        subdirs[:] = sorted(kept)
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.normpath(os.path.join(relative, name)).replace(os.sep, "/"))
    return sorted(found)


def logical_lines(text):
    """(first line number, text) per line with backslash continuations joined."""
    pending, first = "", 0
    for number, line in enumerate(text.splitlines(), 1):
        if not pending:
            first = number
        if line.endswith("\\"):
            pending += line[:-1] + " "
            continue
        yield first, pending + line
        pending = ""
    if pending:
        yield first, pending


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text)
    return text.split("//", 1)[0]


def resolve_include(root, including, name):
    """The included file's path relative to root: beside the including file first, then from the root."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name)).replace(os.sep, "/")
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    return os.path.normpath(name).replace(os.sep, "/")


def top_folder(path):
    return path.split("/", 1)[0] if "/" in path else None


def include_findings(root, path, lines, rank):
    findings = []
    folder = top_folder(path)
    if folder not in rank:
        return [(path, 1, f"{folder or 'the root'}/ holds sources but is not in README.md's Layout list")]
    for number, line in lines:
        match = INCLUDE.match(line)
        if not match:
            continue
        target = top_folder(resolve_include(root, path, match.group(1)))
        if target in rank and rank[target] < rank[folder]:
            findings.append((path, number, f'#include "{match.group(1)}" goes up from {folder}/ to {target}/ '
                                           f"(README.md's Layout lists {target}/ above {folder}/)"))
    return findings


def export_branch_only(lines, index):
    """Whether every branch of the condition opened at lines[index] only defines the export macro."""
    depth = 0
    for _, line in lines[index + 1:]:
        directive = DIRECTIVE.match(line)
        if not directive:
            if line.strip() and depth == 0:
                return False
            continue
        word, rest = directive.group(1), directive.group(2).split()
        if word in ("if", "ifdef", "ifndef"):
            return False
        if word == "endif":
            return True
        if word in ("elif", "else", "elifdef", "elifndef"):
            continue
        if word != "define" or not rest or rest[0] != EXPORT_MACRO:
            return False
    return False


def macro_findings(path, lines):
    if path.startswith("platform/"):
        return []
    findings = []
    for index, (number, line) in enumerate(lines):
        directive = DIRECTIVE.match(strip_comments(line))
        if not directive or directive.group(1) not in CONDITIONS:
            continue
        used = [name for name in IDENTIFIER.findall(directive.group(2))
                if name in PLATFORM_MACROS or PLATFORM_MACRO_PATTERN.match(name)]
        if not used:
            continue
        if path == EXPORT_MACRO_FILE and export_branch_only(lines, index):
            continue
        findings.append((path, number, f"platform macro {', '.join(used)} outside platform/: {line.strip()}"))
    return findings


def check(root):
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        folders = read_layout(f.read())
    rank = {folder: index for index, folder in enumerate(folders)}
    findings = []
    for path in source_files(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            lines = list(logical_lines(f.read()))
        findings += include_findings(root, path, lines, rank)
        findings += macro_findings(path, lines)
    return folders, findings


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    arguments = parser.parse_args()
    try:
        folders, findings = check(arguments.root)
    except ValueError as error:
        print(f"check_layout: {error}", file=sys.stderr)
        return 1
    for path, number, text in findings:
        print(f"{path}:{number}: {text}")
    sys.stdout.flush()
    edges = collections.Counter(re.search(r"goes up from (\S+) to (\S+)", text).groups()
                                for _, _, text in findings if " goes up from " in text)
    for (source, target), count in sorted(edges.items(), key=lambda item: -item[1]):
        print(f"check_layout: {source} includes from {target} above it {count} time(s)", file=sys.stderr)
    print(f"check_layout: {len(findings)} finding(s); the list, top first: {' '.join(f + '/' for f in folders)}",
          file=sys.stderr)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
