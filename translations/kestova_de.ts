<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Usage: %1</source>
        <translation>Aufruf: %1</translation>
    </message>
</context>
<context>
    <name>kestova::CommandLine</name>
    <message>
        <source>Plays a Kestova Mail message (.ktw) or a stream file (.asf). Without a file, asks for a message in an Open dialog.</source>
        <translation>Spielt eine Kestova-Mail-Nachricht (.ktw) oder eine Stream-Datei (.asf) ab. Ohne Datei fragt das Programm in einem Öffnen-Dialog nach einer Nachricht.</translation>
    </message>
    <message>
        <source>Displays this help.</source>
        <translation>Zeigt diese Hilfe an.</translation>
    </message>
    <message>
        <source>The message or stream file to play; after &quot;--&quot; when its name begins with &quot;-&quot;.</source>
        <translation>Die abzuspielende Nachrichten- oder Stream-Datei; nach „--“, wenn ihr Name mit „-“ beginnt.</translation>
    </message>
    <message>
        <source>
Try &quot;%1 --help&quot;.
</source>
        <translation>
Siehe „%1 --help“.
</translation>
    </message>
</context>
<context>
    <name>kestova::Errors</name>
    <message>
        <source>The media file was not found.</source>
        <translation>Die Mediendatei wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The media file cannot be read.</source>
        <translation>Die Mediendatei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The media file names no media.</source>
        <translation>Die Mediendatei verweist auf kein Medium.</translation>
    </message>
    <message>
        <source>This kind of media location is not supported.</source>
        <translation>Diese Art von Medienadresse wird nicht unterstützt.</translation>
    </message>
    <message>
        <source>The media is not a file.</source>
        <translation>Das Medium ist keine Datei.</translation>
    </message>
    <message>
        <source>The media was not found on its server.</source>
        <translation>Das Medium wurde auf seinem Server nicht gefunden.</translation>
    </message>
    <message>
        <source>The media&apos;s server cannot be reached.</source>
        <translation>Der Server des Mediums ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The media&apos;s server does not answer.</source>
        <translation>Der Server des Mediums antwortet nicht.</translation>
    </message>
    <message>
        <source>The media engine could not be started.</source>
        <translation>Die Wiedergabe-Engine konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Another media is being opened.</source>
        <translation>Es wird gerade ein anderes Medium geöffnet.</translation>
    </message>
    <message>
        <source>Opening the media took too long.</source>
        <translation>Das Öffnen des Mediums hat zu lange gedauert.</translation>
    </message>
    <message>
        <source>The media is not a clip.</source>
        <translation>Das Medium ist kein Clip.</translation>
    </message>
    <message>
        <source>The media ended while it was being opened.</source>
        <translation>Das Medium endete, während es geöffnet wurde.</translation>
    </message>
    <message>
        <source>No media is open.</source>
        <translation>Es ist kein Medium geöffnet.</translation>
    </message>
    <message>
        <source>The media&apos;s stream has broken off.</source>
        <translation>Der Datenstrom des Mediums ist abgerissen.</translation>
    </message>
    <message>
        <source>The length of the media is not known.</source>
        <translation>Die Länge des Mediums ist nicht bekannt.</translation>
    </message>
    <message>
        <source>The position must be a number.</source>
        <translation>Die Position muss eine Zahl sein.</translation>
    </message>
    <message>
        <source>The display size must be 0, 1 or 2.</source>
        <translation>Die Anzeigegröße muss 0, 1 oder 2 sein.</translation>
    </message>
    <message>
        <source>The folder %1 is a link or belongs to another user; Kestova Mail Player does not use it.</source>
        <translation>Der Ordner %1 ist ein Link oder gehört einem anderen Benutzer; Kestova Mail Player verwendet ihn nicht.</translation>
    </message>
    <message>
        <source>The media engine needs the C numeric locale, not &quot;%1&quot;.</source>
        <translation>Die Wiedergabe-Engine braucht das numerische Gebietsschema C, nicht „%1“.</translation>
    </message>
    <message>
        <source>The keyring did not answer within %1 seconds.</source>
        <translation>Der Schlüsselbund hat nicht innerhalb von %1 Sekunden geantwortet.</translation>
    </message>
    <message>
        <source>The keyring refused the settings: %1</source>
        <translation>Der Schlüsselbund hat die Einstellungen abgelehnt: %1</translation>
    </message>
    <message>
        <source>The settings key %1 does not exist.</source>
        <translation>Der Einstellungsschlüssel %1 existiert nicht.</translation>
    </message>
    <message>
        <source>Settings hold text values only.</source>
        <translation>Einstellungen enthalten nur Textwerte.</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be read.</source>
        <translation>Die Einstellungsdatei %1 kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be written.</source>
        <translation>Die Einstellungsdatei %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The lock file %1 that keeps a second copy of the program from starting cannot be created or read.</source>
        <translation>Die Sperrdatei %1, die den Start einer zweiten Kopie des Programms verhindert, kann nicht angelegt oder gelesen werden.</translation>
    </message>
    <message>
        <source>No pipe for the signals: %1</source>
        <translation>Keine Pipe für die Signale: %1</translation>
    </message>
    <message>
        <source>The window has no panel %1.</source>
        <translation>Das Fenster hat kein Feld %1.</translation>
    </message>
    <message>
        <source>The Post Office %1 showed a key other than the one recorded at the first contact; no password was sent. If its key was changed on purpose, trust the new key in the FTP configuration panel, or remove the setting &quot;%2&quot;.</source>
        <translation>Das Post Office %1 hat einen anderen Schlüssel gezeigt als den beim ersten Kontakt aufgezeichneten; es wurde kein Passwort gesendet. Wenn sein Schlüssel absichtlich geändert wurde, vertrauen Sie dem neuen Schlüssel im FTP-Konfigurationsfeld, oder entfernen Sie die Einstellung „%2“.</translation>
    </message>
    <message>
        <source>The server %1 offers no TLS, which the FtpTls rule requires; no password was sent.</source>
        <translation>Der Server %1 bietet kein TLS an, das die FtpTls-Regel verlangt; es wurde kein Passwort gesendet.</translation>
    </message>
    <message>
        <source>TLS with the server %1 failed (%2); no password was sent.</source>
        <translation>TLS mit dem Server %1 ist fehlgeschlagen (%2); es wurde kein Passwort gesendet.</translation>
    </message>
    <message>
        <source>Reading the media failed: %1</source>
        <translation>Das Lesen des Mediums ist fehlgeschlagen: %1</translation>
    </message>
