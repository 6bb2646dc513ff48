<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="en">
<context>
    <name>AboutBox</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About Torvane</source>
        <translation>Informazioni su Torvane</translation>
    </message>
    <message>
        <source>Torvane, Version %1</source>
        <translation>Torvane, versione %1</translation>
    </message>
</context>
<context>
    <name>CDialog</name>
    <message>
        <source>Mi&amp;nimize</source>
        <translation>Riduci a &amp;icona</translation>
    </message>
    <message>
        <source>&amp;Close	Alt+F4</source>
        <translation>&amp;Chiudi	Alt+F4</translation>
    </message>
</context>
<context>
    <name>CPelionDlg</name>
    <message>
        <source>The device&apos;s reply was incomplete: %1 of the %2 bytes of its settings arrived. Fields the reply did not reach are shown empty, OFF or 0.</source>
        <translation>La risposta del dispositivo era incompleta: sono arrivati %1 dei %2 byte delle sue impostazioni. I campi che la risposta non ha raggiunto sono vuoti, OFF o 0.</translation>
    </message>
    <message>
        <source>The device on %1 was disconnected after %2 of the %3 frames were sent. The port is closed; open it again under Option.</source>
        <translation>Il dispositivo su %1 è stato scollegato dopo l&apos;invio di %2 dei %3 frame. La porta è chiusa; riaprirla da «Opzioni».</translation>
    </message>
    <message>
        <source>The device on %1 was disconnected. The port is closed; open it again under Option.</source>
        <translation>Il dispositivo su %1 è stato scollegato. La porta è chiusa; riaprirla da «Opzioni».</translation>
    </message>
    <message>
        <source>No transfer under way</source>
        <translation>Nessun trasferimento in corso</translation>
    </message>
    <message>
        <source>Upload progress</source>
        <translation>Avanzamento scrittura</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>Avanzamento lettura</translation>
    </message>
    <message>
        <source>Complete receiver</source>
        <translation>Ricezione completata</translation>
    </message>
    <message>
        <source>DownLoad Error.</source>
        <translation>Errore di trasferimento.</translation>
    </message>
    <message>
        <source>Complete set</source>
        <translation>Scrittura completata</translation>
    </message>
    <message>
        <source>Serial port isn&apos;t open.</source>
        <translation>La porta seriale non è aperta.</translation>
    </message>
    <message>
        <source>RF_Learned OK!</source>
        <translation>Apprendimento RF riuscito!</translation>
    </message>
    <message>
        <source>RF_Learned fail!</source>
        <translation>Apprendimento RF fallito!</translation>
    </message>
    <message>
        <source>Learning....</source>
        <translation>Apprende...</translation>
    </message>
    <message>
        <source>Nonzero</source>
        <translation>Non può essere zero</translation>
    </message>
    <message>
        <source>Please set here with a number smaller than %1!</source>
        <translation>Inserire qui un numero minore di %1!</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Selez.</translation>
    </message>
    <message>
        <source>Phone Number</source>
        <translation>Numero di telefono</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>The name was not kept: %1.</source>
        <translation>Il nome non è stato salvato: %1.</translation>
    </message>
    <message>
        <source>Guest names: %1. The list shows the names it can without it.</source>
        <translation>Nomi degli ospiti: %1. L&apos;elenco mostra i nomi che conosce comunque.</translation>
    </message>
    <message>
        <source>Guest numbers</source>
        <translation>Numeri ospiti</translation>
    </message>
    <message>
        <source>Application exit confirmation?</source>
        <translation>Uscire dal programma?</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>&amp;Open Settings File...	Ctrl+O</source>
        <translation>&amp;Apri file impostazioni...	Ctrl+O</translation>
    </message>
    <message>
        <source>&amp;Save Settings File As...	Ctrl+S</source>
        <translation>&amp;Salva file impostazioni come...	Ctrl+S</translation>
    </message>
    <message>
        <source>&amp;Import Guest Numbers...</source>
        <translation>&amp;Importa numeri ospiti...</translation>
    </message>
    <message>
        <source>&amp;Export Guest Numbers...</source>
        <translation>&amp;Esporta numeri ospiti...</translation>
    </message>
    <message>
        <source>&amp;Forget Names of Ticked Guests</source>
        <translation>&amp;Dimentica i nomi degli ospiti spuntati</translation>
    </message>
    <message>
        <source>Upload &amp;Changes Only</source>
        <translation>Scrivi solo le &amp;modifiche</translation>
    </message>
    <message>
        <source>Compare With &amp;Device</source>
        <translation>&amp;Confronta con il dispositivo</translation>
    </message>
    <message>
        <source>Show &amp;Backups</source>
        <translation>Mostra &amp;backup</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Lingua</translation>
    </message>
    <message>
        <source>Torvane will show %1 from its next start.</source>
        <translation>Dal prossimo avvio Torvane sarà in %1.</translation>
    </message>
    <message>
        <source>Open Settings File</source>
        <translation>Apri file impostazioni</translation>
    </message>
    <message>
        <source>%1 was not opened: %2.</source>
        <translation>%1 non è stato aperto: %2.</translation>
    </message>
    <message>
        <source>%1 was not opened; the screen would refuse:%2</source>
        <translation>%1 non è stato aperto; la schermata rifiuterebbe:%2</translation>
    </message>
    <message>
        <source>%1 was made from a short dump: only %2 of the %3 settings bytes came, and the fields they did not reach show empty, OFF or 0. Check every field before UpLoad.</source>
        <translation>%1 è stato creato da una risposta incompleta: sono arrivati solo %2 dei %3 byte delle impostazioni, e i campi non raggiunti sono vuoti, OFF o 0. Controllare ogni campo prima di «Scrivi».</translation>
    </message>
    <message>
        <source>Save Settings File As</source>
        <translation>Salva file impostazioni come</translation>
    </message>
    <message>
        <source>Import Guest Numbers</source>
        <translation>Importa numeri ospiti</translation>
    </message>
    <message>
        <source>%1 was not read: %2.</source>
        <translation>%1 non è stato letto: %2.</translation>
    </message>
    <message>
        <source>Export Guest Numbers</source>
        <translation>Esporta numeri ospiti</translation>
    </message>
    <message>
        <source>Tick the guests whose names this computer should forget.</source>
        <translation>Spuntare gli ospiti i cui nomi questo computer deve dimenticare.</translation>
    </message>
    <message>
        <source>No name was forgotten: %1.</source>
        <translation>Nessun nome è stato dimenticato: %1.</translation>
    </message>
    <message numerus="yes">
        <source>This computer has forgotten the names of %n guest(s).</source>
        <translation>
            <numerusform>Questo computer ha dimenticato il nome di %n ospite.</numerusform>
            <numerusform>Questo computer ha dimenticato i nomi di %n ospiti.</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to send: the device holds what the screen shows, as of its last download or upload.</source>
        <translation>Niente da inviare: il dispositivo contiene ciò che mostra la schermata, secondo l&apos;ultima lettura o scrittura.</translation>
    </message>
    <message>
        <source>The device holds what the screen shows, as of its last download or upload.</source>
        <translation>Il dispositivo contiene ciò che mostra la schermata, secondo l&apos;ultima lettura o scrittura.</translation>
    </message>
    <message>
        <source>%1 of the %2 frames, in about %3</source>
        <translation>%1 dei %2 frame, in circa %3</translation>
    </message>
    <message numerus="yes">
        <source>Upload Changes Only will send %1, and change %n setting(s) on the device:</source>
        <translation>
            <numerusform>«Scrivi solo le modifiche» invierà %1 e cambierà %n impostazione sul dispositivo:</numerusform>
            <numerusform>«Scrivi solo le modifiche» invierà %1 e cambierà %n impostazioni sul dispositivo:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The screen differs from the device in %n setting(s). Upload Changes Only would send %1.</source>
        <translation>
            <numerusform>La schermata differisce dal dispositivo in %n impostazione. «Scrivi solo le modifiche» invierebbe %1.</numerusform>
            <numerusform>La schermata differisce dal dispositivo in %n impostazioni. «Scrivi solo le modifiche» invierebbe %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>No setting shown on the screen changes; the frames rewrite memory around them.</source>
        <translation>Nessuna impostazione della schermata cambia; i frame riscrivono la memoria intorno.</translation>
    </message>
    <message>
        <source>Changes only: sent %1 of the %2 frames; the device held the others already.</source>
        <translation>Solo modifiche: inviati %1 dei %2 frame; il dispositivo aveva già gli altri.</translation>
    </message>
    <message>
        <source>The backup folder cannot be shown: %1.</source>
        <translation>Impossibile mostrare la cartella dei backup: %1.</translation>
    </message>
    <message>
        <source>The desktop could not show the backup folder %1.</source>
        <translation>Il desktop non ha potuto mostrare la cartella dei backup %1.</translation>
    </message>
    <message>
        <source>No learning answer from the device on %1 within %2. Check the port and the line settings under Option.</source>
        <translation>Nessuna risposta di apprendimento dal dispositivo su %1 entro %2. Controllare la porta e le impostazioni della linea in «Opzioni».</translation>
    </message>
    <message>
        <source>No answer from the device on %1 within %2. Check the port and the line settings under Option.</source>
        <translation>Nessuna risposta dal dispositivo su %1 entro %2. Controllare la porta e le impostazioni della linea in «Opzioni».</translation>
    </message>
    <message>
        <source>The reply of the device on %1 stopped after %2 bytes without its end, so it is not the device&apos;s settings. The screen keeps what it showed; try DownLoad again.</source>
        <translation>La risposta del dispositivo su %1 si è interrotta dopo %2 byte senza la sua fine, quindi non sono le impostazioni del dispositivo. La schermata mantiene ciò che mostrava; riprovare «Leggi».</translation>
    </message>
    <message>
        <source>exactly %1 digits</source>
        <translation>esattamente %1 cifre</translation>
    </message>
    <message>
        <source>%1 to %2 digits</source>
        <translation>da %1 a %2 cifre</translation>
    </message>
    <message>
        <source>%1, not zero</source>
        <translation>%1, non zero</translation>
    </message>
    <message>
        <source>0 to %1</source>
        <translation>da 0 a %1</translation>
    </message>
    <message>
        <source>Settings files (*.json);;All files (*)</source>
        <translation>File di impostazioni (*.json);;Tutti i file (*)</translation>
    </message>
    <message>
        <source>Guest lists (*.csv *.txt);;All files (*)</source>
        <translation>Elenchi ospiti (*.csv *.txt);;Tutti i file (*)</translation>
    </message>
    <message>
        <source>Guest %1</source>
        <translation>Ospite %1</translation>
    </message>
    <message>
        <source>Not added:</source>
        <translation>Non aggiunti:</translation>
    </message>
    <message>
        <source>Line %1: &quot;%2&quot;, %3</source>
        <translation>Riga %1: «%2», %3</translation>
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
            <numerusform>%n numero ospite aggiunto da %1.</numerusform>
            <numerusform>%n numeri ospite aggiunti da %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 after %2 of the %3 frames were sent. The port is closed; open it again under Option.</source>
        <translation>%1 dopo l&apos;invio di %2 dei %3 frame. La porta è chiusa; riaprirla da «Opzioni».</translation>
    </message>
    <message>
        <source>%1. The port is closed; open it again under Option.</source>
        <translation>%1. La porta è chiusa; riaprirla da «Opzioni».</translation>
    </message>
    <message>
        <source>UpLoad sent nothing: %1, so no backup holds what it has. UpLoad anyway, without a backup? The device then holds only what the screen shows.</source>
        <translation>«Scrivi» non ha inviato nulla: %1, quindi nessun backup contiene ciò che ha il dispositivo. Scrivere comunque, senza backup? Il dispositivo conterrà solo ciò che mostra la schermata.</translation>
    </message>
    <message>
        <source>An upload is under way. Stop it once the frame being sent is written, and close the window?</source>
        <translation>È in corso una scrittura. Interromperla dopo il frame in invio e chiudere la finestra?</translation>
    </message>
    <message>
        <source>An exchange with the device is under way. Stop it and close the window?</source>
        <translation>È in corso uno scambio con il dispositivo. Interromperlo e chiudere la finestra?</translation>
    </message>
    <message numerus="yes">
        <source>%1 of the %n frame(s) was sent</source>
        <translation>
            <numerusform>%1 di %n frame è stato inviato</numerusform>
            <numerusform>%1 dei %n frame è stato inviato</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of the %n frame(s) were sent</source>
        <translation>
            <numerusform>%1 di %n frame sono stati inviati</numerusform>
            <numerusform>%1 dei %n frame sono stati inviati</numerusform>
        </translation>
    </message>
    <message>
        <source>the other was not</source>
        <translation>l&apos;altro no</translation>
    </message>
    <message>
        <source>the other %1 were not</source>
        <translation>gli altri %1 no</translation>
    </message>
    <message>
        <source>Upload Changes Only sends the rest.</source>
        <translation>«Scrivi solo le modifiche» invia il resto.</translation>
    </message>
    <message>
        <source>UpLoad sends them all again.</source>
        <translation>«Scrivi» li invia di nuovo tutti.</translation>
    </message>
    <message>
        <source>%1 and %2 (the device refused frame %3); %4</source>
        <translation>%1 e %2 (il dispositivo ha rifiutato il frame %3); %4</translation>
    </message>
    <message>
        <source>%1 and %2; %3</source>
        <translation>%1 e %2; %3</translation>
    </message>
    <message>
        <source>The screen was %1.</source>
        <translation>La schermata: %1.</translation>
    </message>
    <message numerus="yes">
        <source>UpLoad will send %1, and change %n setting(s) on the device:</source>
        <translation>
            <numerusform>«Scrivi» invierà %1 e cambierà %n impostazione sul dispositivo:</numerusform>
            <numerusform>«Scrivi» invierà %1 e cambierà %n impostazioni sul dispositivo:</numerusform>
        </translation>
    </message>
    <message>
        <source>all %1 frames sent</source>
        <translation>tutti i %1 frame inviati</translation>
    </message>
    <message>
        <source>frame %1 of %2, about %3 s left</source>
        <translation>frame %1 di %2, circa %3 s rimanenti</translation>
    </message>
    <message>
        <source>all %1 bytes received</source>
        <translation>tutti i %1 byte ricevuti</translation>
    </message>
    <message>
        <source>byte %1 of %2, about %3 s left</source>
        <translation>byte %1 di %2, circa %3 s rimanenti</translation>
    </message>
    <message>
        <source>No backup of the device on %1 is kept in %2.</source>
        <translation>In %2 non c&apos;è alcun backup del dispositivo su %1.</translation>
    </message>
    <message>
        <source>backup of %1 (%2, %3)</source>
        <translation>backup del %1 (%2, %3)</translation>
    </message>
    <message>
        <source>The %1 was not read: %2.</source>
        <translation>Il %1 non è stato letto: %2.</translation>
    </message>
    <message>
        <source>The %1 is not restored; the screen would refuse:%2</source>
        <translation>Il %1 non viene ripristinato; la schermata rifiuterebbe:%2</translation>
    </message>
    <message>
        <source>The %1 is not restored: %2.</source>
        <translation>Il %1 non viene ripristinato: %2.</translation>
    </message>
    <message>
        <source>the device&apos;s settings are not known</source>
        <translation>le impostazioni del dispositivo non sono note</translation>
    </message>
    <message>
        <source>Nothing to send: the device holds what the %1 holds, as of its last download or upload.</source>
        <translation>Niente da inviare: il dispositivo contiene ciò che contiene il %1, secondo l&apos;ultima lettura o scrittura.</translation>
    </message>
    <message numerus="yes">
        <source>Restoring the %1 will send %2, and change %n setting(s) on the device:</source>
        <translation>
            <numerusform>Ripristinare il %1 invierà %2 e cambierà %n impostazione sul dispositivo:</numerusform>
            <numerusform>Ripristinare il %1 invierà %2 e cambierà %n impostazioni sul dispositivo:</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Restore From Backup...</source>
        <translation>&amp;Ripristina da backup...</translation>
    </message>
    <message>
        <source>%1: %2.</source>
        <translation>%1: %2.</translation>
    </message>
    <message>
        <source>UpLoad sent nothing</source>
        <translation>«Scrivi» non ha inviato nulla</translation>
    </message>
    <message>
        <source>Upload Changes Only would send nothing</source>
        <translation>«Scrivi solo le modifiche» non invierebbe nulla</translation>
    </message>
    <message>
        <source>Upload Changes Only sent nothing</source>
        <translation>«Scrivi solo le modifiche» non ha inviato nulla</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>The device&apos;s reply holds values the field checks refuse; it may not be the device&apos;s own (a line that echoes or adds noise). Check them before you upload:%1</source>
        <translation>La risposta del dispositivo contiene valori che i controlli dei campi rifiutano; potrebbe non essere del dispositivo stesso (una linea che fa eco o aggiunge disturbi). Controllarli prima di scrivere:%1</translation>
    </message>
    <message>
        <source>%1 was not saved: %2.</source>
        <translation>%1 non è stato salvato: %2.</translation>
    </message>
