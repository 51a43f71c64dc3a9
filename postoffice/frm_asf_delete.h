#pragma once

#include <QDialog>

namespace kestova {

class Run;

// The Transport Complete dialog: what the Post Office shall do with the message's clip.
class FrmASFdelete : public QDialog {
    Q_OBJECT
public:
    explicit FrmASFdelete(Run& run);
};

} // namespace kestova