</context>
<context>
    <name>kestova::FraFTPHost</name>
    <message>
        <source>FTP Host:</source>
        <translation>FTP-Server:</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Host Name:</source>
        <translation>&amp;Hostname:</translation>
    </message>
    <message>
        <source>&amp;Login Name:</source>
        <translation>&amp;Benutzer:</translation>
    </message>
    <message>
        <source>Pass&amp;word:</source>
        <translation>Pass&amp;wort:</translation>
    </message>
    <message>
        <source>&amp;Mail Host:</source>
        <translation>&amp;Mail-Host:</translation>
    </message>
    <message>
        <source>Please enter the Password to gain access to the FTP Host Information</source>
        <translation>Bitte geben Sie das Passwort ein, um Zugang zu den Angaben des FTP-Servers zu erhalten</translation>
    </message>
    <message>
        <source>Trust New &amp;Key</source>
        <translation>Neuem Schlüssel &amp;vertrauen</translation>
    </message>
    <message>
        <source>The key recorded for the Post Office %1 is forgotten.  The key it shows at the next contact will be recorded and trusted.</source>
        <translation>Der für das Post Office %1 aufgezeichnete Schlüssel ist vergessen.  Der Schlüssel, den es beim nächsten Kontakt zeigt, wird aufgezeichnet und als vertrauenswürdig angesehen.</translation>
    </message>
