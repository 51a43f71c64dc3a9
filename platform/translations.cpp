#include "platform/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kestova {

namespace {

bool install(QCoreApplication& app, const QLocale& locale, const QString& name, const QString& dir)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, name, QStringLiteral("_"), dir)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace

bool installTranslations(QCoreApplication& app, const QLocale& locale, QtTexts qt)
{
    // The C locale keeps the texts as written, whatever else the environment asks for
    // (LANGUAGE, which gettext ignores under C too).
    if (locale.language() == QLocale::C)
        return false;
    // The translator installed last is asked first: the program's own texts win over Qt's.
    if (qt == QtTexts::With)
        install(app, locale, QStringLiteral("qtbase"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return install(app, locale, QStringLiteral("kestova"), QStringLiteral(":/i18n"));
}

} // namespace kestova
