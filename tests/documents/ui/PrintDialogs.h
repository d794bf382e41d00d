#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <gtest/gtest.h>

namespace PrintDialogsDetail {

// The one print panel open over the window, or nullptr.
inline QPrintDialog *openDialog(QWidget &window)
{
    QPrintDialog *open = nullptr;
    int count = 0;
    for (QPrintDialog *dialog : window.findChildren<QPrintDialog *>()) {
        if (dialog->isVisible()) {
            ++count;
            open = dialog;
        }
    }
    return count == 1 ? open : nullptr;
}

} // namespace PrintDialogsDetail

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

// Prints from the one print panel open over the window into a new PDF file,
// as a user who chose to print to that file in the panel: its printer list
// set to the file entry (the last), its file field to the path.
inline void acceptPrintDialogToPdf(QWidget &window, const QString &pdf)
{
    QPrintDialog *dialog = PrintDialogsDetail::openDialog(window);
    ASSERT_NE(dialog, nullptr) << "not exactly one print panel open";
    auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
    auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!printers || !file) {
        dialog->reject();
        FAIL() << "the print panel has no printer list or file field";
    }
    printers->setCurrentIndex(printers->count() - 1);
    file->setText(pdf);
    dialog->accept();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
