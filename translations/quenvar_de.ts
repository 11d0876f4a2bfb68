<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>QFileDialog</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
</context>
<context>
    <name>Quenvar</name>
    <message>
        <source>Usage: %1 [OPTION]... [FILE]...
Finds the INI files on a volume and edits them, each in a window of its own.
Each FILE opens in a document window, as File &gt; Open opens it.

  -h, --help     show this help and exit
  -v, --version  show the version and exit

Qt&apos;s own options, such as -platform NAME or -style NAME, are taken as well.
</source>
        <translation>Aufruf: %1 [OPTION]... [DATEI]...
Findet die INI-Dateien auf einem Laufwerk und bearbeitet sie, jede in einem eigenen Fenster.
Jede DATEI wird in einem Dokumentfenster geöffnet, wie Datei &gt; Öffnen sie öffnet.

  -h, --help     diese Hilfe anzeigen und beenden
  -v, --version  Versionsinformation anzeigen und beenden

Die Optionen von Qt selbst, etwa -platform NAME oder -style NAME, werden ebenfalls angenommen.
</translation>
    </message>
    <message>
        <source>Quenvar %1
</source>
        <translation>Quenvar %1
</translation>
    </message>
    <message>
        <source>%1: unknown option &apos;%2&apos;
Try &apos;%1 --help&apos; for more information.
</source>
        <translation>%1: Unbekannte Option „%2“
Geben Sie „%1 --help“ ein, um weitere Informationen zu erhalten.
</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Product Name</source>
        <translation>Produktname</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Kommentar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TEditForm</name>
    <message>
        <source>INI File</source>
        <translation>INI-Datei</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>File commands</source>
        <translation>Befehle für die Datei</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Close current file</source>
        <translation>Die aktuelle Datei schließen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save current file</source>
        <translation>Die aktuelle Datei speichern</translation>
    </message>
    <message>
        <source>Save &amp;As</source>
        <translation>Speichern &amp;unter</translation>
    </message>
    <message>
        <source>Save current file under new name</source>
        <translation>Die aktuelle Datei unter einem neuen Namen speichern</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>Print the current file</source>
        <translation>Die aktuelle Datei drucken</translation>
    </message>
    <message>
        <source>F&amp;ind</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>Text Find commands</source>
        <translation>Befehle zum Suchen im Text</translation>
    </message>
    <message>
        <source>&amp;Text</source>
        <translation>&amp;Text</translation>
    </message>
    <message>
        <source>Find specific text</source>
        <translation>Einen bestimmten Text suchen</translation>
    </message>
    <message>
        <source>Cannot create file %1: it could not be opened, so saving would write over it. Use Save As to choose it again</source>
        <translation>Die Datei %1 kann nicht erstellt werden: Sie ließ sich nicht öffnen, Speichern würde sie also überschreiben. Wählen Sie sie mit „Speichern unter“ erneut aus</translation>
    </message>
    <message>
        <source>Please Confirm</source>
        <translation>Bitte bestätigen</translation>
    </message>
    <message>
        <source>%1 has been changed by another program. Save anyway?</source>
        <translation>%1 wurde von einem anderen Programm geändert. Trotzdem speichern?</translation>
    </message>
    <message>
        <source>%1 holds characters that %2 cannot store.
Save it as %3 instead?</source>
        <translation>%1 enthält Zeichen, die in %2 nicht gespeichert werden können.
Stattdessen als %3 speichern?</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Move cursor to this section header</source>
        <translation>Den Cursor zu dieser Abschnittsüberschrift bewegen</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Änderungen an %1 speichern?</translation>
    </message>
    <message>
        <source>Document status: %1</source>
        <translation>Dokumentstatus: %1</translation>
    </message>
    <message>
        <source>Text of %1</source>
        <translation>Text von %1</translation>
    </message>
</context>
<context>
    <name>TKolvaneAboutBox</name>
    <message>
        <source> Version </source>
        <translation> Version </translation>
    </message>
    <message>
        <source>About </source>
        <translation>Info über </translation>
    </message>