</context>
<context>
    <name>kestova::FrmASFdelete</name>
    <message>
        <source>Kestova  Mail Player</source>
        <translation>Kestova  Mail Player</translation>
    </message>
    <message>
        <source>You have viewed a Kestova Mail message.  Please select one of the following:</source>
        <translation>Sie haben eine Kestova-Mail angesehen.  Bitte wählen Sie eine Möglichkeit:</translation>
    </message>
    <message>
        <source>&amp;Delete Mail.</source>
        <translation>Mail &amp;löschen.</translation>
    </message>
    <message>
        <source>&amp;Download then delete.</source>
        <translation>&amp;Herunterladen, dann löschen.</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Kestova Mail Transport Complete</source>
        <translation>Kestova Mail – Übertragung abgeschlossen</translation>
    </message>
    <message>
        <source>Your Configuration is invalid.  Click OK to update the Configuration.</source>
        <translation>Ihre Konfiguration ist ungültig.  Klicken Sie auf OK, um die Konfiguration zu aktualisieren.</translation>
    </message>
    <message>
        <source>&amp;Save the Kestova Mail for %1 days.</source>
        <translation>Kestova-Mail %1 Tage &amp;speichern.</translation>
    </message>
    <message>
        <source>The stored Post Office settings could not be read.  Click OK to update the Configuration.<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>Die gespeicherten Einstellungen des Post Office konnten nicht gelesen werden.  Klicken Sie auf OK, um die Konfiguration zu aktualisieren.<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Deleting file</source>
        <translation>Datei wird gelöscht</translation>
    </message>
    <message>
        <source>Failed to delete mail file</source>
        <translation>Die Mail-Datei konnte nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Saving file</source>
        <translation>Datei wird gespeichert</translation>
    </message>
    <message>
        <source>Failed to Save mail file</source>
        <translation>Die Mail-Datei konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Downloading file</source>
        <translation>Datei wird heruntergeladen</translation>
    </message>
    <message>
        <source>Failed to download file</source>
        <translation>Die Datei konnte nicht heruntergeladen werden</translation>
    </message>
    <message>
        <source>%1 cannot be replaced.</source>
        <translation>%1 kann nicht ersetzt werden.</translation>
    </message>
</context>
<context>
    <name>kestova::FrmAbout</name>
    <message>
        <source>&amp;Upgrade</source>
        <translation>&amp;Upgrade</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>About Kestova Mail Player</source>
        <translation>Über Kestova Mail Player</translation>
    </message>
</context>
<context>
    <name>kestova::FrmAboutKTW</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Upgrade to Kestova Viewer</source>
        <translation>Upgrade auf Kestova Viewer</translation>
    </message>
    <message>
        <source>Kestova Viewer</source>
        <translation>Kestova Viewer</translation>
    </message>
    <message>
        <source>Provided by Halcyra Software  Inc.</source>
        <translation>Angeboten von Halcyra Software  Inc.</translation>
    </message>
    <message>
        <source>Upgrade your Kestova Mail Player<byte value="xd"/>
to Kestova Viewer<byte value="xd"/>
and play all video file formats <byte value="xd"/>
(AVI, MOV, MPG, MPE, DAT,<byte value="xd"/>
FLI, FLC and more).<byte value="xd"/>
</source>
        <translation>Machen Sie aus Ihrem Kestova Mail Player<byte value="xd"/>
den Kestova Viewer<byte value="xd"/>
und spielen Sie alle Videoformate ab <byte value="xd"/>
(AVI, MOV, MPG, MPE, DAT,<byte value="xd"/>
FLI, FLC und weitere).<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Available in main software retail stores or call %1 to purchase direct.</source>
        <translation>Erhältlich im Software-Fachhandel oder direkt zu bestellen unter %1.</translation>
    </message>
</context>
<context>
    <name>kestova::FrmAudioStream</name>
    <message>
        <source>Kestova Mail Player</source>
        <translation>Kestova Mail Player</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>%1 of %2 bytes, %3 %</source>
        <translation>%1 von %2 Bytes, %3 %</translation>
    </message>
    <message>
        <source>, %1 s left</source>
        <translation>, noch %1 s</translation>
    </message>
</context>
<context>
    <name>kestova::FrmEventLoop</name>
    <message>
        <source>Kestova Mail video</source>
        <translation>Kestova-Mail-Video</translation>
    </message>
</context>
<context>
    <name>kestova::FrmHide</name>
    <message>
        <source>Kestova Mail Player</source>
        <translation>Kestova Mail Player</translation>
    </message>
