#pragma once

#include <QApplication>
#include <QPrintDialog>
#include <QWidget>

#include <gtest/gtest.h>

// Cancels the one print panel that is open over the window.
inline void rejectPrintDialog(QWidget &window)
{
    int open = 0;
    for (QPrintDialog *dialog : window.findChildren<QPrintDialog *>()) {
        if (dialog->isVisible()) {
            ++open;
            dialog->reject();
        }
    }
    ASSERT_EQ(open, 1);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
