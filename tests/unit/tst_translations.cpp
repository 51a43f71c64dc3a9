// The program's languages: the C and English locales keep the texts as written, German
// translates the program's texts and Qt's own and fits the windows, and ktwtool follows the
// user's locale.
#include "build_settings.h"
#include "core/texts.h"
#include "platform/qpro32.h"
#include "platform/translations.h"
#include "playback/open_media.h"
#include "postoffice/frm_asf_delete.h"
#include "postoffice/ftp_script.h"
#include "tests/support/post_office_support.h"
#include "tests/support/scripted.h"
#include "ui/frm_about_ktw.h"

#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>

using namespace kestova;

namespace {

// Takes away every translator the previous case installed.
void removeTranslations()
{
    // findChildren() returns a list of its own, so deleting while walking it is fine. Each
    // QTranslator takes itself out of the application as it is destroyed, so no separate
    // removeTranslator() call is needed. Only translators that are children of the application are
    // reached.
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>());
}

QString site()
{
    // The address is read from the build settings, here and in support(), so the expected texts
    // hold for whatever addresses a build is given.
    return QString::fromUtf8(build::WebSiteAddress);
}

QString support()
{
    return QString::fromUtf8(build::SupportAddress);
}

// A label's text shows whole in its box, in the label's font.
void verifyFits(const QLabel* label)
{
    // Without the word-wrap flag a wrapping label would be measured as one long line and reported
    // as too wide.
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    // The contents rectangle sets the width to wrap at, but the result may grow beyond it; that
    // overflow is what the check below looks for.
    const QRect needed
        = label->fontMetrics().boundingRect(label->contentsRect(), flags, label->text());
    // A failed QVERIFY2 returns from this helper only. The caller goes on to its next label, and
    // the object name in the message tells which one did not fit.
    QVERIFY2(label->contentsRect().contains(needed), qPrintable(label->objectName()));
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each data row as well as each test, so a row does not start with
    // the translators of the row before.
    void cleanup() { removeTranslations(); }
    void englishAndCKeepTheTexts_data();
    void englishAndCKeepTheTexts();
    void germanTranslatesTheProgramAndQt_data();
    void germanTranslatesTheProgramAndQt();
    void germanTextsFitTheirControls();
    void ktwtoolFollowsTheLocale_data();
    void ktwtoolFollowsTheLocale();
};

void TestTranslations::englishAndCKeepTheTexts_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("en_US") << QLocale(QStringLiteral("en_US"));
    QTest::newRow("en_GB") << QLocale(QStringLiteral("en_GB"));
    // A language the program has no translation for: Qt's own texts may change, not ours.
    QTest::newRow("ja_JP") << QLocale(QStringLiteral("ja_JP"));
}

void TestTranslations::englishAndCKeepTheTexts()
{
    QFETCH(QLocale, locale);
    // The result tells of the program's own texts only: it is false for ja_JP too, even if a
    // translation of Qt's texts was loaded.
    QVERIFY(!installTranslations(*QCoreApplication::instance(), locale, QtTexts::With));
    QCOMPARE(ProgramTitle(), QStringLiteral("Kestova Mail Player"));
    QCOMPARE(UnsupportedFileMessage(),
        QStringLiteral("You have tried to view a file type that \r\nis not supported by Kestova "
                       "Mail Player.\r\n\r\nTo upgrade to Kestova Viewer, \r\nthe all-in-one "
                       "video viewer for the Internet,\r\ngo to Halcyra Software's web site at "
                       "\r\nhttp://")
            + site());
    QCOMPARE(ApplicationErrorMessage(QStringLiteral("x")),
        QStringLiteral("An error has occurred in the application -- \r\n\r\nx"));
    QCOMPARE(FrmASFdelete::InvalidConfigurationMessage(),
        QStringLiteral("Your Configuration is invalid.  Click OK to update the Configuration."));
    // The days come from the message as written, placeholders included.
    QCOMPARE(FrmASFdelete::SaveCaption(QStringLiteral("14")),
        QStringLiteral("&Save the Kestova Mail for 14 days."));
    QCOMPARE(FrmASFdelete::SaveCaption(QStringLiteral("%2 %1")),
        QStringLiteral("&Save the Kestova Mail for %2 %1 days."));
    // FtpLoginFailed shows as error #30. The path stands between "attach the file: " and the
    // closing full stop, both compared exactly.
    QCOMPARE(FtpErrorMessage(FtpLoginFailed, QStringLiteral("/w/Zorvel.r")),
        QStringLiteral("Kestova Mail was not able to contact a Kestova Post Office this may be due "
                       "to an configuration error.  Please check your configuration then try "
                       "again.  If you continue to have this problem, you may contact Halcyra "
                       "Software via E-Mail at ")
            + support()
            + QStringLiteral(" and report error #30 and attach the file: /w/Zorvel.r."));
    QCOMPARE(DeletedMessageTitle(), QStringLiteral("Kestova"));
    QVERIFY(OpenFailureText().endsWith(QStringLiteral("visit our web site at ") + site() + '.'));
}

