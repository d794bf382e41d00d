#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

// The title and pictures a screen shows as its entry in a tab bar (and in
// the "More" list). Main thread only.
class TabBarItem : public QObject
{
    Q_OBJECT

public:
    explicit TabBarItem(QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image);
    // Shown while selected; the image when null.
    QPixmap selectedImage() const { return m_selectedImage.isNull() ? m_image : m_selectedImage; }
    void setSelectedImage(const QPixmap &image);
    QString badgeValue() const { return m_badge; }
    void setBadgeValue(const QString &badge);

Q_SIGNALS:
    void changed();

private:
    QString m_title;
    QPixmap m_image;
    QPixmap m_selectedImage;
    QString m_badge;
};
