<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>CPelionDlg</name>
    <message numerus="yes">
        <source>This computer has forgotten the names of %n guest(s).</source>
        <translation>
            <numerusform>This computer has forgotten the names of %n guest.</numerusform>
            <numerusform>This computer has forgotten the names of %n guests.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Upload Changes Only will send %1, and change %n setting(s) on the device:</source>
        <translation>
            <numerusform>Upload Changes Only will send %1, and change %n setting on the device:</numerusform>
            <numerusform>Upload Changes Only will send %1, and change %n settings on the device:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The screen differs from the device in %n setting(s). Upload Changes Only would send %1.</source>
        <translation>
            <numerusform>The screen differs from the device in %n setting. Upload Changes Only would send %1.</numerusform>
            <numerusform>The screen differs from the device in %n settings. Upload Changes Only would send %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n guest number(s) added from %1.</source>
        <translation>
            <numerusform>%n guest number added from %1.</numerusform>
            <numerusform>%n guest numbers added from %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of the %n frame(s) was sent</source>
        <translation>
            <numerusform>%1 of the %n frame was sent</numerusform>
            <numerusform>%1 of the %n frames was sent</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of the %n frame(s) were sent</source>
        <translation>
            <numerusform>%1 of the %n frame were sent</numerusform>
            <numerusform>%1 of the %n frames were sent</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>UpLoad will send %1, and change %n setting(s) on the device:</source>
        <translation>
            <numerusform>UpLoad will send %1, and change %n setting on the device:</numerusform>
            <numerusform>UpLoad will send %1, and change %n settings on the device:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Restoring the %1 will send %2, and change %n setting(s) on the device:</source>
        <translation>
            <numerusform>Restoring the %1 will send %2, and change %n setting on the device:</numerusform>
            <numerusform>Restoring the %1 will send %2, and change %n settings on the device:</numerusform>
        </translation>
    </message>
</context>
</TS>
