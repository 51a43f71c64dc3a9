/*
 * Opens a media in the player control and records in the run's media state whether it opened,
 * streams and has a picture. OpenEarly can hand the media over ahead of time, keeping an exception
 * instead of reporting it. OpenMedia later takes over that outcome or opens the media itself, then
 * sizes the video window. A failed open ends in a message to the user and false, while trouble
 * with the picture only clears gHasVideo.
 */
#include "playback/open_media.h"

#include "build_settings.h"
#include "core/run.h"
#include "core/texts.h"
#include "mail/input_kind.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/nsoplay.h"
#include "platform/sound.h"
#include "platform/twips.h"
#include "ui/frm_event_loop.h"
#include "ui/window_effects.h"

#include <QCoreApplication>

namespace kestova {

QString DeletedMessageText()
{
    return QCoreApplication::translate(
        "kestova::OpenMedia", "This Kestova Mail message has been deleted from the Post Office.");
}

QString DeletedMessageTitle()
{
    return QCoreApplication::translate("kestova::OpenMedia", "Kestova");
}

QString OpenFailureText()
{
    return QCoreApplication::translate("kestova::OpenMedia",
               "This file is deleted, or there is a problem with your Internet connection, or a "
               "network security firewall may be preventing you from receiving Kestova Mail.  "
               "Contact your system administrator or Internet Service Provider regarding "
               "Internet or network security firewall problems, or visit our web site at ")
        + QString::fromUtf8(build::WebSiteAddress) + QLatin1Char('.');
}

namespace {

void reportOpenFailure(Run& run, const std::exception& failure)
{
    const auto* platform = dynamic_cast<const PlatformError*>(&failure);
    // The deleted-message text needs both the not-found number and a mail message; a PlatformError
    // with another number, or an exception of another type, gets the general text.
    if (platform && platform->number() == MediaNotFoundError && run.message.gIsMail)
        run.errors().show(DeletedMessageText(), MB_INFORMATION, DeletedMessageTitle());
    else
        run.errors().show(OpenFailureText(), MB_INFORMATION, ProgramTitle());
}

bool hasPicture(NSOPlay& control)
{
    const int height = control.pictureHeight();
    const int width = control.pictureWidth();
    return height != 0 || width != 0;
}

QString redirectorLocation(const Run& run)
{
    const Message& message = run.message;
    // Position 0 means the message has no such record, which gives an empty location.
    return message.mailIndex.ASR
        ? fromCodePage(recordValue(message.gMailRecords, message.mailIndex.ASR))
        : QString();
}

// Whether the early open was of the media that is to be opened now, as it is to be opened.
bool openedEarly(const Run& run, const EarlyOpen& early)
{
    // OpenEarly sets an empty location, so its result cannot stand in for a media that needs one.
    return !early.media.isEmpty() && early.media == run.media.gMediaPath
        && redirectorLocation(run).isEmpty();
}

} // namespace

EarlyOpen OpenEarly(Run& run, const QString& media)
{
    EarlyOpen early { media, {} };
    try {
        NSOPlay& control = run.oNSP();
        // Clears a location that an earlier open may have left in the control.
        control.setRedirectorLocation(QString());
        control.setMedia(media);
    } catch (const std::exception&) {
        early.failure = std::current_exception();
    }
    return early;
}

bool IsStreamMedia(const QString& path)
{
    const QString last = LastThreeUpper(path);
    return last == QLatin1String("ASF") || last == QLatin1String("ASR");
}

bool OpenMedia(Run& run, const QString& media, const EarlyOpen& early)
{
    // Set before openedEarly runs, as that compares the early media with this path; both values
    // stay set when the open fails.
    run.media.gMediaPath = media;
    run.media.gIsStream = IsStreamMedia(run.media.gMediaPath);
    try {
        NSOPlay& control = run.oNSP();
        if (!openedEarly(run, early)) {
            // The redirector file leaves the location's password out; the control has it from
            // here.
            control.setRedirectorLocation(redirectorLocation(run));
            control.setMedia(run.media.gMediaPath);
        } else if (early.failure) {
            // Thrown inside this try, a kept failure is reported by the same handler as a fresh
            // one.
            std::rethrow_exception(early.failure);
        }
        // Read for their failures alone: a media that did not really open fails one of them.
        control.trackCount();
        control.length();
        control.mediaTitle();
        run.media.gMediaOpened = true;
    } catch (const std::exception& failure) {
        reportOpenFailure(run, failure);
        run.media.gMediaOpened = false;
        return false;
    }
    // The media is open by now, so an exception from here on costs the video only and the result
    // stays true.
    try {
        NSOPlay& control = run.oNSP();
        if (!hasPicture(control)) {
            run.media.gHasVideo = false;
            return true;
        }
        FrmEventLoop& window = frmEventLoop(run.windows(), run.oNSP());
        setTwHeight(&window, control.height());
        setTwWidth(&window, control.width());
        CenterForm(&window);
    } catch (const std::exception&) {
        run.media.gHasVideo = false;
        return true;
    }
    run.media.gHasVideo = true;
    return true;
}

} // namespace kestova