</context>
<context>
    <name>kestova::FrmRes</name>
    <message>
        <source>&amp;Full Screen</source>
        <translation>&amp;Vollbild</translation>
    </message>
    <message>
        <source>&amp;Original Size</source>
        <translation>&amp;Originalgröße</translation>
    </message>
    <message>
        <source>&amp;Double Size</source>
        <translation>&amp;Doppelte Größe</translation>
    </message>
    <message>
        <source>&amp;Half Size</source>
        <translation>&amp;Halbe Größe</translation>
    </message>
    <message>
        <source>Kestova Mail (.ktw)|*.KTW</source>
        <extracomment>The Open dialog&apos;s filter: its name, a bar and the pattern, which stays as it is.</extracomment>
        <translation>Kestova-Mail (.ktw)|*.KTW</translation>
    </message>
</context>
<context>
    <name>kestova::FrmSplash</name>
    <message>
        <source>Kestova Mail Player</source>
        <translation>Kestova Mail Player</translation>
    </message>
</context>
<context>
    <name>kestova::FrmZorvel</name>
    <message>
        <source>Play from start</source>
        <translation>Von vorn abspielen</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Picture size</source>
        <translation>Bildgröße</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Kestova Mail Player</source>
        <translation>Kestova Mail Player</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Lädt...</translation>
    </message>
    <message>
        <source>Play from start (Home)</source>
        <translation>Von vorn abspielen (Pos1)</translation>
    </message>
    <message>
        <source>Play (Space)</source>
        <translation>Abspielen (Leertaste)</translation>
    </message>
    <message>
        <source>Pause (Space)</source>
        <translation>Pause (Leertaste)</translation>
    </message>
    <message>
        <source>Picture size (Z)</source>
        <translation>Bildgröße (Z)</translation>
    </message>
    <message>
        <source>Quit (Esc)</source>
        <translation>Beenden (Esc)</translation>
    </message>
    <message>
        <source>About (F1)</source>
        <translation>Info (F1)</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
</context>
<context>
    <name>kestova::FtpScript</name>
    <message>
        <source>Kestova Mail was not able to contact a Kestova Post Office due to an internal error.  Please try again.  </source>
        <translation>Kestova Mail konnte wegen eines internen Fehlers kein Kestova Post Office erreichen.  Bitte versuchen Sie es noch einmal.  </translation>
    </message>
    <message>
        <source>Kestova Mail was not able to contact a Kestova Post Office this may be due to an configuration error.  Please check your configuration then try again.  </source>
        <translation>Kestova Mail konnte kein Kestova Post Office erreichen; das kann an einem Fehler in der Konfiguration liegen.  Bitte prüfen Sie Ihre Konfiguration und versuchen Sie es dann noch einmal.  </translation>
    </message>
    <message>
        <source>Kestova Mail was not able to contact a Kestova Post Office due to  of an internal error.  Please try again.  </source>
        <translation>Kestova Mail konnte wegen eines internen Fehlers kein Kestova Post Office erreichen.  Bitte versuchen Sie es noch einmal.  </translation>
    </message>
    <message>
        <source>Kestova Mail has reported that the Post Office is busy or not available.  Please try again.  </source>
        <translation>Kestova Mail meldet, dass das Post Office belegt oder nicht verfügbar ist.  Bitte versuchen Sie es noch einmal.  </translation>
    </message>
    <message>
        <source>Kestova Mail</source>
        <translation>Kestova Mail</translation>
    </message>
    <message>
        <source>If you continue to have this problem, you may contact Halcyra Software via E-Mail at </source>
        <translation>Wenn das Problem weiterhin besteht, wenden Sie sich per E-Mail an Halcyra Software unter </translation>
    </message>
    <message>
        <source> and report error #%1</source>
        <translation>, nennen Sie den Fehler Nr. %1</translation>
    </message>
    <message>
        <source> and attach the file: </source>
        <translation> und hängen Sie die Datei an: </translation>
    </message>
    <message>
        <source>The Kestova Post Office %1 did not show the key that was recorded at the first contact with it, so nothing was sent: someone may be standing in for it.  If its key was changed on purpose, press Trust New Key in the FTP configuration panel, or remove the setting &quot;%2&quot;, then try again.  </source>
        <translation>Das Kestova Post Office %1 hat nicht den Schlüssel gezeigt, der beim ersten Kontakt aufgezeichnet wurde, daher wurde nichts gesendet: Jemand könnte sich als dieses Post Office ausgeben.  Wenn sein Schlüssel absichtlich geändert wurde, drücken Sie im FTP-Konfigurationsfeld auf „Neuem Schlüssel vertrauen“, oder entfernen Sie die Einstellung „%2“, und versuchen Sie es dann noch einmal.  </translation>
    </message>