</context>
<context>
    <name>TLongListbox</name>
    <message>
        <source>Unable to insert a line</source>
        <translation>Eine Zeile kann nicht eingefügt werden</translation>
    </message>
    <message>
        <source>List index out of bounds</source>
        <translation>Listenindex außerhalb des gültigen Bereichs</translation>
    </message>
</context>
<context>
    <name>TMDIChild</name>
    <message>
        <source>MDI Child</source>
        <translation>MDI-Fenster</translation>
    </message>
</context>
<context>
    <name>TMDIWallpaper</name>
    <message>
        <source>not (TMDIWallpaper.Owner is TForm)!</source>
        <translation>nicht (TMDIWallpaper.Owner ist TForm)!</translation>
    </message>
    <message>
        <source>This is no MDI frame window!</source>
        <translation>Dies ist kein MDI-Rahmenfenster!</translation>
    </message>
    <message>
        <source>Only one instance of TMDIWallpaper allowed</source>
        <translation>Nur eine Instanz von TMDIWallpaper erlaubt</translation>
    </message>
    <message>
        <source>Internal Error in TMDIWallpaper.Destroy</source>
        <translation>Interner Fehler in TMDIWallpaper.Destroy</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Open an existing file</source>
        <translation>Eine vorhandene Datei öffnen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Close current file</source>
        <translation>Die aktuelle Datei schließen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save current file</source>
        <translation>Die aktuelle Datei speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Save current file as...</source>
        <translation>Die aktuelle Datei unter einem neuen Namen speichern...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Exit the application</source>
        <translation>Das Programm beenden</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>Cut to clipboard</source>
        <translation>In die Zwischenablage ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>In die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>Paste from clipboard</source>
        <translation>Aus der Zwischenablage einfügen</translation>
    </message>
    <message>
        <source>&amp;Select all</source>
        <translation>Alles &amp;markieren</translation>
    </message>
    <message>
        <source>Select all text in current window</source>
        <translation>Den ganzen Text im aktuellen Fenster markieren</translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation>Ü&amp;berlappend</translation>
    </message>
    <message>
        <source>Arrange windows to overlap</source>
        <translation>Die Fenster überlappend anordnen</translation>
    </message>
    <message>
        <source>&amp;Tile</source>
        <translation>&amp;Nebeneinander</translation>
    </message>
    <message>
        <source>Arrange windows without overlap</source>
        <translation>Die Fenster ohne Überlappung anordnen</translation>
    </message>
    <message>
        <source>&amp;Arrange Icons</source>
        <translation>&amp;Symbole anordnen</translation>
    </message>
    <message>
        <source>Arrange window icons at bottom of main window</source>
        <translation>Die Fenstersymbole am unteren Rand des Hauptfensters anordnen</translation>
    </message>
    <message>
        <source>&amp;Minimize All</source>
        <translation>Alle &amp;minimieren</translation>
    </message>
    <message>
        <source>Minimize all windows</source>
        <translation>Alle Fenster minimieren</translation>
    </message>
    <message>
        <source>&amp;Close All</source>
        <translation>Alle s&amp;chließen</translation>
    </message>
    <message>
        <source>Close all open files</source>
        <translation>Alle geöffneten Dateien schließen</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Info</translation>
    </message>
    <message>
        <source>Display the About Box</source>
        <translation>Informationen über das Programm anzeigen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Scannen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>File related commands</source>
        <translation>Befehle für Dateien</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Edit commands</source>
        <translation>Befehle zum Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>Window related commands such as Tile and Cascade</source>
        <translation>Befehle für die Fenster, etwa Nebeneinander und Überlappend</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Help topics</source>
        <translation>Hilfethemen</translation>
    </message>
    <message>
        <source>Open|</source>
        <translation>Öffnen|</translation>
    </message>
    <message>
        <source>Save|</source>
        <translation>Speichern|</translation>
    </message>
    <message>
        <source>Cut|</source>
        <translation>Ausschneiden|</translation>
    </message>
    <message>
        <source>Copy|</source>
        <translation>Kopieren|</translation>
    </message>
    <message>
        <source>Paste|</source>
        <translation>Einfügen|</translation>
    </message>
    <message>
        <source>Exit|</source>
        <translation>Beenden|</translation>
    </message>
    <message>
        <source>The drive to scan for INI files; a double-click scans it</source>
        <translation>Das Laufwerk, das nach INI-Dateien durchsucht wird; ein Doppelklick startet den Scan</translation>
    </message>
    <message>
        <source>Scan indicator</source>
        <translation>Scan-Anzeige</translation>
    </message>
    <message>
        <source>Found INI files</source>
        <translation>Gefundene INI-Dateien</translation>
    </message>
    <message>
        <source>A double-click on an entry, or Enter, opens that file</source>
        <translation>Ein Doppelklick auf einen Eintrag oder die Eingabetaste öffnet diese Datei</translation>
    </message>
    <message>
        <source>Every INI file on your disks, in one window.</source>
        <translation>Alle INI-Dateien Ihrer Laufwerke in einem Fenster.</translation>
    </message>
    <message>
        <source>Scanning system for INI files.. Please Wait</source>
        <translation>Das System wird nach INI-Dateien durchsucht... Bitte warten</translation>
    </message>
    <message>
        <source>Scan Complete..</source>
        <translation>Scan abgeschlossen.</translation>
    </message>
    <message>
        <source>Status line: %1</source>
        <translation>Statuszeile: %1</translation>
    </message>
    <message>
        <source>Shows the hint of what the pointer is on, and how a scan goes</source>
        <translation>Zeigt den Hinweis zu dem, worauf der Mauszeiger zeigt, und wie ein Scan vorangeht</translation>
    </message>
    <message>
        <source>Drive: %1</source>
        <translation>Laufwerk: %1</translation>
    </message>
    <message>
        <source>Lit while a scan runs</source>
        <translation>Leuchtet, während ein Scan läuft</translation>
    </message>
    <message>
        <source>Open the selected file</source>
        <translation>Die ausgewählte Datei öffnen</translation>
    </message>
    <message>
        <source>Copy &amp;path</source>
        <translation>&amp;Pfad kopieren</translation>
    </message>
    <message>
        <source>Copy the selected file&apos;s full path to the clipboard</source>
        <translation>Den vollständigen Pfad der ausgewählten Datei in die Zwischenablage kopieren</translation>
    </message>
