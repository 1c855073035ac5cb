#!/usr/bin/env python3
"""scripts/layers on a small project of shared libraries, base <- mid, and two programs' libraries, top and the two of
second, with one breach at a time, and on listings that cannot show the project."""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

LAYERS = pathlib.Path(__file__).resolve().parent.parent.parent / "scripts/layers"

FILES = {
    "src/base/base.h": "",
    "src/base/base.cpp": '#include "base/base.h"\n',
    "src/mid/mid.h": '#include "base/base.h"\n',
    "src/mid/mid.cpp": '#include "mid/mid.h"\n',
    # base only through mid.
    "src/top/top.cpp": '#include "mid/mid.h"\n#include "base/base.h"\n',
    "src/other/other.h": "",
    "src/other/other.cpp": "",
    "src/top/tool/main.cpp": '#include "top/top.h"\n',
    "src/top/top.h": "",
    "src/second/low/low.cpp": "",
    "src/second/high/high.cpp": "",
    "docs/architecture.md": """The libraries that several programs share, lowest first.

| Folder in `src/` | Holds | Qt | System libraries |
|---|---|---|---|
| `base` | the bottom | none | libcrypto (`OpenSSL::Crypto`) |
| `other` | what nothing needs | | SANE (`PkgConfig::SANE`) |
| `mid` | the middle, on `base` | no widgets | `base`'s |
| `mid/inner` | a library in a folder of the middle's | | none |

| Program | Its libraries | System libraries |
|---|---|---|
| TOOL | `top`, on `mid` | `mid`'s |
| SECOND | `second/low` (no Qt); `second/high` on it | `fontconfig`, `mid`'s |
""",
}

# name, type, folder, sources, links
TARGETS = [
    ("base", "STATIC_LIBRARY", "src/base", ["src/base/base.cpp"], ["OpenSSL::Crypto", "Threads::Threads"]),
    ("mid", "STATIC_LIBRARY", "src/mid", ["src/mid/mid.cpp"], ["base"]),
    ("top", "STATIC_LIBRARY", "src/top", ["src/top/top.cpp"], ["mid"]),
    ("other", "STATIC_LIBRARY", "src/other", ["src/other/other.cpp"], []),
    ("tool", "EXECUTABLE", "src/top/tool", ["src/top/tool/main.cpp"], ["top"]),
    ("second_low", "STATIC_LIBRARY", "src/second/low", ["src/second/low/low.cpp"], ["base", "fontconfig"]),
    ("second_high", "STATIC_LIBRARY", "src/second/high", ["src/second/high/high.cpp"], ["second_low", "mid"]),
]


def with_links(name, links):
    return [(n, kind, home, sources, links if n == name else linked) for n, kind, home, sources, linked in TARGETS]


def with_sources(name, sources):
    return [(n, kind, home, sources if n == name else s, links) for n, kind, home, s, links in TARGETS]


