#!/usr/bin/env python3
"""Keeps misspelt texts that were mended once from coming back into the program's sources.

The program's own texts are written in the backtick notation of the data code page (a` is ą,
x` is ż, z` is ź ...). Each form below was once in a message, title or key-help line and was
mended; a source that holds it again is flagged. The tests are not read: a test may name a
misspelt form to check that it is gone from a screen.

Usage: check_spelling.py [root]; prints each place as file:line: form and exits 1 when there
is any.
"""
import os
import sys

# Misspelt form -> the right one (shown with the place).
MISSPELT = {
    "Wprowadx`": "Wprowadz`",
    "Przejdx`": "Przejdz`",
    "Sprawdx`": "Sprawdz`",
    "zdefinowanych": "zdefiniowanych",
    "Nezdefiniowana": "Niezdefiniowana",
    "upowaz`nion": "upowax`nion",
    "przezdmiot": "przedmiot",
    "Dokuemtn": "Dokument",
    "benificjenta": "beneficjenta",
    "komuputera": "komputera",
    "komunikacujnego": "komunikacyjnego",
    "Komunkacja": "Komunikacja",
    "inedksowaniem": "indeksowaniem",
    "wszytkie": "wszystkie",
    "Narzedzia": "Narze`dzia",
    "zmienic``": "zmienic`",
    "Bla`d ": "Bl`a`d ",
    "nie zostala ": "nie zostal`a ",
    "nie moz`na": "nie mox`na",
    "Nie usuwac x`adnych": "Nie usuwac` x`adnych",
    "powiodl`a sie ": "powiodl`a sie` ",
    "powiodl`a sie.": "powiodl`a sie`.",
    "dla ktorych": "dla kto`rych",
    "Nacisnij ": "Nacis`nij ",
    "zapisu lini ": "zapisu linii ",
}
# Places whose text is the form's own title as written, the misspelling included: the group-entry
# window of a price list and the customer's price-list form are titled "Wprowadx` dane".
KEPT = {
    os.path.join("goods", "pricelists", "group_window.cpp"): {"Wprowadx`"},
    os.path.join("goods", "pricelists", "customer_lists.cpp"): {"Wprowadx`"},
}
SKIP_DIRS = {".git", "tests", "bench"}
SOURCES = (".cpp", ".h", ".menu", ".xml", ".ini")


def places(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(folder, name)
            kept = KEPT.get(os.path.relpath(path, root), set())
            with open(path, encoding="latin-1") as f:
                for number, line in enumerate(f, 1):
                    for wrong, right in MISSPELT.items():
                        if wrong in line and wrong not in kept:
                            yield os.path.relpath(path, root), number, wrong, right


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = list(places(root))
    for path, number, wrong, right in found:
        print(f'{path}:{number}: "{wrong}" is misspelt, write "{right}"')
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