void TestTranslations::germanTranslatesTheProgramAndQt_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("de_DE") << QLocale(QStringLiteral("de_DE"));
    QTest::newRow("de_AT") << QLocale(QStringLiteral("de_AT"));
    QTest::newRow("de_CH") << QLocale(QStringLiteral("de_CH"));
}

void TestTranslations::germanTranslatesTheProgramAndQt()
{
    QFETCH(QLocale, locale);
    QVERIFY(installTranslations(*QCoreApplication::instance(), locale, QtTexts::With));
    QCOMPARE(ProgramTitle(), QStringLiteral("Kestova Mail Player"));
    // The message boxes keep their line breaks; the pieces around the addresses keep their order.
    QCOMPARE(CorruptFileMessage(),
        QStringLiteral("Die Kestova-Mail-Datei ist beschädigt und kann nicht abgespielt "
                       "werden.\r\nBitten Sie den Absender, die Kestova Mail noch einmal zu "
                       "senden."));
    QVERIFY(UnsupportedFileMessage().endsWith(QStringLiteral(" unter \r\nhttp://") + site()));
    QCOMPARE(FrmASFdelete::SaveCaption(QStringLiteral("14")),
        QStringLiteral("Kestova-Mail 14 Tage &speichern."));
    // arg() binds to the last literal alone, before the pieces are joined, so a percent sign in
    // the support address could not be taken for a placeholder.
    QCOMPARE(FtpErrorMessage(FtpNotAvailable, QStringLiteral("/w/Zorvel.r")),
        QStringLiteral("Kestova Mail meldet, dass das Post Office belegt oder nicht verfügbar "
                       "ist.  Bitte versuchen Sie es noch einmal.  Wenn das Problem weiterhin "
                       "besteht, wenden Sie sich per E-Mail an Halcyra Software unter ")
            + support()
            + QStringLiteral(", nennen Sie den Fehler Nr. %1 und hängen Sie die Datei an: "
                             "/w/Zorvel.r.")
                  .arg(int(FtpNotAvailable)));
    // Qt's own texts, as its dialogs and message boxes show them.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    // The lookup needs Qt's own context and the source text to the letter, ampersand included; a
    // key that is not found comes back in English.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Öffnen"));
}

