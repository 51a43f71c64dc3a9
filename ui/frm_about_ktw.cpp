#include "ui/frm_about_ktw.h"

#include "build_settings.h"
#include "core/window_registry.h"
#include "platform/naming.h"
#include "platform/twips.h"
#include "ui/fitted_font.h"
#include "ui/frm_about.h"
#include "ui/picture.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace kestova {

FrmAboutKTW::FrmAboutKTW(WindowRegistry& windows)
    : DialogWindow([&windows] { windows.unload<FrmAboutKTW>(); })
    , m_windows(windows)
    , m_cmdOK(makeCommandButton(this, QStringLiteral("cmdOK"), tr("&OK"), 3120, 3660, 1215, 315))
{
    nameControl(this, QStringLiteral("frmAboutKTW"));
    setWindowTitle(tr("Upgrade to Kestova Viewer"));
    setFixedSize(twipsToPixels(5625), twipsToPixels(4245));
    setFont(formFont(8.25));

    auto* picture = new PictureBox(QStringLiteral("Picture1"), this);
    setTwGeometry(picture, 120, 60, 1380, 3975);
    picture->setPicture(artwork(QStringLiteral("upgrade"), picture->size()));

    QLabel* title = makeLabel(QStringLiteral("Label1"), tr("Kestova Viewer"), 1680, 240, 3885, 435);
    title->setFont(formFont(18, true));
    // The caption sizes itself to its text, about the label's centre.
    const int centre = title->geometry().center().x();
    title->adjustSize();
    title->move(centre - title->width() / 2, title->y());

    QLabel* provider = makeLabel(
        QStringLiteral("Label2"), tr("Provided by Halcyra Software  Inc."), 2160, 840, 3885, 195);
    provider->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fitLabelFont(provider, font());

    auto* text = new QTextEdit(this);
    nameControl(text, QStringLiteral("Text1"));
    setTwGeometry(text, 1680, 1320, 3885, 1275);
    text->setFrameShape(QFrame::NoFrame);
    text->setReadOnly(true);
    // The box has no scroll bars: the line break that ends the text opens no line to scroll to.
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->document()->setDocumentMargin(1);
    text->setPalette(QPalette(QColor(192, 192, 192)));
    text->setStyleSheet(QStringLiteral("QTextEdit { background: #c0c0c0; }"));
    text->setPlainText(tr("Upgrade your Kestova Mail Player\r\nto Kestova Viewer\r\nand play "
                          "all video file formats \r\n(AVI, MOV, MPG, MPE, DAT,\r\nFLI, FLC "
                          "and more).\r\n"));
    QTextCursor all(text->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    fitTextBoxFont(text, font(), 5);

    QLabel* purchase = makeLabel(QStringLiteral("Label4"),
        tr("Available in main software retail stores or call %1 to purchase direct.")
            .arg(QString::fromUtf8(build::SalesPhone)),
        1740, 2940, 3885, 375);
    purchase->setWordWrap(true);
    fitLabelFont(purchase, font());

    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, [this] {
        m_windows.unload<FrmAboutKTW>();
        m_windows.unload<FrmAbout>();
    });
    showCentred();
}

// The label is a child of this window, which deletes it. Its geometry is set here, so callers can
// fit a font at once.
QLabel* FrmAboutKTW::makeLabel(const QString& name, const QString& caption, double left, double top,
    double width, double height)
{
    auto* label = new QLabel(caption, this);
    nameControl(label, name);
    setTwGeometry(label, left, top, width, height);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

FrmAboutKTW& frmAboutKTW(WindowRegistry& windows)
{
    return windows.load<FrmAboutKTW>(windows);
}

} // namespace kestova