</context>
<context>
    <name>kestova::MailFile</name>
    <message>
        <source>a position leaves the 16-bit range</source>
        <translation>eine Position verlässt den 16-Bit-Bereich</translation>
    </message>
    <message>
        <source>a search starts before the text</source>
        <translation>eine Suche beginnt vor dem Text</translation>
    </message>
    <message>
        <source>a record has no &quot;~&quot;</source>
        <translation>ein Eintrag hat kein „~“</translation>
    </message>
    <message>
        <source>a record has no end, or a value holds a further &quot;~&quot;</source>
        <translation>ein Eintrag hat kein Ende, oder ein Wert enthält ein weiteres „~“</translation>
    </message>
    <message>
        <source>the clip&apos;s location holds a line break</source>
        <translation>die Adresse des Clips enthält einen Zeilenumbruch</translation>
    </message>
    <message>
        <source>the clip&apos;s location names no file</source>
        <translation>die Adresse des Clips nennt keine Datei</translation>
    </message>
    <message>
        <source>the clip&apos;s name is too long</source>
        <translation>der Name des Clips ist zu lang</translation>
    </message>
    <message>
        <source>the clip&apos;s name holds control characters</source>
        <translation>der Name des Clips enthält Steuerzeichen</translation>
    </message>
    <message>
        <source>the message file is too long</source>
        <translation>die Nachrichtendatei ist zu lang</translation>
    </message>
</context>
<context>
    <name>kestova::Monitor</name>
    <message>
        <source>Playing</source>
        <translation>Spielt</translation>
    </message>
    <message>
        <source>Buffering</source>
        <translation>Puffert</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Lädt</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Gestoppt</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Pausiert</translation>
    </message>
</context>
<context>
    <name>kestova::Mpris</name>
    <message>
        <source>Kestova Mail</source>
        <translation>Kestova Mail</translation>
    </message>
    <message>
        <source>Kestova Mail from </source>
        <translation>Kestova Mail von </translation>
    </message>
</context>
<context>
    <name>kestova::OpenMedia</name>
    <message>
        <source>This Kestova Mail message has been deleted from the Post Office.</source>
        <translation>Diese Kestova-Mail-Nachricht wurde vom Post Office gelöscht.</translation>
    </message>
    <message>
        <source>Kestova</source>
        <translation>Kestova</translation>
    </message>
    <message>
        <source>This file is deleted, or there is a problem with your Internet connection, or a network security firewall may be preventing you from receiving Kestova Mail.  Contact your system administrator or Internet Service Provider regarding Internet or network security firewall problems, or visit our web site at </source>
        <translation>Diese Datei wurde gelöscht, oder es gibt ein Problem mit Ihrer Internetverbindung, oder eine Firewall Ihres Netzwerks verhindert den Empfang von Kestova Mail.  Wenden Sie sich bei Problemen mit dem Internet oder der Firewall an Ihren Systemverwalter oder Internetanbieter, oder besuchen Sie unsere Website unter </translation>
    </message>
</context>
<context>
    <name>kestova::OwnFiles</name>
    <message>
        <source>%1 is one of Kestova Mail Player&apos;s own files and cannot be replaced by the download.  Please choose another file name.</source>
        <translation>%1 ist eine der eigenen Dateien von Kestova Mail Player und kann nicht durch den Download ersetzt werden.  Bitte wählen Sie einen anderen Dateinamen.</translation>
    </message>
</context>
<context>
    <name>kestova::ScreenSaverInhibitor</name>
    <message>
        <source>Playing a video mail</source>
        <translation>Spielt eine Video-Mail ab</translation>
    </message>
</context>
<context>
    <name>kestova::Texts</name>
    <message>
        <source>Kestova Mail Player</source>
        <translation>Kestova Mail Player</translation>
    </message>
    <message>
        <source>You have tried to view a file type that <byte value="xd"/>
