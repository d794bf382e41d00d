/*
 * Builds the club table's row: a band as wide as the key window and 45 points high, white at 0.9
 * opacity, placed at the cell's top-left. Its width is read from the window when the cell is
 * built.
 */
#include "ClubVCCell.h"

#include "ViewController.h"
#include "Window.h"

#include <QPalette>

namespace {

// The phone's screen is the app's window here.
int screenWidth()
{
    const Window *window = Window::keyWindow();
    // Without a key window the default width is used, so a cell built before any window exists
    // still gets a full band.
    return window ? window->width() : Window::kDefaultWidth;
}

} // namespace

ClubVCCell::ClubVCCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    m_backgroundView = new QWidget(this);
    m_backgroundView->setObjectName(QStringLiteral("backgroundView"));
    m_backgroundView->setGeometry(0, 0, screenWidth(), kBackgroundHeight);
    m_backgroundView->setAutoFillBackground(true);
    QPalette palette = m_backgroundView->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(1, 1, 1, 0.9));
    m_backgroundView->setPalette(palette);
    m_backgroundView->show();
}
