#pragma once

#include "ViewController.h"

class PdfView;
class QToolBar;

// The packaged rules document of the interface language, full screen in
// landscape under a toolbar with a back button. Main thread only.
class RulesPDFViewer : public ViewController
{
    Q_OBJECT

public:
    explicit RulesPDFViewer(QObject *parent = nullptr);

    // The package's "New_Rules_of_Golf_2016_<language>.pdf", else the
    // English one (_1); empty when there is neither.
    static QString documentPath(qint64 languageIndex);

    void showDocument(const QString &path, const QString &title);
    void quit();

    PdfView *pdfView() const { return m_pdfView; }
    QToolBar *toolbar() const { return m_toolbar; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QToolBar *m_toolbar = nullptr;
    PdfView *m_pdfView = nullptr;
};