is not supported by Kestova Mail Player.<byte value="xd"/>
<byte value="xd"/>
To upgrade to Kestova Viewer, <byte value="xd"/>
the all-in-one video viewer for the Internet,<byte value="xd"/>
go to Halcyra Software&apos;s web site at <byte value="xd"/>
http://</source>
        <translation>Sie haben versucht, einen Dateityp anzusehen, <byte value="xd"/>
den Kestova Mail Player nicht unterstützt.<byte value="xd"/>
<byte value="xd"/>
Für ein Upgrade auf Kestova Viewer, <byte value="xd"/>
den Video-Viewer für alles im Internet,<byte value="xd"/>
besuchen Sie die Website von Halcyra Software unter <byte value="xd"/>
http://</translation>
    </message>
    <message>
        <source>The Kestova Mail file is corrupt and cannot be played.<byte value="xd"/>
Please have the sender resend the Kestova Mail.</source>
        <translation>Die Kestova-Mail-Datei ist beschädigt und kann nicht abgespielt werden.<byte value="xd"/>
Bitten Sie den Absender, die Kestova Mail noch einmal zu senden.</translation>
    </message>
    <message>
        <source>The filename you selected does not exist.  Please select another file.</source>
        <translation>Die gewählte Datei existiert nicht.  Bitte wählen Sie eine andere Datei.</translation>
    </message>
    <message>
        <source>An error has occurred in the application -- <byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>In der Anwendung ist ein Fehler aufgetreten -- <byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
</context>
<context>
    <name>ktwtool</name>
    <message>
        <source>This command&apos;s help.</source>
        <translation>Die Hilfe zu diesem Befehl.</translation>
    </message>
    <message>
        <source>write a scrambled message from NAME=VALUE records</source>
        <translation>eine verwürfelte Nachricht aus NAME=VALUE-Einträgen schreiben</translation>
    </message>
    <message>
        <source>list a message&apos;s records as the player reads them</source>
        <translation>die Einträge einer Nachricht so auflisten, wie der Player sie liest</translation>
    </message>
    <message>
        <source>pass raw bytes through the scramble (either way)</source>
        <translation>rohe Bytes durch die Verwürfelung schicken (in beide Richtungen)</translation>
    </message>
    <message>
        <source>leave a clip on a Post Office and write its message</source>
        <translation>einen Clip auf einem Post Office ablegen und seine Nachricht schreiben</translation>
    </message>
    <message>
        <source>Usage: ktwtool COMMAND [OPTIONS] ...
The sender&apos;s tool for Kestova Mail message files.

Commands:
</source>
        <translation>Aufruf: ktwtool BEFEHL [OPTIONEN] ...
Das Werkzeug des Absenders für Kestova-Mail-Nachrichtendateien.

Befehle:
</translation>
    </message>
    <message>
        <source>
Options:
  -h, --help     this help
  -v, --version  the version

`ktwtool COMMAND --help` tells a command&apos;s own options.
</source>
        <translation>
Optionen:
  -h, --help     diese Hilfe
  -v, --version  die Version

`ktwtool BEFEHL --help` nennt die Optionen eines Befehls.
</translation>
    </message>
    <message>
        <source>ktwtool: unknown command &apos;%1&apos;
%2</source>
        <translation>ktwtool: unbekannter Befehl „%1“
