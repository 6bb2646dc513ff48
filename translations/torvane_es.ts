<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>AboutBox</name>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>About Torvane</source>
        <translation>Acerca de Torvane</translation>
    </message>
    <message>
        <source>Torvane, Version %1</source>
        <translation>Torvane, versión %1</translation>
    </message>
</context>
<context>
    <name>CDialog</name>
    <message>
        <source>Mi&amp;nimize</source>
        <translation>Mi&amp;nimizar</translation>
    </message>
    <message>
        <source>&amp;Close	Alt+F4</source>
        <translation>&amp;Cerrar	Alt+F4</translation>
    </message>
</context>
<context>
    <name>CPelionDlg</name>
    <message>
        <source>The device&apos;s reply was incomplete: %1 of the %2 bytes of its settings arrived. Fields the reply did not reach are shown empty, OFF or 0.</source>
        <translation>La respuesta del dispositivo fue incompleta: llegaron %1 de los %2 bytes de su configuración. Los campos que la respuesta no alcanzó se muestran vacíos, OFF o 0.</translation>
    </message>
    <message>
        <source>The device on %1 was disconnected after %2 of the %3 frames were sent. The port is closed; open it again under Option.</source>
        <translation>El dispositivo en %1 se desconectó después de enviar %2 de las %3 tramas. El puerto está cerrado; ábralo de nuevo en «Opciones».</translation>
    </message>
    <message>
        <source>The device on %1 was disconnected. The port is closed; open it again under Option.</source>
        <translation>El dispositivo en %1 se desconectó. El puerto está cerrado; ábralo de nuevo en «Opciones».</translation>
    </message>
    <message>
        <source>No transfer under way</source>
        <translation>Ninguna transferencia en curso</translation>
    </message>
    <message>
        <source>Upload progress</source>
        <translation>Progreso de escritura</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>Progreso de lectura</translation>
    </message>
    <message>
        <source>Complete receiver</source>
        <translation>Recepción completada</translation>
    </message>
    <message>
        <source>DownLoad Error.</source>
        <translation>Error de transferencia.</translation>
    </message>
    <message>
        <source>Complete set</source>
        <translation>Escritura completada</translation>
    </message>
    <message>
        <source>Serial port isn&apos;t open.</source>
        <translation>El puerto serie no está abierto.</translation>
    </message>
    <message>
        <source>RF_Learned OK!</source>
        <translation>¡Aprendizaje RF correcto!</translation>
    </message>
    <message>
        <source>RF_Learned fail!</source>
        <translation>¡Aprendizaje RF fallido!</translation>
    </message>
    <message>
        <source>Learning....</source>
        <translation>Aprendiendo...</translation>
    </message>
    <message>
        <source>Nonzero</source>
        <translation>No puede ser cero</translation>
    </message>
    <message>
        <source>Please set here with a number smaller than %1!</source>
        <translation>¡Introduzca aquí un número menor que %1!</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Selec.</translation>
    </message>
    <message>
        <source>Phone Number</source>
        <translation>Número de teléfono</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>The name was not kept: %1.</source>
        <translation>El nombre no se guardó: %1.</translation>
    </message>
    <message>
        <source>Guest names: %1. The list shows the names it can without it.</source>
        <translation>Nombres de invitados: %1. La lista muestra los nombres que conoce de todos modos.</translation>
    </message>
    <message>
        <source>Guest numbers</source>
        <translation>Números de invitados</translation>
    </message>
    <message>
        <source>Application exit confirmation?</source>
        <translation>¿Salir de la aplicación?</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>&amp;Open Settings File...	Ctrl+O</source>
        <translation>&amp;Abrir archivo de configuración...	Ctrl+O</translation>
    </message>
    <message>
        <source>&amp;Save Settings File As...	Ctrl+S</source>
        <translation>&amp;Guardar archivo de configuración como...	Ctrl+S</translation>
    </message>
    <message>
        <source>&amp;Import Guest Numbers...</source>
        <translation>&amp;Importar números de invitados...</translation>
    </message>
    <message>
        <source>&amp;Export Guest Numbers...</source>
        <translation>&amp;Exportar números de invitados...</translation>
    </message>
    <message>
        <source>&amp;Forget Names of Ticked Guests</source>
        <translation>&amp;Olvidar nombres de los invitados marcados</translation>
    </message>
    <message>
        <source>Upload &amp;Changes Only</source>
        <translation>Escribir solo los &amp;cambios</translation>
    </message>
    <message>
        <source>Compare With &amp;Device</source>
        <translation>Comparar con el &amp;dispositivo</translation>
    </message>
    <message>
        <source>Show &amp;Backups</source>
        <translation>Mostrar copias de &amp;seguridad</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Idioma</translation>
    </message>
    <message>
        <source>Torvane will show %1 from its next start.</source>
        <translation>Torvane se mostrará en %1 a partir del próximo inicio.</translation>
    </message>
    <message>
        <source>Open Settings File</source>
        <translation>Abrir archivo de configuración</translation>
    </message>
    <message>
        <source>%1 was not opened: %2.</source>
        <translation>%1 no se abrió: %2.</translation>
    </message>
    <message>
        <source>%1 was not opened; the screen would refuse:%2</source>
        <translation>%1 no se abrió; la pantalla rechazaría:%2</translation>
    </message>
    <message>
        <source>%1 was made from a short dump: only %2 of the %3 settings bytes came, and the fields they did not reach show empty, OFF or 0. Check every field before UpLoad.</source>
        <translation>%1 se creó a partir de una respuesta incompleta: solo llegaron %2 de los %3 bytes de configuración, y los campos que no alcanzaron se muestran vacíos, OFF o 0. Revise cada campo antes de «Escribir».</translation>
    </message>
    <message>
        <source>Save Settings File As</source>
        <translation>Guardar archivo de configuración como</translation>
    </message>
    <message>
        <source>Import Guest Numbers</source>
        <translation>Importar números de invitados</translation>
    </message>
    <message>
        <source>%1 was not read: %2.</source>
        <translation>%1 no se leyó: %2.</translation>
    </message>
    <message>
        <source>Export Guest Numbers</source>
        <translation>Exportar números de invitados</translation>
    </message>
    <message>
        <source>Tick the guests whose names this computer should forget.</source>
        <translation>Marque los invitados cuyos nombres debe olvidar este ordenador.</translation>
    </message>
    <message>
        <source>No name was forgotten: %1.</source>
        <translation>No se olvidó ningún nombre: %1.</translation>
    </message>
    <message numerus="yes">
        <source>This computer has forgotten the names of %n guest(s).</source>
        <translation>
            <numerusform>Este ordenador ha olvidado el nombre de %n invitado.</numerusform>
            <numerusform>Este ordenador ha olvidado los nombres de %n invitados.</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to send: the device holds what the screen shows, as of its last download or upload.</source>
        <translation>Nada que enviar: el dispositivo contiene lo que muestra la pantalla, según su última lectura o escritura.</translation>
    </message>
    <message>
        <source>The device holds what the screen shows, as of its last download or upload.</source>
        <translation>El dispositivo contiene lo que muestra la pantalla, según su última lectura o escritura.</translation>
    </message>
    <message>
        <source>%1 of the %2 frames, in about %3</source>
        <translation>%1 de las %2 tramas, en unos %3</translation>
    </message>
    <message numerus="yes">
        <source>Upload Changes Only will send %1, and change %n setting(s) on the device:</source>
        <translation>
            <numerusform>«Escribir solo los cambios» enviará %1 y cambiará %n ajuste en el dispositivo:</numerusform>
            <numerusform>«Escribir solo los cambios» enviará %1 y cambiará %n ajustes en el dispositivo:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The screen differs from the device in %n setting(s). Upload Changes Only would send %1.</source>
        <translation>
            <numerusform>La pantalla difiere del dispositivo en %n ajuste. «Escribir solo los cambios» enviaría %1.</numerusform>
            <numerusform>La pantalla difiere del dispositivo en %n ajustes. «Escribir solo los cambios» enviaría %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>No setting shown on the screen changes; the frames rewrite memory around them.</source>
        <translation>Ningún ajuste de la pantalla cambia; las tramas reescriben la memoria a su alrededor.</translation>
    </message>
    <message>
        <source>Changes only: sent %1 of the %2 frames; the device held the others already.</source>
        <translation>Solo cambios: enviadas %1 de las %2 tramas; el dispositivo ya tenía las demás.</translation>
    </message>
    <message>
        <source>The backup folder cannot be shown: %1.</source>
        <translation>No se puede mostrar la carpeta de copias de seguridad: %1.</translation>
    </message>
    <message>
        <source>The desktop could not show the backup folder %1.</source>
        <translation>El escritorio no pudo mostrar la carpeta de copias de seguridad %1.</translation>
    </message>
    <message>
        <source>No learning answer from the device on %1 within %2. Check the port and the line settings under Option.</source>
        <translation>Sin respuesta de aprendizaje del dispositivo en %1 en %2. Revise el puerto y los ajustes de línea en «Opciones».</translation>
    </message>
    <message>
        <source>No answer from the device on %1 within %2. Check the port and the line settings under Option.</source>
        <translation>Sin respuesta del dispositivo en %1 en %2. Revise el puerto y los ajustes de línea en «Opciones».</translation>
    </message>
    <message>
        <source>The reply of the device on %1 stopped after %2 bytes without its end, so it is not the device&apos;s settings. The screen keeps what it showed; try DownLoad again.</source>
        <translation>La respuesta del dispositivo en %1 se detuvo tras %2 bytes sin su final, así que no es la configuración del dispositivo. La pantalla conserva lo que mostraba; intente «Leer» de nuevo.</translation>
    </message>
    <message>
        <source>exactly %1 digits</source>
        <translation>exactamente %1 dígitos</translation>
    </message>
    <message>
        <source>%1 to %2 digits</source>
        <translation>de %1 a %2 dígitos</translation>
    </message>
    <message>
        <source>%1, not zero</source>
        <translation>%1, distinto de cero</translation>
    </message>
    <message>
        <source>0 to %1</source>
        <translation>de 0 a %1</translation>
    </message>
    <message>
        <source>Settings files (*.json);;All files (*)</source>
        <translation>Archivos de configuración (*.json);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>Guest lists (*.csv *.txt);;All files (*)</source>
        <translation>Listas de invitados (*.csv *.txt);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>Guest %1</source>
        <translation>Invitado %1</translation>
    </message>
    <message>
        <source>Not added:</source>
        <translation>No añadidos:</translation>
    </message>
    <message>
        <source>Line %1: &quot;%2&quot;, %3</source>
        <translation>Línea %1: «%2», %3</translation>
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
            <numerusform>%n número de invitado añadido desde %1.</numerusform>
            <numerusform>%n números de invitado añadidos desde %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 after %2 of the %3 frames were sent. The port is closed; open it again under Option.</source>
        <translation>%1 después de enviar %2 de las %3 tramas. El puerto está cerrado; ábralo de nuevo en «Opciones».</translation>
    </message>
    <message>
        <source>%1. The port is closed; open it again under Option.</source>
        <translation>%1. El puerto está cerrado; ábralo de nuevo en «Opciones».</translation>
    </message>
    <message>
        <source>UpLoad sent nothing: %1, so no backup holds what it has. UpLoad anyway, without a backup? The device then holds only what the screen shows.</source>
        <translation>«Escribir» no envió nada: %1, así que ninguna copia de seguridad guarda lo que tiene el dispositivo. ¿Escribir de todos modos, sin copia? El dispositivo tendrá entonces solo lo que muestra la pantalla.</translation>
    </message>
    <message>
        <source>An upload is under way. Stop it once the frame being sent is written, and close the window?</source>
        <translation>Hay una escritura en curso. ¿Detenerla tras la trama que se está enviando y cerrar la ventana?</translation>
    </message>
    <message>
        <source>An exchange with the device is under way. Stop it and close the window?</source>
        <translation>Hay un intercambio con el dispositivo en curso. ¿Detenerlo y cerrar la ventana?</translation>
    </message>
    <message numerus="yes">
        <source>%1 of the %n frame(s) was sent</source>
        <translation>
            <numerusform>%1 de %n trama se envió</numerusform>
            <numerusform>%1 de las %n tramas se envió</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of the %n frame(s) were sent</source>
        <translation>
            <numerusform>%1 de %n trama se enviaron</numerusform>
            <numerusform>%1 de las %n tramas se enviaron</numerusform>
        </translation>
    </message>
    <message>
        <source>the other was not</source>
        <translation>la otra no</translation>
    </message>
    <message>
        <source>the other %1 were not</source>
        <translation>las otras %1 no</translation>
    </message>
    <message>
        <source>Upload Changes Only sends the rest.</source>
        <translation>«Escribir solo los cambios» envía el resto.</translation>
    </message>
    <message>
        <source>UpLoad sends them all again.</source>
        <translation>«Escribir» las envía todas de nuevo.</translation>
    </message>
    <message>
        <source>%1 and %2 (the device refused frame %3); %4</source>
        <translation>%1 y %2 (el dispositivo rechazó la trama %3); %4</translation>
    </message>
    <message>
        <source>%1 and %2; %3</source>
        <translation>%1 y %2; %3</translation>
    </message>
    <message>
        <source>The screen was %1.</source>
        <translation>La pantalla: %1.</translation>
    </message>
    <message numerus="yes">
        <source>UpLoad will send %1, and change %n setting(s) on the device:</source>
        <translation>
            <numerusform>«Escribir» enviará %1 y cambiará %n ajuste en el dispositivo:</numerusform>
            <numerusform>«Escribir» enviará %1 y cambiará %n ajustes en el dispositivo:</numerusform>
        </translation>
    </message>
    <message>
        <source>all %1 frames sent</source>
        <translation>enviadas las %1 tramas</translation>
    </message>
    <message>
        <source>frame %1 of %2, about %3 s left</source>
        <translation>trama %1 de %2, quedan unos %3 s</translation>
    </message>
    <message>
        <source>all %1 bytes received</source>
        <translation>recibidos los %1 bytes</translation>
    </message>
    <message>
        <source>byte %1 of %2, about %3 s left</source>
        <translation>byte %1 de %2, quedan unos %3 s</translation>
    </message>
    <message>
        <source>No backup of the device on %1 is kept in %2.</source>
        <translation>En %2 no hay ninguna copia de seguridad del dispositivo en %1.</translation>
    </message>
    <message>
        <source>backup of %1 (%2, %3)</source>
        <translation>copia de seguridad del %1 (%2, %3)</translation>
    </message>
    <message>
        <source>The %1 was not read: %2.</source>
        <translation>La %1 no se leyó: %2.</translation>
    </message>
    <message>
        <source>The %1 is not restored; the screen would refuse:%2</source>
        <translation>La %1 no se restaura; la pantalla rechazaría:%2</translation>
    </message>
    <message>
        <source>The %1 is not restored: %2.</source>
        <translation>La %1 no se restaura: %2.</translation>
    </message>
    <message>
        <source>the device&apos;s settings are not known</source>
        <translation>no se conoce la configuración del dispositivo</translation>
    </message>
    <message>
        <source>Nothing to send: the device holds what the %1 holds, as of its last download or upload.</source>
        <translation>Nada que enviar: el dispositivo contiene lo que contiene la %1, según su última lectura o escritura.</translation>
    </message>
    <message numerus="yes">
        <source>Restoring the %1 will send %2, and change %n setting(s) on the device:</source>
        <translation>
            <numerusform>Restaurar la %1 enviará %2 y cambiará %n ajuste en el dispositivo:</numerusform>
            <numerusform>Restaurar la %1 enviará %2 y cambiará %n ajustes en el dispositivo:</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Restore From Backup...</source>
        <translation>&amp;Restaurar desde copia de seguridad...</translation>
    </message>
    <message>
        <source>%1: %2.</source>
        <translation>%1: %2.</translation>
    </message>
    <message>
        <source>UpLoad sent nothing</source>
        <translation>«Escribir» no envió nada</translation>
    </message>
    <message>
        <source>Upload Changes Only would send nothing</source>
        <translation>«Escribir solo los cambios» no enviaría nada</translation>
    </message>
    <message>
        <source>Upload Changes Only sent nothing</source>
        <translation>«Escribir solo los cambios» no envió nada</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>The device&apos;s reply holds values the field checks refuse; it may not be the device&apos;s own (a line that echoes or adds noise). Check them before you upload:%1</source>
        <translation>La respuesta del dispositivo contiene valores que las comprobaciones de campos rechazan; puede que no sea del propio dispositivo (una línea con eco o ruido). Revíselos antes de escribir:%1</translation>
    </message>
    <message>
        <source>%1 was not saved: %2.</source>
        <translation>%1 no se guardó: %2.</translation>
    </message>