</context>
<context>
    <name>CQelDialog</name>
    <message>
        <source>Only Can Input Number</source>
        <translation>Inserire solo cifre</translation>
    </message>
    <message>
        <source>Enter at least %1 digits</source>
        <translation>Inserire almeno %1 cifre</translation>
    </message>
    <message>
        <source>Enter up to %1 digits</source>
        <translation>Inserire al massimo %1 cifre</translation>
    </message>
</context>
<context>
    <name>CRestoreBackupDlg</name>
    <message>
        <source>When</source>
        <translation>Quando</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Porta</translation>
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
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>DataBits</source>
        <translation>Bit di dati</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>Parità</translation>
    </message>
    <message>
        <source>StopBits</source>
        <translation>Bit di stop</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Chiudi</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Apri</translation>
    </message>
    <message>
        <source>Close success!</source>
        <translation>Chiusura riuscita!</translation>
    </message>
    <message>
        <source>Open success!</source>
        <translation>Apertura riuscita!</translation>
    </message>
    <message>
        <source>no serial port found at %1</source>
        <translation>nessuna porta seriale in %1</translation>
    </message>
    <message>
        <source>a device server&apos;s port, typed in</source>
        <translation>porta di un device server, digitata</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>open, and no longer found</source>
        <translation>aperta, ma non più trovata</translation>
    </message>
