/*
 * Holds the texts, hot letters and help lines of the five menus in one list and spreads them over
 * the toolkit's menu tables. Each row carries its own menu and item number, and FillMenuTables
 * uses that pair as the index into three parallel tables: text, help line and item code. The list
 * is kept in UTF-8 and converted to code page 437 on the way. FillDefaults replaces the state's
 * Menus with new tables, so those have to be filled after it.
 */
#include "measure/menus.hpp"

#include "platform/pc/cp437.hpp"

namespace measure {

namespace {

// One row for a menu title, an item or a dash between items.
struct MenuEntry {
    // Item 0 is the menu's title on the bar. Dashes take item numbers too, so in menu 0 the item
    // after "Meßebene Wählen" is number 3, not 2. Dispatch looks up commands by the same pair, so
    // inserting or removing a row and renumbering those behind it means changing the dispatch
    // table as well.
    int16_t Menu, Item;
    // A lone "-" parts two groups of items; such rows have an empty help text and hot position 0.
    const char* Text;  // UTF-8
    // Counted in characters, not in UTF-8 bytes: in "Meßebene Wählen" the W is at 9, although the
    // two-byte ß puts it at byte 10. This fits the converted text, where ß and the umlauts take
    // one byte each.
    int16_t Hot;       // 0-based position of the hot letter
    // Empty for titles and dashes.
    const char* Help;  // UTF-8, shown on row 25
};

// Every text and help line as the program shows it, blanks included.
const MenuEntry kEntries[] = {
    // Menu 0
    {0, 0, "Messen     ", 0, ""},
    {0, 1, "Meßebene Wählen (auch:TAB)", 9, " Wahl der Ebene (Kanal im Rechner) zum Laden/Speichern und Darstellen           "},
    {0, 2, "-", 0, ""},
    {0, 3, "Meßoptionen laden", 12, " Laden eines Satzes von Voreinstellungen für alle Meßebenen zur Meßwertaufnahme"},
    {0, 4, "-", 0, ""},
    {0, 5, "Meßgröße/Bereich", 9, " Voreinstellen bzw. Ändern von Meßgröße bzw. Meßbereich  (Anzeige: Oben rechts) "},
    {0, 6, "Voreinstellung für Meßreihe", 0, " Eingabe und Kontrolle der Randbedingungen (auch Wandler etc.) für die Meßreihe "},
    {0, 7, "-", 0, ""},
    {0, 8, "Messreihe Aufnehmen", 0, " Aufnahme von Meßwerten einer mit einem A/D- Wandler nach bestimmten Vorgaben   "},
    {0, 9, "-", 0, ""},
    {0, 10, "Messwert nur als Großanzeige", 17, " Messen einzelner Werte mit einem A/D- Wandler (keine Speicherung)              "},
    {0, 11, "Halbautomatische Eichung", 0, " Angleichung z.B.: einer pH - Elektrode an die Meßanzeige                       "},
    // Menu 1
    {1, 0, "Datei   ", 0, ""},
    {1, 1, "Daten Laden", 0, " Laden von auf Diskette befindlichen pH-Dateien in den Rechner                  "},
    {1, 2, "Daten Speichern", 2, " Speichern  der im Rechner befindlichen pH-Datei auf Diskette                   "},
    {1, 3, "Daten Löschen", 4, " Löschen einer pH-Datei auf der Diskette / Festplatte                           "},
    {1, 4, "-", 0, ""},
    {1, 5, "Graphik Laden ", 0, " Laden von Graphiken von Diskette in den Rechner (aktuelle Seite)               "},
    {1, 6, "Graphik Speichern", 3, " Speichern  der im Rechner befindlichen aktuellen Graphikseite auf Diskette     "},
    {1, 7, "Graphik Löschen", 6, " Löschen einer Grapkik auf der Diskette / Festplatte                            "},
    {1, 8, "-", 0, ""},
    {1, 9, "Inhaltsverzeichnis", 0, " Anzeige aller auf dem aktuellen Laufwerk gepeicherten Files                 "},
    {1, 10, "ZugriffsPfad", 0, " Ändern des Zugriffpfades zum Laden bzw. Speichern für das aktuelle Laufwerk   "},
    {1, 11, "Laufwerk", 0, " Ändern des Kennbuchstabens für das aktuelle Laufwerk                          "},
    {1, 12, "-", 0, ""},
    {1, 13, "Meßoptionen speichern", 12, " Speichern eines Satzes von Voreinstellungen für alle Meßebenen                "},
    {1, 14, "-", 0, ""},
    {1, 15, "Programm Beenden", 9, " Rückkehr zum Inhaltsverzeichnis/Betriebssystem                                "},
    // Menu 2
    {2, 0, "Tabelle   ", 0, ""},
    {2, 1, "Anzeigen/Korrigieren", 0, " Tabellarisches Anzeigen, Korrigieren, Löschen und  Einfügen der Daten          "},
    {2, 2, "Tabelle drucken", 0, " Drucken der kompletten Wertetabelle                                            "},
    {2, 3, "-", 0, ""},
    {2, 4, "Werte in Großanzeige", 0, " Anzeige der Wertepaare auf dem Schirm in Großschrift wie bei der Messung       "},
    {2, 5, "-", 0, ""},
    {2, 6, "Bezeichnungen", 0, " Korrigieren der Texte: Titel,Datum, Maßeinheiten etc.                          "},
    // Menu 3
    {3, 0, "Graphik                  ", 0, ""},
    {3, 1, "Meßebene Wählen", 9, " Wahl der Ebene (Kanal im Rechner) zum Laden/Speichern und Darstellen           "},
    {3, 2, "Gezeichnetes Ansehen    ", 13, " Anzeige der aktuellen Graphikseite (Weiter mit beliebiger Taste)               "},
    {3, 3, "Wechseln der Seite", 1, " Die jeweils nicht angezeigte Graphikseite wird zur aktuellen Graphikseite      "},
    {3, 4, "Hin und Her", 0, " Schneller Wechsel zwischen den beiden Graphikseiten (Tasten: [+] bzw. [-])     "},
    {3, 5, "-", 0, ""},
    {3, 6, "Nur Grundbeschriftung", 0, " Löschen der Graphik und Beschriftung der x-Achse für nachfolgenden Punkt       "},
    {3, 7, "Koordinatens. u. Punkte", 0, " Löschen der aktuellen Graphik und Zeichnen eines Koordinatensystems m. Punkten "},
    {3, 8, "Koord-s. u. Punkte Typ IV", 19, " Löschen der aktuellen Graphik und Zeichnen eines Koordinatensystems m. Punkten "},
    {3, 9, "Punkte Zeichnen", 7, " Einzeichnen der Daten (Spreizen/Stauchen in x-Richtung möglich)                "},
    {3, 10, "Punkte Verbinden", 7, " Verbinden der einzelnen Datenpunkte                                            "},
    {3, 11, "Differenzen", 0, " Einzeichnen der y-Differenzen für den x-Abstand zweier Datenpaare              "},
    {3, 12, "-", 0, ""},
    {3, 13, "Nur SpezialKoordinatensystem", 4, " Spezielles Koordinatensystem z.B. für Ausschnittvergrößerungen    (Lupe)      "},
    {3, 14, "SpezialKoordi. u. Punkte", 18, " Spezielles Koordinatensystem z.B. für Ausschnittvergrößerungen    (Lupe)      "},
    {3, 15, "Einblenden/Korrigieren", 0, " Anzeige der Werte in der Graphik und Möglichkeit zur graphischen Korrektur    "},
    {3, 16, "Beschriften der Graphik", 0, " Möglichkeit zur individuellen Beschriftung der Zeichnung                      "},
    {3, 17, "PrintScreen (Drucken)", 1, " Ausdruck der  Graphikseite auf einem EPSON compat. Drucker  bzw. Laserdrucker "},
    {3, 18, "Graphikoptionen", 0, " Einstellen der Punktmuster und bei EGA-Gr. der Vorder- bzw. Hintergrundfarben "},
    // Menu 4
    {4, 0, "F1=Hilfe", 0, ""},
    {4, 1, "H-Menu", 0, " Allgemeine Hinweise zur Bedienung dieses (Haupt)- Menue- Systems               "},
    {4, 2, "-", 0, ""},
    {4, 3, "Eingaben", 0, " Allgemeine Hinweise zur Eingabe von Größen über die Tastatur (mit Mausunterst. "},
    {4, 4, "-", 0, ""},
    {4, 5, "Auswahl", 0, " Allgemeine Hinweise zum häufig erscheinenden Wahl- System (nicht Hauptmenu)    "},
    {4, 6, "-", 0, ""},
    {4, 7, "Version", 0, " Angabe der jeweiligen Versionsnummer des Programms mit Datum der letzten Bearb."},
};

}  // namespace

// The order of the rows does not matter, as each one names its own place; if two rows had the same
// pair, the later would win.
void FillMenuTables(toolkit::MenuTables& tables) {
    // Starting from new tables means a repeated call keeps nothing of earlier contents. kMenuCount
    // has to cover the highest menu number in the list, which is 4.
    tables = toolkit::MenuTables(kMenuCount);
    for (const MenuEntry& e : kEntries) {
        // The tables take the item first and the menu second, the reverse of the order in
        // MenuEntry: the row {1, 15} goes to MenuText(15, 1).
        tables.MenuText(e.Item, e.Menu) = platform::utf8ToCp437(e.Text);
        tables.MenuHelpLine(e.Item, e.Menu) = platform::utf8ToCp437(e.Help);
        // The hot position goes into the high byte and leaves the low byte 0 for the count of
        // extra blanks. Position 9 gives 2304; the title of menu 4, with position 0 and one blank
        // added below, ends up as 1. A position above 127 would not fit into int16_t; the largest
        // in the list is 19, which gives 4864.
        tables.MenuItemCode(e.Item, e.Menu) = int16_t(e.Hot * 256);
    }
    // One extra blank in front of "F1=Hilfe" on the bar.
    tables.MenuItemCode(0, 4) = int16_t(tables.MenuItemCode(0, 4) + 1);
}

}  // namespace measure
