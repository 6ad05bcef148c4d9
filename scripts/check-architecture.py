#!/usr/bin/env python3
"""Holds docs/ARCHITECTURE.md's table of folders and their DEPS against the tree.

Three checks, each naming what disagrees:
  1. every library the CMake files declare (vidmo_library, vidmo_check_includes) has one row, under
     its own name, and no row names a folder that is no library;
  2. each row's links are the library's own DEPS in CMake, no more and no fewer;
  3. every '#include "folder/..."' of a library's files names its own folder or one the table
     lets it reach (its links, and theirs).
Usage: scripts/check-architecture.py [SOURCE_ROOT]   (exits 1 on a disagreement)
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
DOC = os.path.join(ROOT, "docs", "ARCHITECTURE.md")
SKIPPED = ("build", ".git", os.path.join("tests", "include_check", "tree"))


def skipped(relative):
    return any(relative == s or relative.startswith(s + os.sep) or relative.startswith("build") for s in SKIPPED)


def cmake_files():
    for folder, dirs, files in os.walk(ROOT):
        relative = os.path.relpath(folder, ROOT)
        if relative != "." and skipped(relative):
            dirs[:] = []
            continue
        if "CMakeLists.txt" in files:
            yield os.path.join(folder, "CMakeLists.txt")


def folder_of(argument, cmake_dir):
    argument = argument.replace("${CMAKE_CURRENT_SOURCE_DIR}", cmake_dir)
    path = argument if os.path.isabs(argument) else os.path.join(cmake_dir, argument)
    return os.path.relpath(os.path.normpath(path), ROOT).replace(os.sep, "/")


def cmake_libraries():
    """name -> (folder, linked names, exclude regex) for every library whose includes are checked."""
    libraries, links = {}, {}
    for path in cmake_files():
        text = re.sub(r"#[^\n]*", "", open(path, encoding="utf-8").read())
        cmake_dir = os.path.dirname(path)
        for name, body in re.findall(r"\bvidmo_library\(\s*(\w+)\s+([^)]*)\)", text):
            words = body.split()
            exclude = re.search(r'EXCLUDE\s+"([^"]*)"', body)
            deps = words[words.index("DEPS") + 1:] if "DEPS" in words else []
            libraries[name] = [folder_of(words[0], cmake_dir), set(deps),
                               exclude.group(1).replace("\\\\", "\\") if exclude else None]
        for name, directory in re.findall(r"\bvidmo_check_includes\(\s*(\w+)\s+([^)\s]+)\s*\)", text):
            libraries.setdefault(name, [folder_of(directory, cmake_dir), set(), None])
        for name, body in re.findall(r"\btarget_link_libraries\(\s*(\w+)\s+([^)]*)\)", text):
            links.setdefault(name, set()).update(w for w in body.split() if w not in ("PUBLIC", "PRIVATE", "INTERFACE"))
    for name, linked in links.items():
        if name in libraries:
            libraries[name][1] |= linked
    for entry in libraries.values():
        entry[1] = {d for d in entry[1] if d in libraries}
    return libraries


def table_rows(faults):
    """folder -> (library name, set of linked folders), from the DEPS table of the document."""
    rows = {}
    for number, line in enumerate(open(DOC, encoding="utf-8"), 1):
        cells = [c.strip() for c in line.strip().strip("|").split("|")] if line.startswith("| `") else []
        if len(cells) != 3 or not re.fullmatch(r"`[\w/]+/`", cells[0]):
            continue
        folder = cells[0].strip("`").rstrip("/")
        library = re.match(r"`(\w+)`", cells[1])
        deps = {d.rstrip("/") for d in re.findall(r"`([\w/]+/)`", cells[2])}
        if folder in rows:
            faults.append(f"docs/ARCHITECTURE.md:{number}: a second row for {folder}/")
        rows[folder] = (library.group(1) if library else "", deps, number)
    return rows


def reachable(folder, rows):
    reached, pending = {folder}, [folder]
    while pending:
        for dep in rows.get(pending.pop(), ("", set(), 0))[1]:
            if dep not in reached:
                reached.add(dep)
                pending.append(dep)
    return reached


def owning_folder(path, folders):
    best = ""
    for folder in folders:
        if (path + "/").startswith(folder + "/") and len(folder) > len(best):
            best = folder
    return best


def check_includes(libraries, rows, faults):
    folders = [entry[0] for entry in libraries.values()]
    include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
    for name, (folder, _, exclude) in sorted(libraries.items()):
        allowed = reachable(folder, rows)
        for base, dirs, files in os.walk(os.path.join(ROOT, folder)):
            dirs.sort()
            for file in sorted(files):
                path = os.path.join(base, file)
                shown = os.path.relpath(path, ROOT).replace(os.sep, "/")
                if not file.endswith((".h", ".cpp")) or owning_folder(shown, folders) != folder:
                    continue
                if exclude and re.search(exclude, path):
                    continue
                for number, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                    match = include.match(line)
                    if not match:
                        continue
                    header = match.group(1)
                    owner = owning_folder(header, folders)
                    if owner and owner not in allowed:
                        faults.append(f'{shown}:{number}: includes "{header}", but the table lets {folder}/ reach '
                                      f"only {', '.join(sorted(f + '/' for f in allowed))}")
                    elif not owner and "/" in header and os.path.isdir(os.path.join(ROOT, header.split("/")[0])):
                        faults.append(f'{shown}:{number}: includes "{header}", which belongs to no library')


def main():
    faults = []
    libraries = cmake_libraries()
    rows = table_rows(faults)
    by_folder = {entry[0]: name for name, entry in libraries.items()}
    for folder, name in sorted(by_folder.items()):
        if folder not in rows:
            faults.append(f"docs/ARCHITECTURE.md: no row for {folder}/ (library {name} in CMake)")
            continue
        library, deps, number = rows[folder]
        if library != name:
            faults.append(f"docs/ARCHITECTURE.md:{number}: {folder}/ is library {name} in CMake, the table says {library}")
        cmake_deps = {libraries[d][0] for d in libraries[name][1]}
        for missing in sorted(cmake_deps - deps):
            faults.append(f"docs/ARCHITECTURE.md:{number}: {folder}/ links {missing}/ in CMake; the row does not say so")
        for extra in sorted(deps - cmake_deps):
            faults.append(f"docs/ARCHITECTURE.md:{number}: the row of {folder}/ names {extra}/, which CMake does not link")
    for folder, (_, _, number) in sorted(rows.items()):
        if folder not in by_folder:
            faults.append(f"docs/ARCHITECTURE.md:{number}: {folder}/ is no library in CMake")
    check_includes(libraries, rows, faults)
    if faults:
        print("docs/ARCHITECTURE.md and the tree disagree:", *faults, sep="\n  ")
        print("Mend the table (docs/ARCHITECTURE.md, 'The dependency graph') or the code, whichever is wrong.")
        return 1
    print(f"docs/ARCHITECTURE.md's table matches the {len(by_folder)} libraries, their DEPS and every include")
    return 0


if __name__ == "__main__":
    sys.exit(main())
