/*
 * Builds the fixed messages that the user sees, with \r\n as their line break.
 */
#include "core/texts.h"

#include "build_settings.h"

namespace kestova {

QString ProgramTitle()
{
    return QStringLiteral("Kestova Mail Player");
}

QString UnsupportedFileMessage()
{
    return QStringLiteral("You have tried to view a file type that \r\n"
                          "is not supported by Kestova Mail Player.\r\n\r\n"
                          "To upgrade to Kestova Viewer, \r\n"
                          "the all-in-one video viewer for the Internet,\r\n"
                          "go to Halcyra Software's web site at \r\n"
                          "http://")
        + QString::fromUtf8(build::WebSiteAddress);
}

QString CorruptFileMessage()
{
    return QStringLiteral("The Kestova Mail file is corrupt and cannot be played.\r\n"
                          "Please have the sender resend the Kestova Mail.");
}

QString FileDoesNotExistMessage()
{
    return QStringLiteral("The filename you selected does not exist.  Please select another file.");
}

// The description stands last, after an empty line: "Disk full" appears by itself below the fixed
// sentence.
QString ApplicationErrorMessage(const QString& description)
{
    return QStringLiteral("An error has occurred in the application -- \r\n\r\n") + description;
}

} // namespace kestova
