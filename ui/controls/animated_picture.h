#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

namespace kestova {

// A picture that shows one of a row of pictures, chosen by its number (1 for the first).
class AnimatedPicture : public QWidget {
    Q_OBJECT
    // The number of the picture shown, the property reached by dispatch id 1.
    Q_PROPERTY(int pictureNumber READ pictureNumber WRITE setPictureNumber)
public:
    AnimatedPicture(const QString& name, QWidget* parent);

    void setPictures(const QList<QPixmap>& pictures);
    int pictureCount() const { return int(m_pictures.size()); }

    int pictureNumber() const { return m_number; }
    // Any number may be set; one without a picture shows the first.
    void setPictureNumber(int number);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPixmap> m_pictures;
    int m_number = 1;
};

} // namespace kestova
