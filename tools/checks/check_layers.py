#!/usr/bin/env python3
"""Keeps the module graph one-way and honest.

Every library declared with t7_module() lists the modules it uses. This check reads those
lists and every #include "..." line of the modules' sources, and fails when
  - a file includes a header of a module that its library does not list,
  - a library lists a module that none of its files includes,
  - the listed dependencies form a cycle, or
  - an engine module (Engine/) uses a module of the shell or of the tools.
A plain library is the module's files except its Lua wrappers (*_lua.cpp, *_lua.h), which
form <name>_lua and may use, besides their own list (LUA_DEPS), the plain library, what it
lists, and the binding layer.

Usage: check_layers.py [SOURCE_ROOT]   (exit status 1 and one line per fault on failure)
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
SOURCE_AREAS = ["Engine", "T7Framework", "BRXGame", "ALBasicProtocolPack", "ZQSDK_Package", "audio", "tools", "apps"]
BINDING_LAYER = "t7_engine_lua"

MODULE_CALL = re.compile(r"\bt7_module\s*\(([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def strip_comments(cmake_text):
    return "\n".join(line.split("#", 1)[0] for line in cmake_text.splitlines())


def read_modules():
    """{folder (relative): (name, deps, lua_deps)} for every t7_module() call."""
    modules = {}
    for area in SOURCE_AREAS:
        for folder, _, files in os.walk(os.path.join(ROOT, area)):
            if "CMakeLists.txt" not in files:
                continue
            text = strip_comments(open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8").read())
            for call in MODULE_CALL.finditer(text):
                words = call.group(1).split()
                name, deps, lua_deps, into = words[0], [], [], None
                for w in words[1:]:
                    if w in ("DEPS", "LUA_DEPS"):
                        into = deps if w == "DEPS" else lua_deps
                    elif into is not None:
                        into.append(w)
                rel = os.path.relpath(folder, ROOT).replace(os.sep, "/")
                modules[rel] = (name, [d for d in deps if d.startswith("t7_")], [d for d in lua_deps if d.startswith("t7_")])
    return modules


def owner_folder(path, folders):
    """The module folder that holds `path` (the longest matching folder), or None."""
    best = None
    for f in folders:
        if path.startswith(f + "/") and (best is None or len(f) > len(best)):
            best = f
    return best


def is_lua_file(path):
    base = os.path.basename(path)
    return base.endswith("_lua.cpp") or base.endswith("_lua.h")


def main():
    modules = read_modules()
    folders = list(modules)
    by_name = {name: folder for folder, (name, _, _) in modules.items()}
    faults = []

    def library_of(path):
        folder = owner_folder(path, folders)
        if folder is None:
            return None
        name = modules[folder][0]
        return name + "_lua" if is_lua_file(path) else name

    allowed, listed = {}, {}
    for folder, (name, deps, lua_deps) in modules.items():
        allowed[name] = set(deps) | {name}
        allowed[name + "_lua"] = set(deps) | set(lua_deps) | {name, name + "_lua", BINDING_LAYER}
        listed[name] = set(deps)
        listed[name + "_lua"] = set(lua_deps)
        for dep in deps + lua_deps:
            if dep not in by_name and not (dep.endswith("_lua") and dep[:-4] in by_name):
                faults.append(f"{folder}/CMakeLists.txt: {name} lists {dep}, which no t7_module() declares")

    used = {lib: set() for lib in allowed}
    for folder in folders:
        for sub, dirs, files in os.walk(os.path.join(ROOT, folder)):
            rel_sub = os.path.relpath(sub, ROOT).replace(os.sep, "/")
            if rel_sub != folder and owner_folder(rel_sub + "/x", folders) != folder:
                continue  # a nested module folder checks itself
            for f in files:
                if not f.endswith((".cpp", ".h")):
                    continue
                path = f"{rel_sub}/{f}"
                lib = library_of(path)
                text = open(os.path.join(ROOT, path), encoding="utf-8", errors="replace").read()
                for target in INCLUDE.findall(text):
                    target_lib = library_of(target)
                    if target_lib is None or target_lib == lib:
                        continue
                    if target_lib in allowed[lib]:
                        used[lib].add(target_lib)
                        continue
                    faults.append(f"{path}: includes {target}, but {lib} does not list {target_lib}")

    for lib, deps in listed.items():
        for dep in sorted(deps - used[lib]):
            # A Lua wrapper library may list another module's wrappers only to link their
            # registrations; those it need not include.
            if lib.endswith("_lua") and dep.endswith("_lua"):
                continue
            faults.append(f"{by_name[lib if lib in by_name else lib[:-4]]}/CMakeLists.txt: "
                          f"{lib} lists {dep}, but none of its files includes it")

    # Engine modules stand in for the engine: they know nothing of what is built on them.
    for folder, (name, deps, lua_deps) in modules.items():
        if folder.startswith("Engine/"):
            for dep in deps + lua_deps:
                dep_plain = dep if dep in by_name else dep[:-4]
                if dep_plain in by_name and not by_name[dep_plain].startswith("Engine/"):
                    faults.append(f"{folder}/CMakeLists.txt: engine module {name} uses {dep}, which is not part of the engine")

    # Cycles in the declared graph (plain and Lua libraries as separate nodes).
    graph = {lib: sorted((listed[lib] | ({lib[:-4]} if lib.endswith("_lua") else set())) & set(allowed)) for lib in allowed}
    state, stack = {}, []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in graph[node]:
            if state.get(nxt) == 1:
                cycle = stack[stack.index(nxt):] + [nxt]
                faults.append("dependency cycle: " + " -> ".join(cycle))
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node)

    for f in faults:
        print(f)
    if faults:
        print(f"module graph check: {len(faults)} fault(s)")
        return 1
    print(f"module graph check: {len(modules)} modules, includes agree with their dependency lists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