</context>
<context>
    <name>platform::ErrorReport</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>platform::FileSaving</name>
    <message>
        <source>Cannot create file %1</source>
        <translation>Die Datei %1 kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>Failed to Save Stream</source>
        <translation>Der Datenstrom konnte nicht gespeichert werden</translation>
    </message>
</context>
<context>
    <name>platform::Printing</name>
    <message>
        <source>No printer is available for printing %1</source>
        <translation>Es ist kein Drucker verfügbar, um %1 zu drucken</translation>
    </message>
    <message>
        <source>Cannot print %1</source>
        <translation>%1 kann nicht gedruckt werden</translation>
    </message>
</context>
<context>
    <name>platform::TFindDialog</name>
    <message>
        <source>&amp;Find Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>Su&amp;chen nach:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>platform::TextFile</name>
    <message>
        <source>Cannot open file %1</source>
        <translation>Die Datei %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>: it is larger than %1 MiB</source>
        <translation>: Sie ist größer als %1 MiB</translation>
    </message>
    <message>
        <source>UTF-8 with byte-order mark</source>
        <translation>UTF-8 mit BOM</translation>
    </message>
    <message>
        <source>UTF-16LE with byte-order mark</source>
        <translation>UTF-16LE mit BOM</translation>
    </message>
    <message>
        <source>UTF-16BE with byte-order mark</source>
        <translation>UTF-16BE mit BOM</translation>
    </message>
    <message>
        <source>windows-1252 after a UTF-8 byte-order mark</source>
        <translation>windows-1252 nach einer UTF-8-BOM</translation>
    </message>
    <message>
        <source>: it is not a text file</source>
        <translation>: Sie ist keine Textdatei</translation>
    </message>
</context>
</TS>