</context>
<context>
    <name>CQelDialog</name>
    <message>
        <source>Only Can Input Number</source>
        <translation>Solo se pueden introducir números</translation>
    </message>
    <message>
        <source>Enter at least %1 digits</source>
        <translation>Introduzca al menos %1 dígitos</translation>
    </message>
    <message>
        <source>Enter up to %1 digits</source>
        <translation>Introduzca como máximo %1 dígitos</translation>
    </message>
</context>
<context>
    <name>CRestoreBackupDlg</name>
    <message>
        <source>When</source>
        <translation>Cuándo</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Puerto</translation>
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
        <translation>Velocidad</translation>
    </message>
    <message>
        <source>DataBits</source>
        <translation>Bits de datos</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>Paridad</translation>
    </message>
    <message>
        <source>StopBits</source>
        <translation>Bits de parada</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Abrir</translation>
    </message>
    <message>
        <source>Close success!</source>
        <translation>¡Cerrado correctamente!</translation>
    </message>
    <message>
        <source>Open success!</source>
        <translation>¡Abierto correctamente!</translation>
    </message>
    <message>
        <source>no serial port found at %1</source>
        <translation>no hay puerto serie en %1</translation>
    </message>
    <message>
        <source>a device server&apos;s port, typed in</source>
        <translation>puerto de un servidor de dispositivos, escrito a mano</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>open, and no longer found</source>
        <translation>abierto, pero ya no se encuentra</translation>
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
        <translation>Teléfono 1:</translation>
    </message>
    <message>
        <source>Turn ON/OFF </source>
        <translation>Activar/desactivar</translation>
    </message>
    <message>
        <source>Option</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>DownLoad</source>
        <translation>Leer</translation>
    </message>
    <message>
        <source>UpLoad</source>
        <translation>Escribir</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Serial Setting</source>
        <translation>Puerto serie</translation>
    </message>
    <message>
        <source>Programming the Administrator Numbers</source>
        <translation>Número de administrador</translation>
    </message>
    <message>
        <source>SSM:</source>
        <translation>SSM:</translation>
    </message>
    <message>
        <source>Relay Msg:</source>
        <translation>Msg relé:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Clave:</translation>
    </message>
    <message>
        <source>Change Password</source>
        <translation>Cambiar clave</translation>
    </message>
    <message>
        <source>Relay On Time:</source>
        <translation>Duración relé:</translation>
    </message>
    <message>
        <source>Set Time</source>
        <translation>Ajustar tiempo</translation>
    </message>
    <message>
        <source>Programming the Guest Numbers</source>
        <translation>Programación de números de invitados</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Todos</translation>
    </message>
    <message>
        <source>Select Null</source>
        <translation>Ninguno</translation>
    </message>
    <message>
        <source>Delete </source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Guest Number:</source>
        <translation>Nº de invitado:</translation>
    </message>
    <message>
        <source>Time Setting</source>
        <translation>Ajuste de horas</translation>
    </message>
    <message>
        <source>group1:</source>
        <translation>grupo1:</translation>
    </message>
    <message>
        <source>group2:</source>
        <translation>grupo2:</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minuto</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>Segundo</translation>
    </message>
    <message>
        <source>Set:</source>
        <translation>Ajustar:</translation>
    </message>
    <message>
        <source>RF_Learn</source>
        <translation>Aprendizaje RF</translation>
    </message>
    <message>
        <source>Learn</source>
        <translation>Aprender</translation>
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
        <translation>Copias de seguridad del dispositivo en este puerto, la más reciente primero:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Restore From Backup</source>
        <translation>Restaurar desde copia de seguridad</translation>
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
        <translation>Velocidad:</translation>
    </message>
    <message>
        <source>DataBits:</source>
        <translation>Bits de datos:</translation>
    </message>
    <message>
        <source>Parity:</source>
        <translation>Paridad:</translation>
    </message>
    <message>
        <source>StopBits:</source>
        <translation>Bits de parada:</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Serial Setting</source>
        <translation>Ajustes del puerto serie</translation>
    </message>
