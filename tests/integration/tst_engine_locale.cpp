// The process-wide set-up of the media engine: it makes the C numeric locale that libmpv needs
// after the application has set the user's, and an engine made under another locale fails
// with a clear error rather than later and silently.
#include "media/nsoplay_location.h"
#include "media/nsoplay_mpv.h"
#include "platform/errors.h"
#include "platform/process_setup.h"

#include <QtTest>

#include <clocale>
#include <functional>

using namespace kestova;

// A locale other than C that every glibc system has; its decimal point is even the same.
static const char OtherLocale[] = "C.UTF-8";

class TestEngineLocale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setUpRestoresTheCLocale();
    void enginesRefuseAnotherLocale_data();
    void enginesRefuseAnotherLocale();
    void cleanup() { setUpProcess(); }
};

void TestEngineLocale::setUpRestoresTheCLocale()
{
    QVERIFY(std::setlocale(LC_ALL, OtherLocale));
    setUpProcess();
    QCOMPARE(std::setlocale(LC_NUMERIC, nullptr), "C");
    requireEngineLocale();
}

void TestEngineLocale::enginesRefuseAnotherLocale_data()
{
    QTest::addColumn<std::function<void()>>("makeEngine");
    QTest::newRow("player control") << std::function<void()>([] {
        MpvControlSettings settings;
        settings.video = false;
        MpvPlayerControl control(settings);
    });
}

void TestEngineLocale::enginesRefuseAnotherLocale()
{
    QFETCH(std::function<void()>, makeEngine);
    const char* other = std::setlocale(LC_NUMERIC, OtherLocale);
    QVERIFY(other);
    const QString otherName = QString::fromLatin1(other);
    try {
        makeEngine();
        QFAIL("the engine started under another numeric locale");
    } catch (const PlatformError& failure) {
        QCOMPARE(failure.number(), MediaUnplayableError);
        QVERIFY2(failure.description().contains(QLatin1String("C numeric locale"))
                && failure.description().contains(otherName),
            qPrintable(failure.description()));
    }
}

QTEST_GUILESS_MAIN(TestEngineLocale)
#include "tst_engine_locale.moc"
