#!/usr/bin/env python3
"""check_layout.py on small trees written for each case: which lines it reports, and which it lets pass."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layout  # noqa: E402

README = """# demo

## Layout

Intro text naming a/ in passing.

    app/       the top: may use everything below
               (a continuation line, not an entry)
    core/      the middle
    platform/  the bottom
    plugins/   below everything

## Next

    zz/        an indented line of another section
"""

# Each case: the files besides README.md, and the findings expected as (path, line, words in the text).
CASES = [
    ("downward includes pass", {
        "app/Main.cpp": '#include "core/Core.h"\n#include "platform/Log.h"\n',
        "core/Core.h": '#include "platform/Log.h"\n',
        "platform/Log.h": "",
    }, []),
    ("an include one floor up is reported with its line", {
        "core/Core.cpp": '// uses\n#include "core/Core.h"\n#  include "app/Main.h"\n',
        "core/Core.h": "", "app/Main.h": "",
    }, [("core/Core.cpp", 3, "goes up from core/ to app/")]),
    ("two floors up, from a sub-folder", {
        "platform/sdl/Window.cpp": '#include "app/Main.h"\n', "app/Main.h": "",
    }, [("platform/sdl/Window.cpp", 1, "goes up from platform/ to app/")]),
    ("an include beside the file resolves there, also climbing out with ..", {
        "core/Core.cpp": '#include "Core.h"\n#include "../app/Main.h"\n', "core/Core.h": "", "app/Main.h": "",
    }, [("core/Core.cpp", 2, "goes up from core/ to app/")]),
    ("angle includes and unknown folders are not ours", {
        "core/Core.cpp": '#include <app/Main.h>\n#include "gtest/gtest.h"\n',
    }, []),
    ("a folder of sources missing from the list", {
        "extra/Thing.cpp": "int x;\n",
    }, [("extra/Thing.cpp", 1, "not in README.md's Layout list")]),
    ("build trees, node_modules and hidden folders are not read", {
        "build-web/gen/Up.cpp": '#include "app/Main.h"\n',
        "core/node_modules/x/Up.c": '#include "app/Main.h"\n',
        "core/configured/CMakeCache.txt": "", "core/configured/Up.c": '#include "app/Main.h"\n',
        ".ci/Up.c": '#include "app/Main.h"\n',
    }, []),
    ("platform macros in conditions, in every form", {
        "core/Sys.cpp": "#ifdef _WIN32\n#endif\n#if defined(__EMSCRIPTEN__) || X\n#elif __linux__\n#endif\n"
                        "#if FOO_WIN32 && WIN32_LEAN\n#endif\n#ifndef \\\n  _MSC_VER\n#endif\n"
                        "#  if defined ( __APPLE__ ) // mac\n#endif\n",
    }, [("core/Sys.cpp", 1, "_WIN32"), ("core/Sys.cpp", 3, "__EMSCRIPTEN__"), ("core/Sys.cpp", 4, "__linux__"),
        ("core/Sys.cpp", 8, "_MSC_VER"), ("core/Sys.cpp", 11, "__APPLE__")]),
    ("platform macros inside platform/, in comments or in other directives pass", {
        "platform/sdl/Sys.cpp": "#ifdef _WIN32\n#endif\n",
        "core/Sys.cpp": "#if FEATURE /* not on _WIN32 */\n#endif\n// #ifdef _WIN32\n#define X __GNUC__\n",
    }, []),
    ("the plug-ins' export macro, and nothing else there", {
        "plugins/PluginAbi.h": "#if defined(_WIN32)\n#define PLUGIN_EXPORT __declspec(dllexport)\n"
                               "#elif defined(__GNUC__)\n#define PLUGIN_EXPORT __attribute__((x))\n"
                               "#else\n#define PLUGIN_EXPORT\n#endif\n"
                               "#ifdef _WIN32\n#define PLUGIN_EXPORT x\n#define OTHER 1\n#endif\n"
                               "#ifdef _WIN32\nint windows_only;\n#endif\n",
        "plugins/Other.h": "#if defined(_WIN32)\n#define PLUGIN_EXPORT x\n#endif\n",
    }, [("plugins/Other.h", 1, "_WIN32"), ("plugins/PluginAbi.h", 8, "_WIN32"),
        ("plugins/PluginAbi.h", 12, "_WIN32")]),
]


def write_tree(root, files):
    for path, text in {"README.md": README, **files}.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


class CheckLayoutTest(unittest.TestCase):
    def test_reads_the_list_top_first_from_the_layout_section_only(self):
        self.assertEqual(check_layout.read_layout(README), ["app", "core", "platform", "plugins"])

    def test_a_readme_without_a_list_is_an_error(self):
        for text in ("# demo\n", "## Layout\n\nNo list.\n", "## Layout\n\n    a/  x\n    a/  y\n"):
            with self.subTest(text=text), self.assertRaises(ValueError):
                check_layout.read_layout(text)

    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, files)
                _, findings = check_layout.check(root)
                self.assertEqual([(p, n) for p, n, _ in findings], [(p, n) for p, n, _ in expected], findings)
                for (_, _, text), (_, _, words) in zip(findings, expected):
                    self.assertIn(words, text)


if __name__ == "__main__":
    unittest.main()
