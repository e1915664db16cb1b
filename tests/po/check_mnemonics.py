#!/usr/bin/python3
"""The mnemonics of every catalogue: a message with one (an underscore before
a letter) keeps exactly one in each translation, and the mnemonics of one
dialog differ, its stock buttons (Cancel, OK, Help, in GTK 2's own
translation) included, and on GIMP 3 the buttons its procedure dialog adds
(Load Saved Settings, Save Settings, Reset, in libgimp's translation). Two
widgets of a dialog on the same letter make Alt+letter only move the focus
between them, so neither works at once.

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


def main(source):
    english = {label: label for labels in DIALOGS.values() for label in labels}
    check_language("en", english)
    for language in open(os.path.join(source, "po", "LINGUAS")).read().split():
        if not language.startswith("#"):
            check_language(language, catalogue(os.path.join(source, "po", language + ".po")))
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