</context>
<context>
    <name>Strings</name>
    <message>
        <source>&amp;About Pelion...</source>
        <translation>&amp;Acerca de Pelion...</translation>
    </message>
</context>
<context>
    <name>Texts</name>
    <message>
        <source>not exactly 7 digits</source>
        <translation>no exactamente 7 dígitos</translation>
    </message>
    <message>
        <source>no room beyond 250</source>
        <translation>sin sitio más allá de 250</translation>
    </message>
    <message>
        <source>Phone Number 1</source>
        <translation>Teléfono 1</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Clave</translation>
    </message>
    <message>
        <source>Relay On Time</source>
        <translation>Duración relé</translation>
    </message>
    <message>
        <source>SSM</source>
        <translation>SSM</translation>
    </message>
    <message>
        <source>Relay Msg</source>
        <translation>Msg relé</translation>
    </message>
    <message>
        <source>Set Hour</source>
        <translation>Ajustar hora</translation>
    </message>
    <message>
        <source>Set Minute</source>
        <translation>Ajustar minuto</translation>
    </message>
    <message>
        <source>Set Second</source>
        <translation>Ajustar segundo</translation>
    </message>
    <message>
        <source>group1 Hour</source>
        <translation>grupo1 hora</translation>
    </message>
    <message>
        <source>group1 Minute</source>
        <translation>grupo1 minuto</translation>
    </message>
    <message>
        <source>group1 Second</source>
        <translation>grupo1 segundo</translation>
    </message>
    <message>
        <source>group1 Value</source>
        <translation>grupo1 valor</translation>
    </message>
    <message>
        <source>group2 Hour</source>
        <translation>grupo2 hora</translation>
    </message>
    <message>
        <source>group2 Minute</source>
        <translation>grupo2 minuto</translation>
    </message>
    <message>
        <source>group2 Second</source>
        <translation>grupo2 segundo</translation>
    </message>
    <message>
        <source>group2 Value</source>
        <translation>grupo2 valor</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Ninguna</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Impar</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Par</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>Marca</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Espacio</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(vacío)</translation>
    </message>
    <message>
        <source>a non-digit</source>
        <translation>un carácter que no es dígito</translation>
    </message>
    <message>
        <source>already listed</source>
        <translation>ya en la lista</translation>
    </message>
    <message>
        <source>repeated in the file</source>
        <translation>repetido en el archivo</translation>
    </message>
    <message>
        <source>The port %1 is in use by %2.</source>
        <translation>El puerto %1 lo está usando %2.</translation>
    </message>
    <message>
        <source>There is no port %1: COM ports go from COM1 to COM%2.</source>
        <translation>No existe el puerto %1: los puertos COM van de COM1 a COM%2.</translation>
    </message>
    <message>
        <source>There is no port %1.</source>
        <translation>No existe el puerto %1.</translation>
    </message>
    <message>
        <source>%1 is not a serial port.</source>
        <translation>%1 no es un puerto serie.</translation>
    </message>
    <message>
        <source>The port %1 cannot be opened: %2.</source>
        <translation>No se puede abrir el puerto %1: %2.</translation>
    </message>
    <message>
        <source>No torvane-sim runs under the name %1.</source>
        <translation>Ningún torvane-sim funciona con el nombre %1.</translation>
    </message>
    <message>
        <source>The driver of %1 refused the line setting %2.</source>
        <translation>El controlador de %1 rechazó el ajuste de línea %2.</translation>
    </message>
    <message>
        <source>You have no permission to open %1. %2</source>
        <translation>No tiene permiso para abrir %1. %2</translation>
    </message>
    <message>
        <source>Add your user to the group &quot;%1&quot; that owns it (sudo usermod -aG %2 $USER), then log out and in again.</source>
        <translation>Añada su usuario al grupo &quot;%1&quot; al que pertenece (sudo usermod -aG %2 $USER) y luego cierre la sesión y vuelva a entrar.</translation>
    </message>
    <message>
        <source>The port %1 is open in %2 as well, which may take the device&apos;s replies.</source>
        <translation>El puerto %1 también está abierto en %2, que puede quedarse con las respuestas del dispositivo.</translation>
    </message>
    <message>
        <source>the device holds values the field checks refuse, so it may not have been read right (%1); upload without changes only, giving those settings</source>
        <translation>el dispositivo contiene valores que las comprobaciones de campos rechazan, así que puede que no se haya leído bien (%1); escriba no solo los cambios, indicando esos ajustes</translation>
    </message>
    <message>
        <source>the device holds values the field checks refuse, so it may not have been read right (%1); give those settings in the profile</source>
        <translation>el dispositivo contiene valores que las comprobaciones de campos rechazan, así que puede que no se haya leído bien (%1); indique esos ajustes en el perfil</translation>
    </message>
    <message>
        <source>made from a short dump: only %1 of the %2 settings bytes came, nothing was sent; download again, or remove &quot;%3&quot; after checking every field by hand</source>
        <translation>creado a partir de una respuesta incompleta: solo llegaron %1 de los %2 bytes de configuración, no se envió nada; vuelva a leer, o quite &quot;%3&quot; tras revisar cada campo a mano</translation>
    </message>
    <message>
        <source>made from a short dump: only %1 of the %2 settings bytes came; download again, or remove &quot;%3&quot; after checking every field by hand</source>
        <translation>creado a partir de una respuesta incompleta: solo llegaron %1 de los %2 bytes de configuración; vuelva a leer, o quite &quot;%3&quot; tras revisar cada campo a mano</translation>
    </message>
    <message>
        <source>exactly %1 digits, not zero</source>
        <translation>exactamente %1 dígitos, distinto de cero</translation>
    </message>
    <message>
        <source>exactly %1 digits</source>
        <translation>exactamente %1 dígitos</translation>
    </message>
    <message>
        <source>%1 to %2 digits</source>
        <translation>de %1 a %2 dígitos</translation>
    </message>
    <message>
        <source>0 to %1</source>
        <translation>de 0 a %1</translation>
    </message>
    <message>
        <source>cannot read the file: %1</source>
        <translation>no se puede leer el archivo: %1</translation>
    </message>
    <message>
        <source>cannot write the file: %1</source>
        <translation>no se puede escribir el archivo: %1</translation>
    </message>
    <message>
        <source>invalid JSON: %1</source>
        <translation>JSON no válido: %1</translation>
    </message>
    <message>
        <source>unknown key %1</source>
        <translation>clave desconocida %1</translation>
    </message>
    <message>
        <source>name not UTF-8 text</source>
        <translation>nombre que no es texto UTF-8</translation>
    </message>
    <message>
        <source>name longer than %1 characters</source>
        <translation>nombre de más de %1 caracteres</translation>
    </message>
    <message>
        <source>name with a control character</source>
        <translation>nombre con un carácter de control</translation>
    </message>
    <message>
        <source>the phone book %1 was not written: %2</source>
        <translation>la agenda %1 no se escribió: %2</translation>
    </message>
    <message>
        <source>No backup was kept of this download: %1. The download goes on.</source>
        <translation>No se guardó ninguna copia de seguridad de esta lectura: %1. La lectura continúa.</translation>
    </message>
    <message>
        <source>No backup was kept of this upload: %1. The upload goes on.</source>
        <translation>No se guardó ninguna copia de seguridad de esta escritura: %1. La escritura continúa.</translation>
    </message>
    <message>
        <source>The server %1 refused the connection: nothing listens there.</source>
        <translation>El servidor %1 rechazó la conexión: nada escucha allí.</translation>
    </message>
    <message>
        <source>The server %1 did not answer within %2 s.</source>
        <translation>El servidor %1 no respondió en %2 s.</translation>
    </message>
    <message>
        <source>The server %1 cannot be reached: %2.</source>
        <translation>No se puede llegar al servidor %1: %2.</translation>
    </message>
    <message>
        <source>The connection to %1 broke: %2.</source>
        <translation>Se cortó la conexión con %1: %2.</translation>
    </message>
    <message>
        <source>The server %1 closed the connection at once: it may serve its line to another client.</source>
        <translation>El servidor %1 cerró la conexión enseguida: puede que sirva su línea a otro cliente.</translation>
    </message>
    <message>
        <source>The server %1 does not speak telnet: it is a raw port, tcp://%2.</source>
        <translation>El servidor %1 no habla telnet: es un puerto sin protocolo, tcp://%2.</translation>
    </message>
    <message>
        <source>The server %1 speaks telnet: it is rfc2217://%2.</source>
        <translation>El servidor %1 habla telnet: es rfc2217://%2.</translation>
    </message>
    <message>
        <source>The network to %1 has stalled: %2 bytes sent have not reached the server.</source>
        <translation>La red hacia %1 está atascada: %2 bytes enviados no han llegado al servidor.</translation>
    </message>
    <message>
        <source>The server %1 closed the connection.</source>
        <translation>El servidor %1 cerró la conexión.</translation>
    </message>
    <message>
        <source>The server %1 holds its line for another client: it said &quot;%2&quot;.</source>
        <translation>El servidor %1 mantiene su línea para otro cliente: dijo &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>a folder, not a file</source>
        <translation>una carpeta, no un archivo</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>larger than %1 MiB, far more than a profile or a reply holds</source>
        <translation>mayor de %1 MiB, mucho más de lo que contiene un perfil o una respuesta</translation>
    </message>
    <message>
        <source>wrong type: the profile must be a JSON object</source>
        <translation>tipo incorrecto: el perfil debe ser un objeto JSON</translation>
    </message>
    <message>
        <source>wrong type: %1 must be a string</source>
        <translation>tipo incorrecto: %1 debe ser una cadena</translation>
    </message>
    <message>
        <source>wrong type: %1 must be true or false</source>
        <translation>tipo incorrecto: %1 debe ser true o false</translation>
    </message>
    <message>
        <source>wrong type: %1 must be an array</source>
        <translation>tipo incorrecto: %1 debe ser un array</translation>
    </message>
    <message>
        <source>too large for a profile: %1</source>
        <translation>demasiado grande para un perfil: %1</translation>
    </message>
    <message>
        <source>nested deeper than %1 levels</source>
        <translation>anidado a más de %1 niveles</translation>
    </message>
    <message>
        <source>more than %1 values</source>
        <translation>más de %1 valores</translation>
    </message>
    <message>
        <source>more than %1 guests (%2)</source>
        <translation>más de %1 invitados (%2)</translation>
    </message>
    <message>
        <source>not a profile: %1 must be %2</source>
        <translation>no es un perfil: %1 debe ser %2</translation>
    </message>
    <message>
        <source>unsupported %1 %2 (this program reads %3)</source>
        <translation>%1 %2 no admitida (este programa lee %3)</translation>
    </message>
    <message>
        <source>wrong type: %1 must be a number, such as %2, not %3</source>
        <translation>tipo incorrecto: %1 debe ser un número, como %2, no %3</translation>
    </message>
    <message>
        <source>wrong type: %1 must be a number of bytes below %2, not %3</source>
        <translation>tipo incorrecto: %1 debe ser un número de bytes inferior a %2, no %3</translation>
    </message>
    <message>
        <source>wrong type: %1 must be a list of setting keys</source>
        <translation>tipo incorrecto: %1 debe ser una lista de claves de ajuste</translation>
    </message>
    <message>
        <source>wrong type: %1 must be an object of number: name</source>
        <translation>tipo incorrecto: %1 debe ser un objeto de número: nombre</translation>
    </message>
    <message>
        <source>wrong type: %1: a guest number is digits only</source>
        <translation>tipo incorrecto: %1: un número de invitado solo tiene dígitos</translation>
    </message>
    <message>
        <source>%1[%2]: %3</source>
        <translation>%1[%2]: %3</translation>
    </message>
</context>
</TS>
