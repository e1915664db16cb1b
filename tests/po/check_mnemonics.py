#!/usr/bin/python3
"""The mnemonics of every catalogue: a message with one (an underscore before
a letter) keeps exactly one in each translation, and the mnemonics of one
dialog differ, its stock buttons (Cancel, OK, Help, in GTK 2's own
translation) included, and on GIMP 3 the buttons its procedure dialog adds
(Load Saved Settings, Save Settings, Reset, in libgimp's translation). Two
widgets of a dialog on the same letter make Alt+letter only move the focus
between them, so neither works at once. The same holds for the object
select's item in GIMP 2.10's Select menu, beside GIMP's own items there.

Usage: check_mnemonics.py SOURCE
"""
import gettext
import os
import re
import sys

# The labels with a mnemonic that one GIMP 2.10 dialog shows together.
DIALOGS = {
    "the object dialog": ["S_moothness:", "Re_ach:", "_Effort:", "Edge _pull:",
                          "_Keep the outline as a path", "Clear h_ints"],
    "the options dialog": ["E_dge map", "_Edge-stopping force", "_Gaussian blur"],
}
STOCK_BUTTONS = ["_Cancel", "_OK", "_Help"]  # gimp_dialog_new's, from GTK 2's stock
# GIMP 3's procedure dialog shows these beside each dialog's labels.
GIMP3_BUTTONS = ["_Load Saved Settings", "_Save Settings", "_Reset", "_Cancel", "_OK", "_Help"]
GIMP3_DIALOGS = ["the object dialog", "the options dialog"]
# GIMP 2.10's Select menu as image-menu.xml and the scripts it ships lay it
# out (text domain, context, label), which the object select joins. The
# menu's key and then the item's letter run it only while no other item of
# the menu has that letter: GTK then moves between them instead. "From Path"
# counts whenever the image has a path, one of the starts the object select
# takes.
SELECT_MENU = [
    ("gimp20", "select-action", "_All"), ("gimp20", "select-action", "_None"),
    ("gimp20", "select-action", "_Invert"), ("gimp20", "select-action", "_Float"),
    ("gimp20", "tools-action", "_By Color"), ("gimp20", "vectors-action", "Fr_om Path"),
    ("gimp20", "dialogs-action", "_Selection Editor"), ("gimp20", "select-action", "Fea_ther..."),
    ("gimp20", "select-action", "_Sharpen"), ("gimp20", "select-action", "S_hrink..."),
    ("gimp20", "select-action", "_Grow..."), ("gimp20", "select-action", "Bo_rder..."),
    ("gimp20", "select-action", "Re_move Holes"), ("gimp20-script-fu", None, "_Distort..."),
    ("gimp20-script-fu", None, "Rounded R_ectangle..."),
    ("gimp20", "quick-mask-action", "Toggle _Quick Mask"),
    ("gimp20", "select-action", "Save to _Channel"), ("gimp20", "vectors-action", "To _Path"),
]
# GIMP 3's Select menu (image-menu.ui and its scripts): the same items,
# with paths-action for vectors-action and a Float submenu.
GIMP3_SELECT_MENU = [
    ("gimp30", "paths-action" if context == "vectors-action" else
     "view-action" if label == "_Float" else context, label)
    if domain == "gimp20" else ("gimp30-script-fu", context, label)
    for domain, context, label in SELECT_MENU
]
# The plug-in's own items there, read from the source that registers them.
SELECT_MENU_SOURCE = "core/procedures/object_registration.h"
SELECT_MENU_LABEL = re.compile(r'OBJECT_MENU_LABEL\s*=\s*N_\("([^"]*)"\)')
OWN_SELECT_ITEMS = []
MNEMONIC = re.compile(r"_(?!_)(.)")

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def unquote(line):
    return line[line.index('"') + 1:line.rindex('"')].encode().decode("unicode_escape").encode(
        "latin-1").decode("utf-8")


def catalogue(path):
    """msgid -> msgstr of the live entries (obsolete ones start with #~)."""
    entries, key, current = {}, None, {}
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith(("msgid ", "msgstr ")):
            key = line.split(" ", 1)[0]
            if key == "msgid" and "msgstr" in current:
                entries[current["msgid"]] = current["msgstr"]
                current = {}
            current[key] = unquote(line)
        elif line.startswith('"') and key:
            current[key] += unquote(line)
        else:
            key = None
    if "msgstr" in current:
        entries[current["msgid"]] = current["msgstr"]
    entries.pop("", None)
    return entries


