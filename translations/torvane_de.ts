<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AboutBox</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About Torvane</source>
        <translation>Über Torvane</translation>
    </message>
    <message>
        <source>Torvane, Version %1</source>
        <translation>Torvane, Version %1</translation>
    </message>
</context>
<context>
    <name>CDialog</name>
    <message>
        <source>Mi&amp;nimize</source>
        <translation>Mi&amp;nimieren</translation>
    </message>
    <message>
        <source>&amp;Close	Alt+F4</source>
        <translation>&amp;Schließen	Alt+F4</translation>
    </message>
</context>
<context>
    <name>CPelionDlg</name>
    <message>
        <source>The device&apos;s reply was incomplete: %1 of the %2 bytes of its settings arrived. Fields the reply did not reach are shown empty, OFF or 0.</source>
        <translation>Die Antwort des Geräts war unvollständig: %1 von %2 Bytes seiner Einstellungen kamen an. Felder, die die Antwort nicht erreichte, sind leer, AUS oder 0.</translation>
    </message>
    <message>
        <source>The device on %1 was disconnected after %2 of the %3 frames were sent. The port is closed; open it again under Option.</source>
        <translation>Das Gerät an %1 wurde getrennt, nachdem %2 von %3 Rahmen gesendet waren. Der Port ist geschlossen; öffnen Sie ihn erneut unter „Optionen“.</translation>
    </message>
    <message>
        <source>The device on %1 was disconnected. The port is closed; open it again under Option.</source>
        <translation>Das Gerät an %1 wurde getrennt. Der Port ist geschlossen; öffnen Sie ihn erneut unter „Optionen“.</translation>
    </message>
    <message>
        <source>No transfer under way</source>
        <translation>Keine Übertragung im Gang</translation>
    </message>
    <message>
        <source>Upload progress</source>
        <translation>Fortschritt beim Schreiben</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>Fortschritt beim Auslesen</translation>
    </message>
    <message>
        <source>Complete receiver</source>
        <translation>Empfang abgeschlossen</translation>
    </message>
    <message>
        <source>DownLoad Error.</source>
        <translation>Übertragungsfehler.</translation>
    </message>
    <message>
        <source>Complete set</source>
        <translation>Schreiben abgeschlossen</translation>
    </message>
    <message>
        <source>Serial port isn&apos;t open.</source>
        <translation>Der serielle Port ist nicht geöffnet.</translation>
    </message>
    <message>
        <source>RF_Learned OK!</source>
        <translation>RF-Anlernen erfolgreich!</translation>
    </message>
    <message>
        <source>RF_Learned fail!</source>
        <translation>RF-Anlernen fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Learning....</source>
        <translation>Lernt ...</translation>
    </message>
    <message>
        <source>Nonzero</source>
        <translation>Darf nicht 0 sein</translation>
    </message>
    <message>
        <source>Please set here with a number smaller than %1!</source>
        <translation>Bitte hier eine Zahl kleiner als %1 eingeben!</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswahl</translation>
    </message>
    <message>
        <source>Phone Number</source>
        <translation>Telefonnummer</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>The name was not kept: %1.</source>
        <translation>Der Name wurde nicht übernommen: %1.</translation>
    </message>
    <message>
        <source>Guest names: %1. The list shows the names it can without it.</source>
        <translation>Gastnamen: %1. Die Liste zeigt die Namen, die sie trotzdem kennt.</translation>
    </message>
    <message>
        <source>Guest numbers</source>
        <translation>Gastnummern</translation>
    </message>
    <message>
        <source>Application exit confirmation?</source>
        <translation>Programm wirklich beenden?</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>&amp;Open Settings File...	Ctrl+O</source>
        <translation>Einstellungsdatei ö&amp;ffnen ...	Strg+O</translation>
    </message>
    <message>
        <source>&amp;Save Settings File As...	Ctrl+S</source>
        <translation>Einstellungsdatei &amp;speichern unter ...	Strg+S</translation>
    </message>
    <message>
        <source>&amp;Import Guest Numbers...</source>
        <translation>Gastnummern &amp;importieren ...</translation>
    </message>
    <message>
        <source>&amp;Export Guest Numbers...</source>
        <translation>Gastnummern &amp;exportieren ...</translation>
    </message>
    <message>
        <source>&amp;Forget Names of Ticked Guests</source>
        <translation>Namen der angehakten Gäste &amp;vergessen</translation>
    </message>
    <message>
        <source>Upload &amp;Changes Only</source>
        <translation>Nur Än&amp;derungen schreiben</translation>
    </message>
    <message>
        <source>Compare With &amp;Device</source>
        <translation>Mit &amp;Gerät vergleichen</translation>
    </message>
    <message>
        <source>Show &amp;Backups</source>
        <translation>Sic&amp;herungen zeigen</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>S&amp;prache</translation>
    </message>
    <message>
        <source>Torvane will show %1 from its next start.</source>
        <translation>Torvane erscheint ab dem nächsten Start auf %1.</translation>
    </message>
    <message>
        <source>Open Settings File</source>
        <translation>Einstellungsdatei öffnen</translation>
    </message>
    <message>
        <source>%1 was not opened: %2.</source>
        <translation>%1 wurde nicht geöffnet: %2.</translation>
    </message>
    <message>
        <source>%1 was not opened; the screen would refuse:%2</source>
        <translation>%1 wurde nicht geöffnet; die Maske würde ablehnen:%2</translation>
    </message>
    <message>
        <source>%1 was made from a short dump: only %2 of the %3 settings bytes came, and the fields they did not reach show empty, OFF or 0. Check every field before UpLoad.</source>
        <translation>%1 stammt aus einer unvollständigen Antwort: nur %2 von %3 Bytes der Einstellungen kamen an, und die Felder, die sie nicht erreichten, sind leer, AUS oder 0. Prüfen Sie jedes Feld vor „Schreiben“.</translation>
    </message>
    <message>
        <source>Save Settings File As</source>
        <translation>Einstellungsdatei speichern unter</translation>
    </message>
    <message>
        <source>Import Guest Numbers</source>
        <translation>Gastnummern importieren</translation>
    </message>
    <message>
        <source>%1 was not read: %2.</source>
        <translation>%1 wurde nicht gelesen: %2.</translation>
    </message>
    <message>
        <source>Export Guest Numbers</source>
        <translation>Gastnummern exportieren</translation>
    </message>
    <message>
        <source>Tick the guests whose names this computer should forget.</source>
        <translation>Haken Sie die Gäste an, deren Namen dieser Computer vergessen soll.</translation>
    </message>
    <message>
        <source>No name was forgotten: %1.</source>
        <translation>Kein Name wurde vergessen: %1.</translation>
    </message>
    <message numerus="yes">
        <source>This computer has forgotten the names of %n guest(s).</source>
        <translation>
            <numerusform>Dieser Computer hat den Namen von %n Gast vergessen.</numerusform>
            <numerusform>Dieser Computer hat die Namen von %n Gästen vergessen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to send: the device holds what the screen shows, as of its last download or upload.</source>
        <translation>Nichts zu senden: Das Gerät enthält, was die Maske zeigt, Stand seines letzten Auslesens oder Schreibens.</translation>
    </message>
    <message>
        <source>The device holds what the screen shows, as of its last download or upload.</source>
        <translation>Das Gerät enthält, was die Maske zeigt, Stand seines letzten Auslesens oder Schreibens.</translation>
    </message>
    <message>
        <source>%1 of the %2 frames, in about %3</source>
        <translation>%1 von %2 Rahmen, in etwa %3</translation>
    </message>
    <message numerus="yes">
        <source>Upload Changes Only will send %1, and change %n setting(s) on the device:</source>
        <translation>
            <numerusform>„Nur Änderungen schreiben“ sendet %1 und ändert %n Einstellung am Gerät:</numerusform>
            <numerusform>„Nur Änderungen schreiben“ sendet %1 und ändert %n Einstellungen am Gerät:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The screen differs from the device in %n setting(s). Upload Changes Only would send %1.</source>
        <translation>
            <numerusform>Die Maske weicht in %n Einstellung vom Gerät ab. „Nur Änderungen schreiben“ würde %1 senden.</numerusform>
            <numerusform>Die Maske weicht in %n Einstellungen vom Gerät ab. „Nur Änderungen schreiben“ würde %1 senden.</numerusform>
        </translation>
    </message>
    <message>
        <source>No setting shown on the screen changes; the frames rewrite memory around them.</source>
        <translation>Keine Einstellung der Maske ändert sich; die Rahmen schreiben den Speicher um sie herum neu.</translation>
    </message>
    <message>
        <source>Changes only: sent %1 of the %2 frames; the device held the others already.</source>
        <translation>Nur Änderungen: %1 von %2 Rahmen gesendet; die anderen hatte das Gerät schon.</translation>
    </message>
    <message>
        <source>The backup folder cannot be shown: %1.</source>
        <translation>Der Sicherungsordner kann nicht gezeigt werden: %1.</translation>
    </message>
    <message>
        <source>The desktop could not show the backup folder %1.</source>
        <translation>Die Arbeitsumgebung konnte den Sicherungsordner %1 nicht zeigen.</translation>
    </message>
    <message>
        <source>No learning answer from the device on %1 within %2. Check the port and the line settings under Option.</source>
        <translation>Keine Antwort zum Anlernen vom Gerät an %1 innerhalb von %2. Prüfen Sie den Port und die Leitungseinstellungen unter „Optionen“.</translation>
    </message>
    <message>
        <source>No answer from the device on %1 within %2. Check the port and the line settings under Option.</source>
        <translation>Keine Antwort vom Gerät an %1 innerhalb von %2. Prüfen Sie den Port und die Leitungseinstellungen unter „Optionen“.</translation>
    </message>
    <message>
        <source>The reply of the device on %1 stopped after %2 bytes without its end, so it is not the device&apos;s settings. The screen keeps what it showed; try DownLoad again.</source>
        <translation>Die Antwort des Geräts an %1 brach nach %2 Bytes ohne ihr Ende ab; das sind also nicht die Einstellungen des Geräts. Die Maske behält, was sie zeigte; versuchen Sie „Auslesen“ erneut.</translation>
    </message>
    <message>
        <source>exactly %1 digits</source>
        <translation>genau %1 Ziffern</translation>
    </message>
    <message>
        <source>%1 to %2 digits</source>
        <translation>%1 bis %2 Ziffern</translation>
    </message>
    <message>
        <source>%1, not zero</source>
        <translation>%1, nicht null</translation>
    </message>
    <message>
        <source>0 to %1</source>
        <translation>0 bis %1</translation>
    </message>
    <message>
        <source>Settings files (*.json);;All files (*)</source>
        <translation>Einstellungsdateien (*.json);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Guest lists (*.csv *.txt);;All files (*)</source>
        <translation>Gastlisten (*.csv *.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Guest %1</source>
        <translation>Gast %1</translation>
    </message>
    <message>
        <source>Not added:</source>
        <translation>Nicht hinzugefügt:</translation>
    </message>
    <message>
        <source>Line %1: &quot;%2&quot;, %3</source>
        <translation>Zeile %1: „%2“, %3</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1: %2 -&gt; %3</source>
        <translation>%1: %2 -&gt; %3</translation>
    </message>
    <message numerus="yes">
        <source>%n guest number(s) added from %1.</source>
        <translation>
            <numerusform>%n Gastnummer aus %1 hinzugefügt.</numerusform>
            <numerusform>%n Gastnummern aus %1 hinzugefügt.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 after %2 of the %3 frames were sent. The port is closed; open it again under Option.</source>
        <translation>%1, nachdem %2 von %3 Rahmen gesendet waren. Der Port ist geschlossen; öffnen Sie ihn erneut unter „Optionen“.</translation>
    </message>
    <message>
        <source>%1. The port is closed; open it again under Option.</source>
        <translation>%1. Der Port ist geschlossen; öffnen Sie ihn erneut unter „Optionen“.</translation>
    </message>
    <message>
        <source>UpLoad sent nothing: %1, so no backup holds what it has. UpLoad anyway, without a backup? The device then holds only what the screen shows.</source>
        <translation>„Schreiben“ hat nichts gesendet: %1, daher hält keine Sicherung fest, was das Gerät enthält. Trotzdem ohne Sicherung schreiben? Das Gerät enthält dann nur, was die Maske zeigt.</translation>
    </message>
    <message>
        <source>An upload is under way. Stop it once the frame being sent is written, and close the window?</source>
        <translation>Ein Schreibvorgang läuft. Ihn nach dem gerade gesendeten Rahmen beenden und das Fenster schließen?</translation>
    </message>
    <message>
        <source>An exchange with the device is under way. Stop it and close the window?</source>
        <translation>Ein Austausch mit dem Gerät läuft. Ihn beenden und das Fenster schließen?</translation>
    </message>
    <message numerus="yes">
        <source>%1 of the %n frame(s) was sent</source>
        <translation>
            <numerusform>%1 von %n Rahmen wurde gesendet</numerusform>
            <numerusform>%1 von %n Rahmen wurde gesendet</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of the %n frame(s) were sent</source>
        <translation>
            <numerusform>%1 von %n Rahmen wurden gesendet</numerusform>
            <numerusform>%1 von %n Rahmen wurden gesendet</numerusform>
        </translation>
    </message>
    <message>
        <source>the other was not</source>
        <translation>der andere nicht</translation>
    </message>
    <message>
        <source>the other %1 were not</source>
        <translation>die übrigen %1 nicht</translation>
    </message>
    <message>
        <source>Upload Changes Only sends the rest.</source>
        <translation>„Nur Änderungen schreiben“ sendet den Rest.</translation>
    </message>
    <message>
        <source>UpLoad sends them all again.</source>
        <translation>„Schreiben“ sendet sie alle erneut.</translation>
    </message>
    <message>
        <source>%1 and %2 (the device refused frame %3); %4</source>
        <translation>%1 und %2 (das Gerät lehnte Rahmen %3 ab); %4</translation>
    </message>
    <message>
        <source>%1 and %2; %3</source>
        <translation>%1 und %2; %3</translation>
    </message>
    <message>
        <source>The screen was %1.</source>
        <translation>Die Maske: %1.</translation>
    </message>
    <message numerus="yes">
        <source>UpLoad will send %1, and change %n setting(s) on the device:</source>
        <translation>
            <numerusform>„Schreiben“ sendet %1 und ändert %n Einstellung am Gerät:</numerusform>
            <numerusform>„Schreiben“ sendet %1 und ändert %n Einstellungen am Gerät:</numerusform>
        </translation>
    </message>
    <message>
        <source>all %1 frames sent</source>
        <translation>alle %1 Rahmen gesendet</translation>
    </message>
    <message>
        <source>frame %1 of %2, about %3 s left</source>
        <translation>Rahmen %1 von %2, noch etwa %3 s</translation>
    </message>
    <message>
        <source>all %1 bytes received</source>
        <translation>alle %1 Bytes empfangen</translation>
    </message>
    <message>
        <source>byte %1 of %2, about %3 s left</source>
        <translation>Byte %1 von %2, noch etwa %3 s</translation>
    </message>
    <message>
        <source>No backup of the device on %1 is kept in %2.</source>
        <translation>In %2 ist keine Sicherung des Geräts an %1 abgelegt.</translation>
    </message>
    <message>
        <source>backup of %1 (%2, %3)</source>
        <translation>Sicherung vom %1 (%2, %3)</translation>
    </message>
    <message>
        <source>The %1 was not read: %2.</source>
        <translation>Die %1 wurde nicht gelesen: %2.</translation>
    </message>
    <message>
        <source>The %1 is not restored; the screen would refuse:%2</source>
        <translation>Die %1 wird nicht wiederhergestellt; die Maske würde ablehnen:%2</translation>
    </message>
    <message>
        <source>The %1 is not restored: %2.</source>
        <translation>Die %1 wird nicht wiederhergestellt: %2.</translation>
    </message>
    <message>
        <source>the device&apos;s settings are not known</source>
        <translation>die Einstellungen des Geräts sind nicht bekannt</translation>
    </message>
    <message>
        <source>Nothing to send: the device holds what the %1 holds, as of its last download or upload.</source>
        <translation>Nichts zu senden: Das Gerät enthält, was die %1 enthält, Stand seines letzten Auslesens oder Schreibens.</translation>
    </message>
    <message numerus="yes">
        <source>Restoring the %1 will send %2, and change %n setting(s) on the device:</source>
        <translation>
            <numerusform>Das Wiederherstellen der %1 sendet %2 und ändert %n Einstellung am Gerät:</numerusform>
            <numerusform>Das Wiederherstellen der %1 sendet %2 und ändert %n Einstellungen am Gerät:</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Restore From Backup...</source>
        <translation>Aus Sicherung &amp;wiederherstellen ...</translation>
    </message>
    <message>
        <source>%1: %2.</source>
        <translation>%1: %2.</translation>
    </message>
    <message>
        <source>UpLoad sent nothing</source>
        <translation>„Schreiben“ hat nichts gesendet</translation>
    </message>
    <message>
        <source>Upload Changes Only would send nothing</source>
        <translation>„Nur Änderungen schreiben“ würde nichts senden</translation>
    </message>
    <message>
        <source>Upload Changes Only sent nothing</source>
        <translation>„Nur Änderungen schreiben“ hat nichts gesendet</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>The device&apos;s reply holds values the field checks refuse; it may not be the device&apos;s own (a line that echoes or adds noise). Check them before you upload:%1</source>
        <translation>Die Antwort des Geräts enthält Werte, die die Feldprüfungen ablehnen; sie stammt vielleicht nicht vom Gerät selbst (eine Leitung, die ein Echo oder Störungen zufügt). Prüfen Sie sie vor dem Schreiben:%1</translation>
    </message>
    <message>
        <source>%1 was not saved: %2.</source>
        <translation>%1 wurde nicht gespeichert: %2.</translation>
    </message>
</context>
<context>
    <name>CQelDialog</name>
    <message>
        <source>Only Can Input Number</source>
        <translation>Nur Ziffern eingeben</translation>
    </message>
    <message>
        <source>Enter at least %1 digits</source>
        <translation>Mindestens %1 Ziffern eingeben</translation>
    </message>
    <message>
        <source>Enter up to %1 digits</source>
        <translation>Höchstens %1 Ziffern eingeben</translation>
    </message>
</context>
<context>
    <name>CRestoreBackupDlg</name>
    <message>
        <source>When</source>
        <translation>Zeitpunkt</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
</context>
<context>
    <name>CSerialSettingDlg</name>
    <message>
        <source>COM</source>
        <translation>COM</translation>
    </message>
    <message>
        <source>Baudrate</source>
        <translation>Baudrate</translation>
    </message>
    <message>
        <source>DataBits</source>
        <translation>Datenbits</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>Parität</translation>
    </message>
    <message>
        <source>StopBits</source>
        <translation>Stoppbits</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Close success!</source>
        <translation>Erfolgreich geschlossen!</translation>
    </message>
    <message>
        <source>Open success!</source>
        <translation>Erfolgreich geöffnet!</translation>
    </message>
    <message>
        <source>no serial port found at %1</source>
        <translation>kein serieller Port unter %1</translation>
    </message>
    <message>
        <source>a device server&apos;s port, typed in</source>
        <translation>Port eines Geräteservers, eingetippt</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>open, and no longer found</source>
        <translation>geöffnet, aber nicht mehr gefunden</translation>
    </message>
</context>
<context>
    <name>MainDialog</name>
    <message>
        <source>ON</source>
        <translation>EIN</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>AUS</translation>
    </message>
    <message>
        <source>Phone Number 1:</source>
        <translation>Telefonnummer 1:</translation>
    </message>
    <message>
        <source>Turn ON/OFF </source>
        <translation>EIN/AUS schalten</translation>
    </message>
    <message>
        <source>Option</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>DownLoad</source>
        <translation>Auslesen</translation>
    </message>
    <message>
        <source>UpLoad</source>
        <translation>Schreiben</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Serial Setting</source>
        <translation>Schnittstelle</translation>
    </message>
    <message>
        <source>Programming the Administrator Numbers</source>
        <translation>Administratornummer programmieren</translation>
    </message>
    <message>
        <source>SSM:</source>
        <translation>SSM:</translation>
    </message>
    <message>
        <source>Relay Msg:</source>
        <translation>Relais-Msg:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Change Password</source>
        <translation>Passwort ändern</translation>
    </message>
    <message>
        <source>Relay On Time:</source>
        <translation>Einschaltdauer:</translation>
    </message>
    <message>
        <source>Set Time</source>
        <translation>Zeit einstellen</translation>
    </message>
    <message>
        <source>Programming the Guest Numbers</source>
        <translation>Gastnummern programmieren</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Select Null</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Delete </source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Guest Number:</source>
        <translation>Gastnummer:</translation>
    </message>
    <message>
        <source>Time Setting</source>
        <translation>Zeiteinstellung</translation>
    </message>
    <message>
        <source>group1:</source>
        <translation>Gruppe1:</translation>
    </message>
    <message>
        <source>group2:</source>
        <translation>Gruppe2:</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Stunde</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>Sekunde</translation>
    </message>
    <message>
        <source>Set:</source>
        <translation>Setzen:</translation>
    </message>
    <message>
        <source>RF_Learn</source>
        <translation>RF-Anlernen</translation>
    </message>
    <message>
        <source>Learn</source>
        <translation>Anlernen</translation>
    </message>
    <message>
        <source>Torvane</source>
        <translation>Torvane</translation>
    </message>
</context>
<context>
    <name>RestoreBackup</name>
    <message>
        <source>Backups of the device on this port, newest first:</source>
        <translation>Sicherungen des Geräts an diesem Port, neueste zuerst:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Restore From Backup</source>
        <translation>Aus Sicherung wiederherstellen</translation>
    </message>
</context>
<context>
    <name>SerialSetting</name>
    <message>
        <source>COM:</source>
        <translation>COM:</translation>
    </message>
    <message>
        <source>Baudrate:</source>
        <translation>Baudrate:</translation>
    </message>
    <message>
        <source>DataBits:</source>
        <translation>Datenbits:</translation>
    </message>
    <message>
        <source>Parity:</source>
        <translation>Parität:</translation>
    </message>
    <message>
        <source>StopBits:</source>
        <translation>Stoppbits:</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Serial Setting</source>
        <translation>Serielle Schnittstelle</translation>
    </message>
</context>
<context>
    <name>Strings</name>
    <message>
        <source>&amp;About Pelion...</source>
        <translation>&amp;Über Pelion ...</translation>
    </message>
</context>
<context>
    <name>Texts</name>
    <message>
        <source>not exactly 7 digits</source>
        <translation>nicht genau 7 Ziffern</translation>
    </message>
    <message>
        <source>no room beyond 250</source>
        <translation>kein Platz über 250 hinaus</translation>
    </message>
    <message>
        <source>Phone Number 1</source>
        <translation>Telefonnummer 1</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Relay On Time</source>
        <translation>Einschaltdauer</translation>
    </message>
    <message>
        <source>SSM</source>
        <translation>SSM</translation>
    </message>
    <message>
        <source>Relay Msg</source>
        <translation>Relais-Msg</translation>
    </message>
    <message>
        <source>Set Hour</source>
        <translation>Setzen Stunde</translation>
    </message>
    <message>
        <source>Set Minute</source>
        <translation>Setzen Minute</translation>
    </message>
    <message>
        <source>Set Second</source>
        <translation>Setzen Sekunde</translation>
    </message>
    <message>
        <source>group1 Hour</source>
        <translation>Gruppe1 Stunde</translation>
    </message>
    <message>
        <source>group1 Minute</source>
        <translation>Gruppe1 Minute</translation>
    </message>
    <message>
        <source>group1 Second</source>
        <translation>Gruppe1 Sekunde</translation>
    </message>
    <message>
        <source>group1 Value</source>
        <translation>Gruppe1 Wert</translation>
    </message>
    <message>
        <source>group2 Hour</source>
        <translation>Gruppe2 Stunde</translation>
    </message>
    <message>
        <source>group2 Minute</source>
        <translation>Gruppe2 Minute</translation>
    </message>
    <message>
        <source>group2 Second</source>
        <translation>Gruppe2 Sekunde</translation>
    </message>
    <message>
        <source>group2 Value</source>
        <translation>Gruppe2 Wert</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Ungerade</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Gerade</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>Markierung</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Leerzeichen</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(leer)</translation>
    </message>
    <message>
        <source>a non-digit</source>
        <translation>keine Ziffer</translation>
    </message>
    <message>
        <source>already listed</source>
        <translation>schon in der Liste</translation>
    </message>
    <message>
        <source>repeated in the file</source>
        <translation>in der Datei wiederholt</translation>
    </message>
    <message>
        <source>The port %1 is in use by %2.</source>
        <translation>Der Port %1 wird von %2 benutzt.</translation>
    </message>
    <message>
        <source>There is no port %1: COM ports go from COM1 to COM%2.</source>
        <translation>Es gibt keinen Port %1: COM-Ports gehen von COM1 bis COM%2.</translation>
    </message>
    <message>
        <source>There is no port %1.</source>
        <translation>Es gibt keinen Port %1.</translation>
    </message>
    <message>
        <source>%1 is not a serial port.</source>
        <translation>%1 ist kein serieller Port.</translation>
    </message>
    <message>
        <source>The port %1 cannot be opened: %2.</source>
        <translation>Der Port %1 lässt sich nicht öffnen: %2.</translation>
    </message>
    <message>
        <source>No torvane-sim runs under the name %1.</source>
        <translation>Kein torvane-sim läuft unter dem Namen %1.</translation>
    </message>
    <message>
        <source>The driver of %1 refused the line setting %2.</source>
        <translation>Der Treiber von %1 lehnte die Leitungseinstellung %2 ab.</translation>
    </message>
    <message>
        <source>You have no permission to open %1. %2</source>
        <translation>Sie haben keine Berechtigung, %1 zu öffnen. %2</translation>
    </message>
    <message>
        <source>Add your user to the group &quot;%1&quot; that owns it (sudo usermod -aG %2 $USER), then log out and in again.</source>
        <translation>Fügen Sie Ihren Benutzer der Gruppe „%1“ hinzu, der er gehört (sudo usermod -aG %2 $USER), und melden Sie sich danach ab und wieder an.</translation>
    </message>
    <message>
        <source>The port %1 is open in %2 as well, which may take the device&apos;s replies.</source>
        <translation>Der Port %1 ist auch in %2 geöffnet, das die Antworten des Geräts abfangen kann.</translation>
    </message>
    <message>
        <source>the device holds values the field checks refuse, so it may not have been read right (%1); upload without changes only, giving those settings</source>
        <translation>das Gerät enthält Werte, die die Feldprüfungen ablehnen, es wurde also vielleicht nicht richtig gelesen (%1); schreiben Sie nicht nur die Änderungen und geben Sie diese Einstellungen an</translation>
    </message>
    <message>
        <source>the device holds values the field checks refuse, so it may not have been read right (%1); give those settings in the profile</source>
        <translation>das Gerät enthält Werte, die die Feldprüfungen ablehnen, es wurde also vielleicht nicht richtig gelesen (%1); geben Sie diese Einstellungen im Profil an</translation>
    </message>
    <message>
        <source>made from a short dump: only %1 of the %2 settings bytes came, nothing was sent; download again, or remove &quot;%3&quot; after checking every field by hand</source>
        <translation>aus einer unvollständigen Antwort: nur %1 von %2 Bytes der Einstellungen kamen an, nichts wurde gesendet; lesen Sie erneut aus, oder entfernen Sie „%3“, nachdem Sie jedes Feld von Hand geprüft haben</translation>
    </message>
    <message>
        <source>made from a short dump: only %1 of the %2 settings bytes came; download again, or remove &quot;%3&quot; after checking every field by hand</source>
        <translation>aus einer unvollständigen Antwort: nur %1 von %2 Bytes der Einstellungen kamen an; lesen Sie erneut aus, oder entfernen Sie „%3“, nachdem Sie jedes Feld von Hand geprüft haben</translation>
    </message>
    <message>
        <source>exactly %1 digits, not zero</source>
        <translation>genau %1 Ziffern, nicht null</translation>
    </message>
    <message>
        <source>exactly %1 digits</source>
        <translation>genau %1 Ziffern</translation>
    </message>
    <message>
        <source>%1 to %2 digits</source>
        <translation>%1 bis %2 Ziffern</translation>
    </message>
    <message>
        <source>0 to %1</source>
        <translation>0 bis %1</translation>
    </message>
    <message>
        <source>cannot read the file: %1</source>
        <translation>die Datei lässt sich nicht lesen: %1</translation>
    </message>
    <message>
        <source>cannot write the file: %1</source>
        <translation>die Datei lässt sich nicht schreiben: %1</translation>
    </message>
    <message>
        <source>invalid JSON: %1</source>
        <translation>ungültiges JSON: %1</translation>
    </message>
    <message>
        <source>unknown key %1</source>
        <translation>unbekannter Schlüssel %1</translation>
    </message>
    <message>
        <source>name not UTF-8 text</source>
        <translation>Name ist kein UTF-8-Text</translation>
    </message>
    <message>
        <source>name longer than %1 characters</source>
        <translation>Name länger als %1 Zeichen</translation>
    </message>
    <message>
        <source>name with a control character</source>
        <translation>Name mit einem Steuerzeichen</translation>
    </message>
    <message>
        <source>the phone book %1 was not written: %2</source>
        <translation>das Telefonbuch %1 wurde nicht geschrieben: %2</translation>
    </message>
    <message>
        <source>No backup was kept of this download: %1. The download goes on.</source>
        <translation>Von diesem Auslesen wurde keine Sicherung angelegt: %1. Das Auslesen geht weiter.</translation>
    </message>
    <message>
        <source>No backup was kept of this upload: %1. The upload goes on.</source>
        <translation>Von diesem Schreiben wurde keine Sicherung angelegt: %1. Das Schreiben geht weiter.</translation>
    </message>
    <message>
        <source>The server %1 refused the connection: nothing listens there.</source>
        <translation>Der Server %1 lehnte die Verbindung ab: dort wartet nichts auf Verbindungen.</translation>
    </message>
    <message>
        <source>The server %1 did not answer within %2 s.</source>
        <translation>Der Server %1 antwortete nicht innerhalb von %2 s.</translation>
    </message>
    <message>
        <source>The server %1 cannot be reached: %2.</source>
        <translation>Der Server %1 ist nicht erreichbar: %2.</translation>
    </message>
    <message>
        <source>The connection to %1 broke: %2.</source>
        <translation>Die Verbindung zu %1 brach ab: %2.</translation>
    </message>
    <message>
        <source>The server %1 closed the connection at once: it may serve its line to another client.</source>
        <translation>Der Server %1 schloss die Verbindung sofort: er bedient seine Leitung vielleicht für einen anderen Client.</translation>
    </message>
    <message>
        <source>The server %1 does not speak telnet: it is a raw port, tcp://%2.</source>
        <translation>Der Server %1 spricht kein Telnet: es ist ein roher Port, tcp://%2.</translation>
    </message>
    <message>
        <source>The server %1 speaks telnet: it is rfc2217://%2.</source>
        <translation>Der Server %1 spricht Telnet: es ist rfc2217://%2.</translation>
    </message>
    <message>
        <source>The network to %1 has stalled: %2 bytes sent have not reached the server.</source>
        <translation>Das Netz zu %1 stockt: %2 gesendete Bytes haben den Server nicht erreicht.</translation>
    </message>
    <message>
        <source>The server %1 closed the connection.</source>
        <translation>Der Server %1 schloss die Verbindung.</translation>
    </message>
    <message>
        <source>The server %1 holds its line for another client: it said &quot;%2&quot;.</source>
        <translation>Der Server %1 hält seine Leitung für einen anderen Client: er sagte „%2“.</translation>
    </message>
    <message>
        <source>a folder, not a file</source>
        <translation>ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>larger than %1 MiB, far more than a profile or a reply holds</source>
        <translation>größer als %1 MiB, weit mehr, als ein Profil oder eine Antwort enthält</translation>
    </message>
    <message>
        <source>wrong type: the profile must be a JSON object</source>
        <translation>falscher Typ: das Profil muss ein JSON-Objekt sein</translation>
    </message>
    <message>
        <source>wrong type: %1 must be a string</source>
        <translation>falscher Typ: %1 muss eine Zeichenkette sein</translation>
    </message>
    <message>
        <source>wrong type: %1 must be true or false</source>
        <translation>falscher Typ: %1 muss true oder false sein</translation>
    </message>
    <message>
        <source>wrong type: %1 must be an array</source>
        <translation>falscher Typ: %1 muss ein Array sein</translation>
    </message>
    <message>
        <source>too large for a profile: %1</source>
        <translation>zu groß für ein Profil: %1</translation>
    </message>
    <message>
        <source>nested deeper than %1 levels</source>
        <translation>tiefer als %1 Ebenen verschachtelt</translation>
    </message>
    <message>
        <source>more than %1 values</source>
        <translation>mehr als %1 Werte</translation>
    </message>
    <message>
        <source>more than %1 guests (%2)</source>
        <translation>mehr als %1 Gäste (%2)</translation>
    </message>
    <message>
        <source>not a profile: %1 must be %2</source>
        <translation>kein Profil: %1 muss %2 sein</translation>
    </message>
    <message>
        <source>unsupported %1 %2 (this program reads %3)</source>
        <translation>nicht unterstützte %1 %2 (dieses Programm liest %3)</translation>
    </message>
    <message>
        <source>wrong type: %1 must be a number, such as %2, not %3</source>
        <translation>falscher Typ: %1 muss eine Zahl sein, etwa %2, nicht %3</translation>
    </message>
    <message>
        <source>wrong type: %1 must be a number of bytes below %2, not %3</source>
        <translation>falscher Typ: %1 muss eine Anzahl Bytes unter %2 sein, nicht %3</translation>
    </message>
    <message>
        <source>wrong type: %1 must be a list of setting keys</source>
        <translation>falscher Typ: %1 muss eine Liste von Einstellungsschlüsseln sein</translation>
    </message>
    <message>
        <source>wrong type: %1 must be an object of number: name</source>
        <translation>falscher Typ: %1 muss ein Objekt aus Nummer: Name sein</translation>
    </message>
    <message>
        <source>wrong type: %1: a guest number is digits only</source>
        <translation>falscher Typ: %1: eine Gastnummer besteht nur aus Ziffern</translation>
    </message>
    <message>
        <source>%1[%2]: %3</source>
        <translation>%1[%2]: %3</translation>
    </message>
</context>
</TS>
