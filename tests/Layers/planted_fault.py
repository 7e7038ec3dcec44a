#!/usr/bin/env python3
"""The module graph check catches each kind of fault it exists for.

Copies the tree's module folders (sources and CMake files only) into a scratch folder,
checks that the copy passes, then plants one fault at a time and expects the check to fail
naming it.
"""
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1])
CHECK = os.path.join(SOURCE, "tools", "checks", "check_layers.py")
AREAS = ["Engine", "T7Framework", "BRXGame", "ALBasicProtocolPack", "ZQSDK_Package", "audio", "tools", "apps"]

# (what is planted, file, text to add, text replaced or None to append, expected in the report)
CASES = [
    ("an upward include", "T7Framework/Config/GameConfig.cpp",
     '#include "T7Framework/launch/Entrance.h"\n', None,
     "T7Framework/Config/GameConfig.cpp: includes T7Framework/launch/Entrance.h, but t7_config does not list t7_launch"),
    ("a dependency nothing includes", "T7Framework/Config/CMakeLists.txt",
     "t7_module(t7_config DEPS t7_engine_core t7_engine_net)", "t7_module(t7_config DEPS t7_engine_core)",
     "t7_config lists t7_engine_net, but none of its files includes it"),
    ("a cycle", "T7Framework/Config/CMakeLists.txt",
     "t7_module(t7_config DEPS t7_engine_core t7_asset)", "t7_module(t7_config DEPS t7_engine_core)",
     "dependency cycle"),
    ("the engine using the shell", "Engine/Core/CMakeLists.txt",
     "t7_module(t7_engine_core DEPS t7_config ", "t7_module(t7_engine_core DEPS ",
     "engine module t7_engine_core uses t7_config"),
]


def copy_tree(dest):
    for area in AREAS:
        for folder, _, files in os.walk(os.path.join(SOURCE, area)):
            rel = os.path.relpath(folder, SOURCE)
            for f in files:
                if f.endswith((".cpp", ".h")) or f == "CMakeLists.txt":
                    os.makedirs(os.path.join(dest, rel), exist_ok=True)
                    shutil.copy(os.path.join(folder, f), os.path.join(dest, rel, f))


def run(root):
    r = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        clean = os.path.join(scratch, "clean")
        copy_tree(clean)
        code, out = run(clean)
        if code != 0:
            print("the unchanged copy fails the check:\n" + out)
            return 1
        for i, (what, path, text, replaced, expected) in enumerate(CASES):
            tree = os.path.join(scratch, f"case{i}")
            shutil.copytree(clean, tree)
            target = os.path.join(tree, path)
            body = open(target, encoding="utf-8").read()
            if replaced is None:
                body += text
            elif replaced in body:
                body = body.replace(replaced, text, 1)
            else:
                print(f"{what}: {path} no longer holds {replaced!r}; update this case")
                failures += 1
                continue
            open(target, "w", encoding="utf-8").write(body)
            code, out = run(tree)
            if code == 0 or expected not in out:
                print(f"{what}: not caught (exit {code}), expected {expected!r} in:\n{out}")
                failures += 1
            else:
                print(f"{what}: caught")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
