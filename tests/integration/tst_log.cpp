// The log: each subsystem's category, a skipped failure noted at debug level where it was
// skipped (and nothing while debug is off), and the real engine's warnings and errors.
#include "core/run.h"
#include "media/nsoplay_mpv.h"
#include "platform/errors.h"
#include "platform/log.h"
#include "platform/nsoplay.h"
#include "platform/process_setup.h"
#include "playback/commands.h"
#include "tests/support/clips.h"
#include "tests/support/scripted.h"
#include "ui/frm_zorvel.h"

#include <QtTest>

using namespace kestova;

namespace {

// A copy of one message. The handler's context holds raw character pointers, so category and file
// are turned into strings before the handler returns.
struct Logged {
    QString category;
    QtMsgType type;
    QString text;
    QString file;
};

// Collects what reaches the log while it lives; the message handler is the process's own.
class LogCapture {
public:
    // The filter rules are set and the shared list is emptied before the handler goes in, so
    // nothing from an earlier capture is found here. Two captures must not overlap: they would
    // share one list, and the second would clear it.
    explicit LogCapture(const QString& rules)
    {
        QLoggingCategory::setFilterRules(rules);
        captured().clear();
        // Qt takes a plain function pointer here, so the lambda can't capture this object and
        // writes to a static list instead. It doesn't pass messages on to the previous handler.
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                captured().append({ QString::fromLatin1(context.category), type, text,
                    QString::fromLatin1(context.file) });
            });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    // The category name must match exactly; lines come back in the order they were logged.
    QList<Logged> of(const QString& category) const
    {
        QList<Logged> found;
        for (const Logged& line : captured())
            if (line.category == category)
                found << line;
        return found;
    }

private:
    static QList<Logged>& captured()
    {
        static QList<Logged> lines;
        return lines;
    }
    QtMessageHandler m_previous;
};

} // namespace

class TestLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpProcess(); }
    void categoryOfSource_data();
    void categoryOfSource();
    void skippedFailureAtDebug();
    void nothingWhileDebugIsOff();
    void engineErrorsReachTheLog();
};

void TestLog::categoryOfSource_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("category");
    QTest::newRow("playback") << "/src/kestova/playback/commands.cpp"
                              << "kestova.playback";
    // The file's own folder, controls, names no category, so its parent, ui, decides.
    QTest::newRow("a control of the windows") << "/src/ui/controls/picture_button.cpp"
                                              << "kestova.ui";
    QTest::newRow("post office") << "postoffice/ftp_transfer.cpp"
                                 << "kestova.postoffice";
    QTest::newRow("platform header") << "/src/platform/errors.h"
                                     << "kestova.platform";
    QTest::newRow("desktop") << "/src/desktop/mpris.cpp"
                             << "kestova.desktop";
    QTest::newRow("start-up") << "/src/startup/startup.cpp"
                              << "kestova.startup";
    QTest::newRow("core header") << "/src/core/run.h"
                                 << "kestova.core";
    // With no folder to go by, the general app category is the fallback.
    QTest::newRow("no folder") << "main.cpp"
                               << "kestova.app";
    // Only the file's folder and its parent count, not a folder of the same name farther up.
    QTest::newRow("far up") << "/home/ui/work/tests/unit/x.cpp"
                            << "kestova.app";
}

void TestLog::categoryOfSource()
{
    QFETCH(QString, file);
    // The temporary byte array behind constData() lives to the end of this whole expression, so
    // the pointer stays valid during the call.
    QTEST(
        QString::fromLatin1(kestova::categoryOfSource(file.toLatin1().constData()).categoryName()),
        "category");
}

void TestLog::skippedFailureAtDebug()
{
    test::TestRun run;
    run->monitorRunning = true;
    run->media.gHasVideo = true;
    BindPlayerWindow(*run);
    run.control->failing << dispid::Play;
    // Capturing starts after the window is bound, so messages from the set-up can't upset the
    // exact count below.
    const LogCapture log(QStringLiteral("kestova.*.debug=true"));
    // The scripted Play failure must stay inside PlayFrom; an exception escaping from it would
    // fail the test before the log is looked at.
    PlayFrom(*run, 0);
    const QList<Logged> lines = log.of(QStringLiteral("kestova.playback"));
    // A failed QCOMPARE leaves the test function, which keeps first() from running on an empty
    // list.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtDebugMsg);
    QVERIFY2(lines.first().text.contains(QStringLiteral("scripted failure of member 2001")),
        qPrintable(lines.first().text));
    // The line tells where the step was skipped.
    QVERIFY2(lines.first().file.endsWith(QStringLiteral("playback/commands.cpp")),
        qPrintable(lines.first().file));
}

void TestLog::nothingWhileDebugIsOff()
{
    test::TestRun run;
    run->monitorRunning = true;
    BindPlayerWindow(*run);
    run.control->failing << dispid::Play;
    const LogCapture log(QString {});
    PlayFrom(*run, 0);
    QVERIFY(log.of(QStringLiteral("kestova.playback")).isEmpty());
}

void TestLog::engineErrorsReachTheLog()
{
    test::TestClips clips;
    const QString garbage = clips.garbage();
    // Declared before the control and so destroyed after it: the handler is still in place while
    // the control shuts down.
    const LogCapture log(QString {});
    MpvPlayerControl control(MpvControlSettings {});
    QVERIFY_THROWS_EXCEPTION(PlatformError, control.setMedia(garbage));
    const QList<Logged> lines = log.of(QStringLiteral("kestova.engine"));
    QVERIFY(!lines.isEmpty());
    // One engine line opening with a bracket is enough; the number of lines and their wording are
    // left open.
    bool told = false;
    for (const Logged& line : lines)
        told = told || (line.type >= QtWarningMsg && line.text.startsWith(u'['));
    QVERIFY(told);
}

// QTEST_MAIN creates the application object before any slot runs. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLog)
#include "tst_log.moc"
