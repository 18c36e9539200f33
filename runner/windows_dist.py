#!/usr/bin/env python3
"""Lays out the Windows folder as it ships: the host program and its plug-in DLLs, the engine,
every Qt and compiler runtime DLL they need (found by walking the import tables), Qt's platform,
style, TLS, image and media plug-ins, and "data" with the module, the assets and the fonts.
Executables and libraries are stripped. The folder is made anew each time."""
import argparse
import glob
import os
import shutil
import subprocess
import sys

PREFIX = "x86_64-w64-mingw32"
# Qt plug-ins beside the program, in the folders Qt looks for them.
QT_PLUGINS = {
    "platforms": ["qwindows.dll"],
    "styles": ["qwindowsvistastyle.dll"],
    "tls": ["qschannelbackend.dll"],
    "imageformats": ["qjpeg.dll", "qgif.dll", "qico.dll"],
    "multimedia": ["windowsmediaplugin.dll"],
}
REQUIRED_PLUGINS = {"platforms/qwindows.dll", "styles/qwindowsvistastyle.dll",
                    "tls/qschannelbackend.dll"}
RUNTIME = ["libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"]
KATEX = "/usr/share/fonts/truetype/katex"
# Debian's colour emoji face: the module loads it as a scalable face, so emoji take the size of
# the text around them.
EMOJI = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"


def tool(name):
    path = shutil.which(f"{PREFIX}-{name}")
    if not path:
        sys.exit(f"windows_dist: {PREFIX}-{name} is missing (run scripts/setup)")
    return path


def imports(objdump, path):
    output = subprocess.run([objdump, "-p", path], check=True, capture_output=True,
                            text=True, errors="replace").stdout
    return [line.split("DLL Name:", 1)[1].strip() for line in output.splitlines()
            if "DLL Name:" in line]


def runtime_folders(compiler):
    folders = []
    for name in RUNTIME:
        found = subprocess.run([compiler, f"-print-file-name={name}"], capture_output=True,
                               text=True).stdout.strip()
        if os.path.isabs(found) and os.path.exists(found):
            folders.append(os.path.dirname(found))
    folders.append(f"/usr/{PREFIX}/lib")
    return folders


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host-bin", required=True)
    parser.add_argument("--app-bin", required=True)
    parser.add_argument("--qt", required=True)
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    objdump, strip = tool("objdump"), tool("strip")

    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    data = os.path.join(out, "data")
    os.makedirs(os.path.join(data, "assets"))
    os.makedirs(os.path.join(data, "fonts"))

    shipped = ["tovrel_teacher_app.exe"] + sorted(
        os.path.basename(p) for p in glob.glob(os.path.join(args.host_bin, "*_plugin.dll")))
    for name in shipped:
        shutil.copy2(os.path.join(args.host_bin, name), out)
    shutil.copy2(os.path.join(args.app_bin, "tovrel_engine.dll"), out)
    shutil.copy2(os.path.join(args.app_bin, "data", "app.so"), data)
    for font in sorted(glob.glob(os.path.join(KATEX, "KaTeX_*.ttf"))):
        shutil.copy2(font, os.path.join(data, "fonts"))
    if not os.path.exists(EMOJI):
        sys.exit(f"windows_dist: {EMOJI} is missing (run scripts/setup)")
    shutil.copy2(EMOJI, os.path.join(data, "fonts"))

    qt_plugins = os.path.join(args.qt, "plugins")
    for folder, names in QT_PLUGINS.items():
        for name in names:
            source = os.path.join(qt_plugins, folder, name)
            if not os.path.exists(source):
                if f"{folder}/{name}" in REQUIRED_PLUGINS:
                    sys.exit(f"windows_dist: Qt plug-in {folder}/{name} is missing in {args.qt}")
                continue
            os.makedirs(os.path.join(out, folder), exist_ok=True)
            shutil.copy2(source, os.path.join(out, folder))
    # Plug-ins and everything else are found beside the program, never in the build machine's
    # Qt folder.
    with open(os.path.join(out, "qt.conf"), "w", newline="\r\n") as conf:
        conf.write("[Paths]\nPrefix = .\nPlugins = .\n")

    # Every DLL that something in the folder imports and that Qt or the compiler provides.
    providers = [os.path.join(args.qt, "bin")] + runtime_folders(args.compiler)
    present = {name.lower() for name in os.listdir(out)}
    pending = [p for p in glob.glob(os.path.join(out, "**", "*"), recursive=True)
               if p.lower().endswith((".exe", ".dll", ".so"))]
    while pending:
        for name in imports(objdump, pending.pop()):
            if name.lower() in present:
                continue
            source = next((os.path.join(f, name) for f in providers
                           if os.path.exists(os.path.join(f, name))), None)
            if source:  # otherwise a system DLL
                shutil.copy2(source, out)
                present.add(name.lower())
                pending.append(os.path.join(out, name))
    for name in RUNTIME:
        if name.lower() not in present:
            sys.exit(f"windows_dist: {name} was not found among {providers}")

    for path in glob.glob(os.path.join(out, "**", "*"), recursive=True):
        if path.lower().endswith(".exe"):
            subprocess.run([strip, "--strip-all", path], check=True)
        elif path.lower().endswith((".dll", ".so")):
            subprocess.run([strip, "--strip-unneeded", path], check=True)
    size = sum(os.path.getsize(p) for p in glob.glob(os.path.join(out, "**", "*"), recursive=True)
               if os.path.isfile(p))
    print(f"windows_dist: {out} ({size / 1e6:.0f} MB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