def mnemonics(text):
    return [m.group(1).lower() for m in MNEMONIC.finditer(text)]


def stock_labels(language):
    if language == "en":
        return STOCK_BUTTONS
    try:
        gtk = gettext.translation("gtk20", "/usr/share/locale", [language])
    except OSError:
        # Where GTK 2 is not installed (the GIMP 3 root) the 2.10 dialogs'
        # buttons are unknown: only the plug-in's own labels are compared.
        print(f"note no GTK 2 catalogue for {language}: stock buttons left out")
        return []
    return [gtk.pgettext("Stock label", label) for label in STOCK_BUTTONS]


def gimp3_labels(language):
    if language == "en":
        return GIMP3_BUTTONS
    try:
        gimp = gettext.translation("gimp30-libgimp", "/usr/share/locale", [language])
    except OSError:
        # Where GIMP 3 is not installed (the 2.10 machine) its buttons'
        # translations are unknown: the GIMP 3 root checks them.
        print(f"note no GIMP 3 catalogue for {language}: its buttons left out")
        return []
    return [gimp.gettext(label) for label in GIMP3_BUTTONS]


def select_menu_labels(language, menu, host):
    if language == "en":
        return [label for _, _, label in menu]
    try:
        domains = {domain: gettext.translation(domain, "/usr/share/locale", [language])
                   for domain in {domain for domain, _, _ in menu}}
    except OSError:
        print(f"note no {host} catalogue for {language}: its Select menu left out")
        return []
    return [domains[domain].pgettext(context, label) if context else domains[domain].gettext(label)
            for domain, context, label in menu]


def check_select_menu(language, texts):
    for own in OWN_SELECT_ITEMS:
        check(own in texts, f"{language}: the Select menu item \"{own}\" is translated")
    shown = [texts[own] for own in OWN_SELECT_ITEMS if own in texts]
    for menu, host in ((SELECT_MENU, "GIMP 2.10"), (GIMP3_SELECT_MENU, "GIMP 3")):
        items = select_menu_labels(language, menu, host)
        for text in shown if items else []:
            letter = (mnemonics(text) or ["?"])[0]
            others = [label for label in items if (mnemonics(label) or [None])[0] == letter]
            check(not others, f"{language}: \"{text}\" has a letter of its own in {host}'s Select "
                  "menu" + ("" if not others else ", not one shared with " + ", ".join(others)))


def check_clashes(language, dialog, shown, host):
    letters = [(mnemonics(text) or ["?"])[0] for text in shown]
    clashes = sorted({f"\"{a}\" and \"{b}\" on {la}" for i, (a, la) in enumerate(zip(shown, letters))
                      for b, lb in zip(shown[i + 1:], letters[i + 1:]) if la == lb})
    check(not clashes, f"{language}: {dialog}'s mnemonics differ{host}"
          + ("" if not clashes else ": " + "; ".join(clashes)))


def check_language(language, texts):
    for msgid, msgstr in sorted(texts.items()):
        if mnemonics(msgid):
            check(len(mnemonics(msgstr)) == 1,
                  f"{language}: \"{msgstr}\" keeps the one mnemonic of \"{msgid}\"")
    buttons = stock_labels(language)
    gimp3_buttons = gimp3_labels(language)
    for dialog, labels in DIALOGS.items():
        shown = [texts.get(label) for label in labels]
        check(None not in shown, f"{language}: {dialog}'s labels are all translated")
        shown = [text for text in shown if text]
        check_clashes(language, dialog, shown + buttons, "")
        if dialog in GIMP3_DIALOGS and gimp3_buttons:
            check_clashes(language, dialog, shown + gimp3_buttons, " on GIMP 3")
    check_select_menu(language, texts)


def main(source):
    OWN_SELECT_ITEMS.extend(
        SELECT_MENU_LABEL.findall(open(os.path.join(source, SELECT_MENU_SOURCE)).read()))
    check(len(OWN_SELECT_ITEMS) == 1, f"{SELECT_MENU_SOURCE} names the object select's menu label")
    english = {label: label for labels in list(DIALOGS.values()) + [OWN_SELECT_ITEMS]
               for label in labels}
    check_language("en", english)
    for language in open(os.path.join(source, "po", "LINGUAS")).read().split():
        if not language.startswith("#"):
            check_language(language, catalogue(os.path.join(source, "po", language + ".po")))
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