%2</translation>
    </message>
    <message>
        <source>--to must be ftp://[LOGIN@]HOST[:PORT]/[MAILHOST/]</source>
        <translation>--to muss ftp://[LOGIN@]HOST[:PORT]/[MAILHOST/] sein</translation>
    </message>
    <message>
        <source>--to must not hold a password: give it with --password-file</source>
        <translation>--to darf kein Passwort enthalten: geben Sie es mit --password-file an</translation>
    </message>
    <message>
        <source>--to must not hold a query or a fragment</source>
        <translation>--to darf weder eine Abfrage noch ein Fragment enthalten</translation>
    </message>
    <message>
        <source>cannot read the password from %1: %2</source>
        <translation>das Passwort kann nicht aus %1 gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation>%1: keine solche Datei</translation>
    </message>
    <message>
        <source>%1: not a readable file</source>
        <translation>%1: keine lesbare Datei</translation>
    </message>
    <message>
        <source>%1: not an ASF clip (.asf); only ASF clips can be posted</source>
        <translation>%1: kein ASF-Clip (.asf); nur ASF-Clips können verschickt werden</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>the player would not read the message back as written</source>
        <translation>der Player würde die Nachricht nicht so zurücklesen, wie sie geschrieben wurde</translation>
    </message>
    <message>
        <source>the player would not read the message: %1</source>
        <translation>der Player würde die Nachricht nicht lesen: %1</translation>
    </message>
    <message>
        <source>Uploads an ASF clip to a Kestova Post Office under a new name and writes the message that lets the recipient play it.</source>
        <translation>Lädt einen ASF-Clip unter einem neuen Namen auf ein Kestova Post Office hoch und schreibt die Nachricht, mit der der Empfänger ihn abspielen kann.</translation>
    </message>
    <message>
        <source>The ASF clip to send.</source>
        <translation>Der zu sendende ASF-Clip.</translation>
    </message>
    <message>
        <source>The Post Office: ftp://[LOGIN@]HOST[:PORT]/[MAILHOST/], LOGIN the sender&apos;s.</source>
        <translation>Das Post Office: ftp://[LOGIN@]HOST[:PORT]/[MAILHOST/], LOGIN die Anmeldung des Absenders.</translation>
    </message>
    <message>
        <source>The sender&apos;s password: the first line of FILE, or of standard input for -.</source>
        <translation>Das Passwort des Absenders: die erste Zeile von FILE, bei - die der Standardeingabe.</translation>
    </message>
    <message>
        <source>The message file to write.</source>
        <translation>Die zu schreibende Nachrichtendatei.</translation>
    </message>
    <message>
        <source>The sender (WHO).</source>
        <translation>Der Absender (WHO).</translation>
    </message>
    <message>
        <source>The message&apos;s sequence number (SEQ).</source>
        <translation>Die laufende Nummer der Nachricht (SEQ).</translation>
    </message>
    <message>
        <source>Days the Post Office keeps a saved clip (DAYSTOKEEP).</source>
        <translation>Wie viele Tage das Post Office einen gespeicherten Clip aufbewahrt (DAYSTOKEEP).</translation>
    </message>
    <message>
        <source>Whether the recipient may download the clip.</source>
        <translation>Ob der Empfänger den Clip herunterladen darf.</translation>
    </message>
    <message>
        <source>A text for the recipient.</source>
        <translation>Ein Text für den Empfänger.</translation>
    </message>
    <message>
        <source>The recipient&apos;s Post Office login.</source>
        <translation>Die Anmeldung des Empfängers beim Post Office.</translation>
    </message>
    <message>
        <source>The recipient&apos;s password: the first line of FILE.</source>
        <translation>Das Passwort des Empfängers: die erste Zeile von FILE.</translation>
    </message>
    <message>
        <source>TLS to the Post Office: auto (when it offers it, unchecked; the default), require (with the certificate checked) or off.</source>
        <translation>TLS zum Post Office: auto (wenn es TLS anbietet, ungeprüft; die Voreinstellung), require (mit geprüftem Zertifikat) oder off.</translation>
    </message>
    <message>
        <source>post takes one clip</source>
        <translation>post nimmt genau einen Clip</translation>
    </message>
    <message>
        <source>post needs --%1</source>
        <translation>post braucht --%1</translation>
    </message>
    <message>
        <source>--recipient-login and --recipient-password-file go together</source>
        <translation>--recipient-login und --recipient-password-file gehören zusammen</translation>
    </message>
    <message>
        <source>--tls takes auto, require or off</source>
        <translation>--tls nimmt auto, require oder off</translation>
    </message>
    <message>
        <source>--can-download takes yes or no</source>
        <translation>--can-download nimmt yes oder no</translation>
    </message>
    <message>
        <source>%1 exists already; choose another message file</source>
        <translation>%1 existiert bereits; wählen Sie eine andere Nachrichtendatei</translation>
    </message>
    <message>
        <source>the clip was not posted: </source>
        <translation>der Clip wurde nicht verschickt: </translation>
    </message>
    <message>
        <source>warning: the player will not read these records back as given</source>
        <translation>Warnung: der Player wird diese Einträge nicht so zurücklesen, wie sie angegeben wurden</translation>
    </message>
    <message>
        <source>Writes a scrambled message file of the records given, in their order. In a value, \r and \n stand for CR and LF.</source>
        <translation>Schreibt eine verwürfelte Nachrichtendatei aus den angegebenen Einträgen, in ihrer Reihenfolge. In einem Wert stehen \r und \n für CR und LF.</translation>
    </message>
    <message>
        <source>NAME=VALUE pairs.</source>
        <translation>NAME=VALUE-Paare.</translation>
    </message>
    <message>
        <source>pack needs -o FILE
