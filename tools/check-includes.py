#!/usr/bin/env python3
"""Fails when an #include runs against the house's directions.

  tools/check-includes.py [ROOT]     (ROOT defaults to the repository)

Reads every source under ROOT/src (tests and benchmarks assemble their fixtures from any layer
and are not held to it). Prints one line per forbidden
include and exits 1 when there is any.

The rules:
  - layers, lowest first: platform, kits, game, content, app; a file includes its own layer and
    the layers below it;
  - the game folders are ordered too, so that no two of them can include each other;
  - inside platform each module includes only the modules listed for it below;
  - a third-party library's headers are included only inside the module that wraps it.
"""
import os
import re
import sys

LAYERS = ["platform", "kits", "game", "content", "app"]

# Lowest first: a folder includes only those before it (and itself).
GAME_FOLDERS = ["progress", "services", "combat", "vehicles", "player", "gameplay", "world",
                "tutorial", "frontend"]

PLATFORM_MODULES = {
    "core": set(),
    "storage": {"core"},
    "audio": {"core"},
    "anim": {"core"},
    "fx": {"core"},
    "ui": {"core"},
    "app": {"core"},
    "sdk": {"core"},
    "physics": {"core"},
    "nav": {"core", "physics"},
    "render": {"core"},
    "drivers": {"core", "audio", "storage", "render", "ui"},
}

# System headers that belong to one module only.
THIRD_PARTY = [
    (re.compile(r"^(SDL[^/]*\.h|SDL2/)"), "drivers"),
    (re.compile(r"^sqlite3\.h$"), "drivers"),
    (re.compile(r"^(GL|KHR)/"), "render"),
    (re.compile(r"^(btBullet|BulletCollision/|BulletDynamics/|LinearMath/|bullet/)"), "physics"),
    # Recast*, Detour* (crowd and tile cache included), the debug-draw helpers, or any of them
    # through their folder.
    (re.compile(r"^(Recast|Detour|DebugDraw\.h$|recastnavigation/)"), "nav"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE = (".h", ".hpp", ".cpp", ".cc")


def place(rel):
    """(layer, part) of a path under src/: part is the game folder or platform module."""
    parts = rel.split("/")
    top = parts[0]
    if top == "platform":
        return "platform", parts[1] if len(parts) > 2 else None
    if top in GAME_FOLDERS:
        return "game", top
    if top in LAYERS:
        return top, None
    return None, None


def forbidden(src_rel, target):
    """Why including `target` (a project path) from src_rel is forbidden, or None."""
    layer, part = place(src_rel)
    tlayer, tpart = place(target)
    if layer is None or tlayer is None:
        return None
    if LAYERS.index(tlayer) > LAYERS.index(layer):
        return f"{layer} includes {tlayer}, a layer above it"
    if layer == tlayer == "game" and GAME_FOLDERS.index(tpart) > GAME_FOLDERS.index(part):
        return f"game folder {part} includes {tpart}, which stands above it"
    if layer == tlayer == "platform" and part != tpart:
        if part not in PLATFORM_MODULES:
            return f"platform/{part} is not a module of the engine"
        if tpart not in PLATFORM_MODULES[part]:
            return f"platform module {part} may not include platform/{tpart}"
    return None


def third_party(src_rel, header):
    layer, part = place(src_rel)
    for pattern, owner in THIRD_PARTY:
        if pattern.search(header) and not (layer == "platform" and part == owner):
            return f"<{header}> belongs to platform/{owner} only"
    return None


def check(root):
    faults = []
    for base in ("src",):
        top = os.path.join(root, base)
        for folder, dirs, files in os.walk(top):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, top).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        quote, header = m.groups()
                        why = forbidden(rel, header) if quote == '"' else third_party(rel, header)
                        if why:
                            close = ">" if quote == "<" else '"'
                            faults.append(f"{base}/{rel}:{number}: #include {quote}{header}{close}: {why}")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    if not os.path.isdir(os.path.join(root, "src")):
        print(f"check-includes: no src folder under {root}", file=sys.stderr)
        return 2
    faults = check(root)
    for f in faults:
        print(f)
    if faults:
        print(f"check-includes: {len(faults)} include(s) against the house's directions")
        return 1
    print("check-includes: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