</context>
<context>
    <name>MainDialog</name>
    <message>
        <source>ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>Phone Number 1:</source>
        <translation>Telefono 1:</translation>
    </message>
    <message>
        <source>Turn ON/OFF </source>
        <translation>Attiva/disattiva</translation>
    </message>
    <message>
        <source>Option</source>
        <translation>Opzioni</translation>
    </message>
    <message>
        <source>DownLoad</source>
        <translation>Leggi</translation>
    </message>
    <message>
        <source>UpLoad</source>
        <translation>Scrivi</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Serial Setting</source>
        <translation>Porta seriale</translation>
    </message>
    <message>
        <source>Programming the Administrator Numbers</source>
        <translation>Numero amministratore</translation>
    </message>
    <message>
        <source>SSM:</source>
        <translation>SSM:</translation>
    </message>
    <message>
        <source>Relay Msg:</source>
        <translation>Msg relè:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Change Password</source>
        <translation>Cambia password</translation>
    </message>
    <message>
        <source>Relay On Time:</source>
        <translation>Tempo relè attivo:</translation>
    </message>
    <message>
        <source>Set Time</source>
        <translation>Imposta tempo</translation>
    </message>
    <message>
        <source>Programming the Guest Numbers</source>
        <translation>Programmazione numeri ospiti</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Tutti</translation>
    </message>
    <message>
        <source>Select Null</source>
        <translation>Nessuno</translation>
    </message>
    <message>
        <source>Delete </source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>Guest Number:</source>
        <translation>Numero ospite:</translation>
    </message>
    <message>
        <source>Time Setting</source>
        <translation>Impostazione orari</translation>
    </message>
    <message>
        <source>group1:</source>
        <translation>gruppo1:</translation>
    </message>
    <message>
        <source>group2:</source>
        <translation>gruppo2:</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Ora</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minuto</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>Secondo</translation>
    </message>
    <message>
        <source>Set:</source>
        <translation>Imposta:</translation>
    </message>
    <message>
        <source>RF_Learn</source>
        <translation>Apprendimento RF</translation>
    </message>
    <message>
        <source>Learn</source>
        <translation>Apprendi</translation>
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
        <translation>Backup del dispositivo su questa porta, dal più recente:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Restore From Backup</source>
        <translation>Ripristina da backup</translation>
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
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>DataBits:</source>
        <translation>Bit di dati:</translation>
    </message>
    <message>
        <source>Parity:</source>
        <translation>Parità:</translation>
    </message>
    <message>
        <source>StopBits:</source>
        <translation>Bit di stop:</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Apri</translation>
    </message>
    <message>
        <source>Serial Setting</source>
        <translation>Impostazioni porta seriale</translation>
    </message>