CASES = [
    # name, files changed, targets, what the check says (None: no fault)
    ("clean, base reached through mid", {}, TARGETS, None),
    ("include of a library not linked", {"src/mid/mid.h": '#include "other/other.h"\n'}, TARGETS,
     "src/mid/mid.h: other/other.h is of other, which mid does not link"),
    ("a program includes what it does not link", {"src/top/tool/main.cpp": '#include "other/other.h"\n'}, TARGETS,
     "other/other.h is of other, which tool does not link"),
    ("libraries in a circle", {}, with_links("base", ["top"]),
     "the libraries link in a circle: base -> top -> mid -> base"),
    ("one folder, two libraries", {},
     TARGETS + [("mid_more", "STATIC_LIBRARY", "src/mid", ["src/mid/more.cpp"], ["base"])],
     "src/mid: one folder makes the libraries mid, mid_more"),
    ("a source of another folder", {}, with_sources("top", ["src/top/top.cpp", "src/mid/mid.cpp"]),
     "src/mid/mid.cpp: compiled into top, but lies in the folder of mid"),
    ("a source of another folder, reached by ..", {},
     with_sources("top", ["src/top/top.cpp", "src/top/../other/other.cpp"]),
     "src/other/other.cpp: compiled into top, but lies in the folder of other"),
    ("a program's library links another program's", {}, with_links("top", ["mid", "second_low"]),
     "top of TOOL but links second_low of SECOND"),
    ("a shared library links a program's", {}, with_links("other", ["top"]), "other is shared but links top of TOOL"),
    ("a shared library links one after it in the table", {}, with_links("other", ["mid"]),
     "other links mid, which comes after it in its table"),
    ("a program's library links one after it in its row", {},
     with_links("second_low", ["base", "second_high"]), "second_low links second_high, which comes after it"),
    # Its header is of the inner library, not of mid, although it lies below mid's folder.
    ("a library's include of a library in a folder inside its own",
     {"src/mid/inner/inner.h": "", "src/mid/mid.cpp": '#include "mid/mid.h"\n#include "mid/inner/inner.h"\n'},
     TARGETS + [("inner", "OBJECT_LIBRARY", "src/mid/inner", ["src/mid/inner/inner.h"], [])],
     "src/mid/mid.cpp: mid/inner/inner.h is of inner, which mid does not link"),
    ("a library in no table", {}, TARGETS + [("stray", "STATIC_LIBRARY", "src/stray", [], [])],
     "src/stray: stray is in no table"),
    ("Qt's painting where there are no widgets", {}, with_links("mid", ["base", "Qt6::Gui"]), None),
    ("widgets where there are none", {}, with_links("mid", ["base", "Qt6::Widgets"]),
     "mid has no widgets in docs/architecture.md, but links Qt6::Widgets"),
    ("widgets through another library", {},
     [(*t[:4], ["Qt6::Widgets"]) if t[0] == "other" else t for t in with_links("mid", ["base", "other"])],
     "mid has no widgets in docs/architecture.md, but links Qt6::Widgets"),
    ("Qt in a library of none", {}, with_links("base", ["Qt6::Core"]),
     "base has none in docs/architecture.md, but links Qt6::Core"),
    ("Qt beside a folder of a program's row that says no Qt", {}, with_links("second_low", ["base", "Qt6::Core"]),
     "second_low has none in docs/architecture.md, but links Qt6::Core"),
    ("a system library that its row does not name", {}, with_links("mid", ["base", "PkgConfig::SANE"]),
     "mid links PkgConfig::SANE, which its row of docs/architecture.md does not allow"),
    ("Qt's printing counts as a system library", {}, with_links("mid", ["base", "Qt6::PrintSupport"]),
     "mid links Qt6::PrintSupport, which its row"),
    ("a library links a system library that its row names", {}, with_links("other", ["PkgConfig::SANE"]), None),
    ("a system library through a library that may link it", {},
     [(*t[:4], ["PkgConfig::SANE"]) if t[0] == "other" else t for t in with_links("mid", ["base", "other"])],
     "mid links PkgConfig::SANE through other, which its row"),
    ("a program's library, through a shared one", {},
     [(*t[:4], ["PkgConfig::SANE"]) if t[0] == "other" else t for t in with_links("top", ["mid", "other"])],
     "top links PkgConfig::SANE through other, which its row"),
    # A program is held to its row as its libraries are, whether it links a library itself or through one of ours.
    ("a program links a system library that its row does not name", {}, with_links("tool", ["top", "PkgConfig::SANE"]),
     "tool links PkgConfig::SANE, which its row"),
    ("a program links a library that brings one", {},
     [(*t[:4], ["PkgConfig::SANE"]) if t[0] == "other" else t for t in with_links("tool", ["top", "other"])],
     "tool links PkgConfig::SANE, which its row"),
    ("a program in a folder above its row's libraries", {},
     TARGETS + [("second", "EXECUTABLE", "src/second", [], ["second_high", "OpenSSL::SSL"])],
     "second links OpenSSL::SSL, which its row"),
    ("a program in no row", {}, TARGETS + [("stray", "EXECUTABLE", "src/stray", [], [])],
     "src/stray: stray is in no row of docs/architecture.md"),
    ("no tables to hold the libraries to", {"docs/architecture.md": None}, TARGETS,
     "docs/architecture.md is missing"),
    ("a row that gives no system libraries",
     {"docs/architecture.md": FILES["docs/architecture.md"].replace(" | libcrypto (`OpenSSL::Crypto`) |", " | |")},
     TARGETS, "src/base: its row of docs/architecture.md gives no system libraries"),
]

# How the listing may fail to show this project: name, what is done to it, what the check says.
CANNOT_LOOK = [
    ("every target of another checkout", "foreign", "lies under"),
    ("a listing of no library of the project", "tests only", "names no library of src/"),
    ("a CMake file newer than the listing", "stale", "is older than src/mid/CMakeLists.txt: configure the build again"),
]


def check(files, targets, spoil=None):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder) / "project"
        listed = pathlib.Path(folder) / "elsewhere" if spoil == "foreign" else root
        for name, text in {**FILES, **files}.items():
            if text is None:
                continue
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        (root / "build").mkdir()
        if spoil == "tests only":
            targets = [t for t in targets if t[1] == "EXECUTABLE"]
        lines = [f"{n}\t{kind}\t{listed / home}\t{';'.join(str(listed / s) for s in sources)}\t{';'.join(links)}\n"
                 for n, kind, home, sources, links in targets]
        (root / "build/targets.txt").write_text("".join(lines))
        if spoil == "stale":
            made = (root / "build/targets.txt").stat().st_mtime
            (root / "src/mid/CMakeLists.txt").write_text("")
            os.utime(root / "src/mid/CMakeLists.txt", (made + 5, made + 5))
        run = subprocess.run([sys.executable, LAYERS, root / "build/targets.txt", root], capture_output=True,
                             text=True)
        return run.returncode, run.stdout + run.stderr


class Layers(unittest.TestCase):
    def test_cases(self):
        for name, files, targets, fault in CASES:
            with self.subTest(name):
                code, said = check(files, targets)
                if fault is None:
                    self.assertEqual((code, said), (0, f"0 faults in the layers of {len(targets)} targets\n"))
                else:
                    self.assertEqual(code, 1, said)
                    self.assertIn(fault, said)

    def test_a_listing_it_cannot_look_at_fails(self):
        for name, spoil, fault in CANNOT_LOOK:
            with self.subTest(name):
                code, said = check({}, TARGETS, spoil)
                self.assertEqual(code, 1, said)
                self.assertIn(fault, said)
                self.assertRegex(said, r"the layers of \d+ targets were not checked")


if __name__ == "__main__":
    unittest.main()
