#include "core/texts.h"

#include "build_settings.h"

#include <QCoreApplication>

namespace kestova {

QString ProgramTitle()
{
    return QCoreApplication::translate("kestova::Texts", "Kestova Mail Player");
}

QString UnsupportedFileMessage()
{
    return QCoreApplication::translate("kestova::Texts",
               "You have tried to view a file type that \r\n"
               "is not supported by Kestova Mail Player.\r\n\r\n"
               "To upgrade to Kestova Viewer, \r\n"
               "the all-in-one video viewer for the Internet,\r\n"
               "go to Halcyra Software's web site at \r\n"
               "http://")
        + QString::fromUtf8(build::WebSiteAddress);
}

QString CorruptFileMessage()
{
    return QCoreApplication::translate("kestova::Texts",
        "The Kestova Mail file is corrupt and cannot be played.\r\n"
        "Please have the sender resend the Kestova Mail.");
}

QString FileDoesNotExistMessage()
{
    return QCoreApplication::translate(
        "kestova::Texts", "The filename you selected does not exist.  Please select another file.");
}

QString ApplicationErrorMessage(const QString& description)
{
    return QCoreApplication::translate(
               "kestova::Texts", "An error has occurred in the application -- \r\n\r\n")
        + description;
}

} // namespace kestova