</context>
<context>
    <name>Strings</name>
    <message>
        <source>&amp;About Pelion...</source>
        <translation>&amp;Informazioni su Pelion...</translation>
    </message>
</context>
<context>
    <name>Texts</name>
    <message>
        <source>not exactly 7 digits</source>
        <translation>non esattamente 7 cifre</translation>
    </message>
    <message>
        <source>no room beyond 250</source>
        <translation>nessun posto oltre 250</translation>
    </message>
    <message>
        <source>Phone Number 1</source>
        <translation>Telefono 1</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Relay On Time</source>
        <translation>Tempo relè attivo</translation>
    </message>
    <message>
        <source>SSM</source>
        <translation>SSM</translation>
    </message>
    <message>
        <source>Relay Msg</source>
        <translation>Msg relè</translation>
    </message>
    <message>
        <source>Set Hour</source>
        <translation>Imposta ora</translation>
    </message>
    <message>
        <source>Set Minute</source>
        <translation>Imposta minuto</translation>
    </message>
    <message>
        <source>Set Second</source>
        <translation>Imposta secondo</translation>
    </message>
    <message>
        <source>group1 Hour</source>
        <translation>gruppo1 ora</translation>
    </message>
    <message>
        <source>group1 Minute</source>
        <translation>gruppo1 minuto</translation>
    </message>
    <message>
        <source>group1 Second</source>
        <translation>gruppo1 secondo</translation>
    </message>
    <message>
        <source>group1 Value</source>
        <translation>gruppo1 valore</translation>
    </message>
    <message>
        <source>group2 Hour</source>
        <translation>gruppo2 ora</translation>
    </message>
    <message>
        <source>group2 Minute</source>
        <translation>gruppo2 minuto</translation>
    </message>
    <message>
        <source>group2 Second</source>
        <translation>gruppo2 secondo</translation>
    </message>
    <message>
        <source>group2 Value</source>
        <translation>gruppo2 valore</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nessuna</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Dispari</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Pari</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(vuoto)</translation>
    </message>
    <message>
        <source>a non-digit</source>
        <translation>un carattere non numerico</translation>
    </message>
    <message>
        <source>already listed</source>
        <translation>già nell&apos;elenco</translation>
    </message>
    <message>
        <source>repeated in the file</source>
        <translation>ripetuto nel file</translation>
    </message>
    <message>
        <source>The port %1 is in use by %2.</source>
        <translation>La porta %1 è usata da %2.</translation>
    </message>
    <message>
        <source>There is no port %1: COM ports go from COM1 to COM%2.</source>
        <translation>La porta %1 non esiste: le porte COM vanno da COM1 a COM%2.</translation>
    </message>
    <message>
        <source>There is no port %1.</source>
        <translation>La porta %1 non esiste.</translation>
    </message>
    <message>
        <source>%1 is not a serial port.</source>
        <translation>%1 non è una porta seriale.</translation>
    </message>
    <message>
        <source>The port %1 cannot be opened: %2.</source>
        <translation>Impossibile aprire la porta %1: %2.</translation>
    </message>
    <message>
        <source>No torvane-sim runs under the name %1.</source>
        <translation>Nessun torvane-sim è in esecuzione con il nome %1.</translation>
    </message>
    <message>
        <source>The driver of %1 refused the line setting %2.</source>
        <translation>Il driver di %1 ha rifiutato l&apos;impostazione di linea %2.</translation>
    </message>
    <message>
        <source>You have no permission to open %1. %2</source>
        <translation>Non si hanno i permessi per aprire %1. %2</translation>
    </message>
    <message>
        <source>Add your user to the group &quot;%1&quot; that owns it (sudo usermod -aG %2 $USER), then log out and in again.</source>
        <translation>Aggiungere il proprio utente al gruppo &quot;%1&quot; che la possiede (sudo usermod -aG %2 $USER), poi uscire e rientrare nella sessione.</translation>
    </message>
    <message>
        <source>The port %1 is open in %2 as well, which may take the device&apos;s replies.</source>
        <translation>La porta %1 è aperta anche in %2, che può prendersi le risposte del dispositivo.</translation>
    </message>
    <message>
        <source>the device holds values the field checks refuse, so it may not have been read right (%1); upload without changes only, giving those settings</source>
        <translation>il dispositivo contiene valori che i controlli dei campi rifiutano, quindi potrebbe non essere stato letto bene (%1); scrivere non solo le modifiche, indicando quelle impostazioni</translation>
    </message>
    <message>
        <source>the device holds values the field checks refuse, so it may not have been read right (%1); give those settings in the profile</source>
        <translation>il dispositivo contiene valori che i controlli dei campi rifiutano, quindi potrebbe non essere stato letto bene (%1); indicare quelle impostazioni nel profilo</translation>
    </message>
    <message>
        <source>made from a short dump: only %1 of the %2 settings bytes came, nothing was sent; download again, or remove &quot;%3&quot; after checking every field by hand</source>
        <translation>creato da una risposta incompleta: sono arrivati solo %1 dei %2 byte delle impostazioni, non è stato inviato nulla; rileggere, oppure togliere &quot;%3&quot; dopo aver controllato a mano ogni campo</translation>
    </message>
    <message>
        <source>made from a short dump: only %1 of the %2 settings bytes came; download again, or remove &quot;%3&quot; after checking every field by hand</source>
        <translation>creato da una risposta incompleta: sono arrivati solo %1 dei %2 byte delle impostazioni; rileggere, oppure togliere &quot;%3&quot; dopo aver controllato a mano ogni campo</translation>
    </message>
    <message>
        <source>exactly %1 digits, not zero</source>
        <translation>esattamente %1 cifre, non zero</translation>
    </message>
    <message>
        <source>exactly %1 digits</source>
        <translation>esattamente %1 cifre</translation>
    </message>
    <message>
        <source>%1 to %2 digits</source>
        <translation>da %1 a %2 cifre</translation>
    </message>
    <message>
        <source>0 to %1</source>
        <translation>da 0 a %1</translation>
    </message>
    <message>
        <source>cannot read the file: %1</source>
        <translation>impossibile leggere il file: %1</translation>
    </message>
    <message>
        <source>cannot write the file: %1</source>
        <translation>impossibile scrivere il file: %1</translation>
    </message>
    <message>
        <source>invalid JSON: %1</source>
        <translation>JSON non valido: %1</translation>
    </message>
    <message>
        <source>unknown key %1</source>
        <translation>chiave sconosciuta %1</translation>
    </message>
    <message>
        <source>name not UTF-8 text</source>
        <translation>nome non in testo UTF-8</translation>
    </message>
    <message>
        <source>name longer than %1 characters</source>
        <translation>nome più lungo di %1 caratteri</translation>
    </message>
    <message>
        <source>name with a control character</source>
        <translation>nome con un carattere di controllo</translation>
    </message>
    <message>
        <source>the phone book %1 was not written: %2</source>
        <translation>la rubrica %1 non è stata scritta: %2</translation>
    </message>
    <message>
        <source>No backup was kept of this download: %1. The download goes on.</source>
        <translation>Di questa lettura non è stato tenuto alcun backup: %1. La lettura continua.</translation>
    </message>
    <message>
        <source>No backup was kept of this upload: %1. The upload goes on.</source>
        <translation>Di questa scrittura non è stato tenuto alcun backup: %1. La scrittura continua.</translation>
    </message>
    <message>
        <source>The server %1 refused the connection: nothing listens there.</source>
        <translation>Il server %1 ha rifiutato la connessione: nessuno è in ascolto lì.</translation>
    </message>
    <message>
        <source>The server %1 did not answer within %2 s.</source>
        <translation>Il server %1 non ha risposto entro %2 s.</translation>
    </message>
    <message>
        <source>The server %1 cannot be reached: %2.</source>
        <translation>Il server %1 non è raggiungibile: %2.</translation>
    </message>
    <message>
        <source>The connection to %1 broke: %2.</source>
        <translation>La connessione con %1 si è interrotta: %2.</translation>
    </message>
    <message>
        <source>The server %1 closed the connection at once: it may serve its line to another client.</source>
        <translation>Il server %1 ha chiuso subito la connessione: forse serve la sua linea a un altro client.</translation>
    </message>
    <message>
        <source>The server %1 does not speak telnet: it is a raw port, tcp://%2.</source>
        <translation>Il server %1 non parla telnet: è una porta raw, tcp://%2.</translation>
    </message>
    <message>
        <source>The server %1 speaks telnet: it is rfc2217://%2.</source>
        <translation>Il server %1 parla telnet: è rfc2217://%2.</translation>
    </message>
    <message>
        <source>The network to %1 has stalled: %2 bytes sent have not reached the server.</source>
        <translation>La rete verso %1 è bloccata: %2 byte inviati non hanno raggiunto il server.</translation>
    </message>
    <message>
        <source>The server %1 closed the connection.</source>
        <translation>Il server %1 ha chiuso la connessione.</translation>
    </message>
    <message>
        <source>The server %1 holds its line for another client: it said &quot;%2&quot;.</source>
        <translation>Il server %1 tiene la sua linea per un altro client: ha detto &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>a folder, not a file</source>
        <translation>una cartella, non un file</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>non un file regolare</translation>
    </message>
    <message>
        <source>larger than %1 MiB, far more than a profile or a reply holds</source>
        <translation>più grande di %1 MiB, molto più di quanto contenga un profilo o una risposta</translation>
    </message>
    <message>
        <source>wrong type: the profile must be a JSON object</source>
        <translation>tipo errato: il profilo deve essere un oggetto JSON</translation>
    </message>
    <message>
        <source>wrong type: %1 must be a string</source>
        <translation>tipo errato: %1 deve essere una stringa</translation>
    </message>
    <message>
        <source>wrong type: %1 must be true or false</source>
        <translation>tipo errato: %1 deve essere true o false</translation>
    </message>
    <message>
        <source>wrong type: %1 must be an array</source>
        <translation>tipo errato: %1 deve essere un array</translation>
    </message>
    <message>
        <source>too large for a profile: %1</source>
        <translation>troppo grande per un profilo: %1</translation>
    </message>
    <message>
        <source>nested deeper than %1 levels</source>
        <translation>annidato oltre %1 livelli</translation>
    </message>
    <message>
        <source>more than %1 values</source>
        <translation>più di %1 valori</translation>
    </message>
    <message>
        <source>more than %1 guests (%2)</source>
        <translation>più di %1 ospiti (%2)</translation>
    </message>
    <message>
        <source>not a profile: %1 must be %2</source>
        <translation>non è un profilo: %1 deve essere %2</translation>
    </message>
    <message>
        <source>unsupported %1 %2 (this program reads %3)</source>
        <translation>%1 %2 non supportata (questo programma legge %3)</translation>
    </message>
    <message>
        <source>wrong type: %1 must be a number, such as %2, not %3</source>
        <translation>tipo errato: %1 deve essere un numero, come %2, non %3</translation>
    </message>
    <message>
        <source>wrong type: %1 must be a number of bytes below %2, not %3</source>
        <translation>tipo errato: %1 deve essere un numero di byte inferiore a %2, non %3</translation>
    </message>
    <message>
        <source>wrong type: %1 must be a list of setting keys</source>
        <translation>tipo errato: %1 deve essere un elenco di chiavi di impostazione</translation>
    </message>
    <message>
        <source>wrong type: %1 must be an object of number: name</source>
        <translation>tipo errato: %1 deve essere un oggetto di numero: nome</translation>
    </message>
    <message>
        <source>wrong type: %1: a guest number is digits only</source>
        <translation>tipo errato: %1: un numero ospite è fatto solo di cifre</translation>
    </message>
    <message>
        <source>%1[%2]: %3</source>
        <translation>%1[%2]: %3</translation>
    </message>
</context>
</TS>