// The windows keep their design sizes in every language: the longer German texts must fit them.
void TestTranslations::germanTextsFitTheirControls()
{
    // The translators go in before the windows are asked for, so that the captions measured below
    // are German ones.
    QVERIFY(installTranslations(
        *QCoreApplication::instance(), QLocale(QStringLiteral("de_DE")), QtTexts::With));
    test::TestRun run;
    FrmAboutKTW& upgrade = frmAboutKTW(run->windows());
    for (const char* name : { "Label1", "Label2", "Label4" })
        verifyFits(upgrade.findChild<QLabel*>(QString::fromLatin1(name)));
    auto* text = upgrade.findChild<QTextEdit*>(QStringLiteral("Text1"));
    QVERIFY(!text->verticalScrollBar()->isVisible() && !text->horizontalScrollBar()->isVisible());
    QVERIFY(text->toPlainText().startsWith(QStringLiteral("Machen Sie aus Ihrem")));

    // The dialog's configuration panel keeps the settings it is given.
    run->services().registry = std::make_unique<test::MemoryRegistry>();
    FrmASFdelete& dialog = frmASFdelete(*run);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kestova Mail – Übertragung abgeschlossen"));
    for (const char* name : { "Label2", "Label1", "Label3", "Label4", "Label5" })
        verifyFits(dialog.findChild<QLabel*>(QString::fromLatin1(name)));
    // A radio button's size hint covers its indicator as well as the caption, so its width is
    // compared with the whole button instead of measuring the text as verifyFits() does.
    for (int i = 0; i < 3; ++i) {
        const QRadioButton* option = dialog.optSelect(i);
        QVERIFY2(option->sizeHint().width() <= option->width(), qPrintable(option->text()));
    }
}

void TestTranslations::ktwtoolFollowsTheLocale_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("german");
    QTest::newRow("C") << "C"
                       << "" << false;
    // Under C, LANGUAGE is not asked, as gettext does not ask it.
    QTest::newRow("C, LANGUAGE=de") << "C"
                                    << "de" << false;
    QTest::newRow("en_US") << "en_US.UTF-8"
                           << "" << false;
    QTest::newRow("de_DE") << "de_DE.UTF-8"
                           << "" << true;
}

// The overview, a file that is not there and the reader's own account of a corrupt message.
void TestTranslations::ktwtoolFollowsTheLocale()
{
    QFETCH(QString, lang);
    QFETCH(QString, language);
    QFETCH(bool, german);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES outrank LANG, and LANGUAGE can override it for messages, so values
    // from the tester's own session would decide the result if they were left in.
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANGUAGE" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), lang);
    if (!language.isEmpty())
        environment.insert(QStringLiteral("LANGUAGE"), language);
    // Starts the tool afresh for each call and returns standard output first, standard error
    // second.
    const auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KESTOVA_KTWTOOL), arguments);
        // Returns as soon as the tool ends; 30000 ms is the longest wait. A tool that could not
        // start leaves both texts empty, which fails the comparisons below.
        process.waitForFinished(30000);
        return std::pair { QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError()) };
    };
    QVERIFY(run({ QStringLiteral("--help") })
                .first.startsWith(german ? QStringLiteral("Aufruf: ktwtool BEFEHL")
                                         : QStringLiteral("Usage: ktwtool COMMAND")));
    const QString missing = QStringLiteral("/nonexistent/m.ktw");
    // The whole of standard error is compared, so one line with the path filled in is all the tool
    // may print there.
    QCOMPARE(run({ QStringLiteral("show"), missing }).second,
        (german ? QStringLiteral("ktwtool: %1: keine solche Datei\n")
                : QStringLiteral("ktwtool: %1: no such file\n"))
            .arg(missing));
    QTemporaryDir dir;
    const QString tooLong = dir.filePath(QStringLiteral("long.ktw"));
    QFile file(tooLong);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The 70000 bytes are over the length the reader accepts. They are encrypted with the mail
    // file key, so that the complaint to expect is the one about length.
    file.write(Encrypt2(QByteArray(70000, 'a'), build::MailFileKey));
    // Closing writes out what QFile still buffers; the tool runs as another process and could
    // otherwise see a shorter file.
    file.close();
    QCOMPARE(run({ QStringLiteral("show"), tooLong }).second,
        (german ? QStringLiteral("ktwtool: %1: beschädigt: die Nachrichtendatei ist zu lang\n")
                : QStringLiteral("ktwtool: %1: corrupt: the message file is too long\n"))
            .arg(tooLong));
}

// With Qt Widgets in use this macro creates a QApplication, which the labels and windows above
// need.
QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