</source>
        <translation>pack braucht -o FILE
</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not NAME=VALUE
</source>
        <translation>„%1“ ist nicht NAME=VALUE
</translation>
    </message>
    <message>
        <source>Lists a message file&apos;s records and their index as the player reads them.</source>
        <translation>Listet die Einträge einer Nachrichtendatei und ihren Index so auf, wie der Player sie liest.</translation>
    </message>
    <message>
        <source>The message file.</source>
        <translation>Die Nachrichtendatei.</translation>
    </message>
    <message>
        <source>%1: corrupt: the file is empty or holds no record</source>
        <translation>%1: beschädigt: die Datei ist leer oder enthält keinen Eintrag</translation>
    </message>
    <message>
        <source>%1: corrupt: %2</source>
        <translation>%1: beschädigt: %2</translation>
    </message>
    <message>
        <source>Scrambles (or unscrambles: the scramble is its own inverse) any bytes as a message file.</source>
        <translation>Verwürfelt beliebige Bytes wie eine Nachrichtendatei (oder entwürfelt sie: die Verwürfelung ist ihre eigene Umkehrung).</translation>
    </message>
    <message>
        <source>The file to read.</source>
        <translation>Die zu lesende Datei.</translation>
    </message>
    <message>
        <source>The file to write.</source>
        <translation>Die zu schreibende Datei.</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>the batch file %1 could not be run</source>
        <translation>die Batch-Datei %1 konnte nicht ausgeführt werden</translation>
    </message>
    <message>
        <source>unknown host %1</source>
        <translation>unbekannter Host %1</translation>
    </message>
    <message>
        <source>the Post Office refused the login %1</source>
        <translation>das Post Office hat die Anmeldung %1 abgelehnt</translation>
    </message>
    <message>
        <source>the Post Office has no folder &apos;%1&apos;</source>
        <translation>das Post Office hat keinen Ordner „%1“</translation>
    </message>
    <message>
        <source>a name or value cannot be sent to the Post Office</source>
        <translation>ein Name oder Wert kann nicht an das Post Office gesendet werden</translation>
    </message>
    <message>
        <source>the Post Office is not available or did not store the whole clip</source>
        <translation>das Post Office ist nicht verfügbar oder hat nicht den ganzen Clip gespeichert</translation>
    </message>
    <message>
        <source> (the server said: %1)</source>
        <translation> (der Server meldete: %1)</translation>
    </message>
    <message>
        <source>posting: %1%  %2 of %3 bytes  %4 KB/s</source>
        <translation>sende: %1%  %2 von %3 Bytes  %4 KB/s</translation>
    </message>
    <message>
        <source>no private folder for the scripts: %1</source>
        <translation>kein privater Ordner für die Skripte: %1</translation>
    </message>
    <message>
        <source>usage: ktwtool post CLIP --to ftp://[LOGIN@]HOST[:PORT]/[MAILHOST/] --password-file FILE|- -o MESSAGE.ktw [options]</source>
        <translation>Aufruf: ktwtool post CLIP --to ftp://[LOGIN@]HOST[:PORT]/[MAILHOST/] --password-file FILE|- -o MESSAGE.ktw [Optionen]</translation>
    </message>
    <message>
        <source>usage: ktwtool pack -o FILE NAME=VALUE ...</source>
        <translation>Aufruf: ktwtool pack -o FILE NAME=VALUE ...</translation>
    </message>
    <message>
        <source>usage: ktwtool show FILE</source>
        <translation>Aufruf: ktwtool show FILE</translation>
    </message>
    <message>
        <source>usage: ktwtool scramble IN OUT</source>
        <translation>Aufruf: ktwtool scramble IN OUT</translation>
    </message>
</context>
</TS>
