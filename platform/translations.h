#pragma once

class QCoreApplication;
class QLocale;

namespace kestova {

// What installTranslations loads besides the program's own texts.
enum class QtTexts { Without, With };

// Installs, for the application's lifetime, the program's translation for `locale` (compiled
// into the resources under :/i18n) and, with QtTexts::With, Qt's own from the system's
// translations folder, so that Qt's dialogs and buttons speak the same language. The C locale,
// and any with no translation (English among them), keep the program's texts as written.
// Gives whether the program's own translation was found.
bool installTranslations(QCoreApplication& app, const QLocale& locale, QtTexts qt);

} // namespace kestova
