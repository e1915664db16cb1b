#!/usr/bin/python3
"""Checks an installed Vilo against what GIMP recorded of it in pluginrc.

GIMP keeps a plug-in's texts in pluginrc as registered (untranslated) with the
text domain and catalogue folder the plug-in registered, and translates them
with that domain and folder when it builds its menus; help ids are resolved
through the help domain's folder, FOLDER/LANG/gimp-help.xml, as GIMP's help
plug-in does. This script repeats both lookups on GIMP's own record.

Usage: installed_plugin.py help PLUGINRC GIMP_DIR SOURCE_DIR
       installed_plugin.py translations PLUGINRC GIMP_DIR LANG TEXT=EXPECTED...
"""
import gettext
import html.parser
import os
import re
import sys
import urllib.parse
import xml.etree.ElementTree as ET

DOMAIN = "gimp20-plugin-vilo"
HELP_DOMAIN = "https://vilo.example.org/help"
SYSTEM_LOCALE_DIR = "/usr/share/locale"  # gimp_locale_directory() on Debian

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)
    return condition


def tokens(text):
    # pluginrc is a list of S-expressions of parentheses, symbols and strings.
    for match in re.finditer(r'"((?:[^"\\]|\\.)*)"|([()])|([^\s()"]+)', text):
        if match.group(1) is not None:
            yield ("string", re.sub(r"\\(.)", r"\1", match.group(1)))
        elif match.group(2):
            yield (match.group(2), None)
        else:
            yield ("symbol", match.group(3))


def parse(text):
    stack = [[]]
    for kind, value in tokens(text):
        if kind == "(":
            stack.append([])
        elif kind == ")":
            done = stack.pop()
            stack[-1].append(done)
        else:
            stack[-1].append(value)
    return stack[0]


def expand(path, gimp_dir):
    """GIMP writes its own folders in pluginrc as variables."""
    prefix = os.popen("pkg-config --variable=prefix gimp-2.0").read().strip() or "/usr"
    for name, value in (("gimp_dir", gimp_dir), ("gimp_installation_dir", prefix),
                        ("gimp_data_dir", os.path.join(prefix, "share", "gimp", "2.0"))):
        path = path.replace("${%s}" % name, value)
    return path


def vilo_plugin_def(pluginrc, gimp_dir):
    for form in parse(open(pluginrc, encoding="utf-8", errors="replace").read()):
        if isinstance(form, list) and form and form[0] == "plug-in-def":
            if form[1].endswith("/vilo/vilo"):
                return form
    return None


def children(form, head):
    return [f for f in form if isinstance(f, list) and f and f[0] == head]


def procedures(plugin_def):
    # (proc-def NAME TYPE BLURB HELP AUTHOR COPYRIGHT DATE MENU-LABEL ...)
    return [{"name": p[1], "blurb": p[3], "help": p[4], "label": p[8]}
            for p in children(plugin_def, "proc-def")]


def source_help_ids(source_dir):
    """Help ids that dialogs pass, read from the hosts' sources."""
    ids = set()
    pattern = re.compile(r'gimp_standard_help_func,\s*"([^"]+)"|HELP_ID\w*\s*=\s*"([^"]+)"')
    for host in ("gimp2", "gimp3"):
        folder = os.path.join(source_dir, host)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if name.endswith((".cpp", ".h", ".c")):
                text = open(os.path.join(folder, name), encoding="utf-8").read()
                for match in pattern.finditer(text):
                    ids.add(match.group(1) or match.group(2))
    return ids


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.targets, self.anchors = [], set()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.anchors.add(attrs["id"])
        for key in ("href", "src"):
            if key in attrs:
                self.targets.append(attrs[key])


def check_page_links(page):
    """Every local link and picture of a page resolves, anchors included."""
    parser = Links()
    parser.feed(open(page, encoding="utf-8").read())
    for target in parser.targets:
        url = urllib.parse.urlparse(target)
        if url.scheme or url.netloc:
            continue
        path = os.path.normpath(os.path.join(os.path.dirname(page), url.path)) if url.path else page
        if not check(os.path.isfile(path), f"{os.path.basename(page)}: {target} exists"):
            continue
        if url.fragment and path.endswith(".html"):
            other = Links()
            other.feed(open(path, encoding="utf-8").read())
            check(url.fragment in other.anchors, f"{os.path.basename(page)}: anchor {target}")


def check_help(pluginrc, gimp_dir, source_dir):
    plugin = vilo_plugin_def(pluginrc, gimp_dir)
    if not check(plugin is not None, "GIMP recorded the plug-in"):
        return
    helps = [h for h in children(plugin, "help-def") if h[1] == HELP_DOMAIN]
    if not check(len(helps) == 1, f"one help domain {HELP_DOMAIN}"):
        return
    uri = urllib.parse.urlparse(expand(helps[0][2], gimp_dir))
    check(uri.scheme == "file", f"the help domain is a local folder ({helps[0][2]})")
    folder = urllib.parse.unquote(uri.path)
    help_map = os.path.join(folder, "en", "gimp-help.xml")
    if not check(os.path.isfile(help_map), f"{help_map} exists"):
        return
    root = ET.parse(help_map).getroot()
    check(root.tag == "gimp-help", "the map's root is gimp-help")
    pages = {item.get("id"): item.get("ref") for item in root.findall("help-item")}
    missing = root.find("help-missing")
    check(missing is not None and os.path.isfile(os.path.join(folder, "en", missing.get("ref"))),
          "the page for unknown ids exists")

    ids = {p["name"] for p in procedures(plugin)} | source_help_ids(source_dir)
    check(len(ids) >= 2, "help ids found: " + ", ".join(sorted(ids)))
    for help_id in sorted(ids):
        ref = pages.get(help_id)
        if check(ref is not None, f"help id {help_id} has a page"):
            check(os.path.isfile(os.path.join(folder, "en", ref)), f"{help_id} -> {ref} is installed")
    for ref in sorted(set(pages.values()) | {missing.get("ref") if missing is not None else ""}):
        if ref and os.path.isfile(os.path.join(folder, "en", ref)):
            check_page_links(os.path.join(folder, "en", ref))


def check_translations(pluginrc, gimp_dir, language, expectations):
    plugin = vilo_plugin_def(pluginrc, gimp_dir)
    if not check(plugin is not None, "GIMP recorded the plug-in"):
        return
    locales = [l for l in children(plugin, "locale-def") if l[1] == DOMAIN]
    if not check(len(locales) == 1, f"text domain {DOMAIN} recorded"):
        return
    folder = expand(locales[0][2], gimp_dir) if len(locales[0]) > 2 else SYSTEM_LOCALE_DIR
    try:
        catalogue = gettext.translation(DOMAIN, localedir=folder, languages=[language])
    except OSError:
        check(False, f"a {language} catalogue of {DOMAIN} in {folder}")
        return
    expected = dict(e.split("=", 1) for e in expectations)
    for procedure in procedures(plugin):
        for field in ("label", "blurb", "help"):
            text = procedure[field]
            shown = catalogue.gettext(text)
            check(shown != text, f"{procedure['name']} {field} \"{text}\" shows as \"{shown}\"")
            if text in expected:
                check(shown == expected[text], f"\"{text}\" is \"{expected[text]}\"")


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "help":
        check_help(*sys.argv[2:5])
    else:
        check_translations(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    print(f"{len(failures)} failed")
    sys.exit(1 if failures else 0)
