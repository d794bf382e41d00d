/*
 * Shows the packaged rules PDF in a screen of a toolbar over a PdfView. loadView builds the
 * widgets and viewDidLoad, which relies on them, fills the toolbar with a back action wired to
 * quit. It then opens the file documentPath picks for the rule book's language. quit dismisses the
 * screen, animated.
 */
#include "RulesPDFViewer.h"

#include "Bundle.h"
#include "DatabaseFactory.h"
#include "Image.h"
#include "Localization.h"
#include "PdfView.h"

#include <QAction>
#include <QFileInfo>
#include <QToolBar>
#include <QVBoxLayout>

RulesPDFViewer::RulesPDFViewer(QObject *parent)
    : ViewController(parent)
{
}

// The language's own file wins only when the bundle gives a path to an existing regular file.
// Otherwise the _1 file's path is returned unchecked. Example: index 3 with no "_3" file in the
// bundle yields the "_1" path.
QString RulesPDFViewer::documentPath(qint64 languageIndex)
{
    const QString own = Bundle::pathForResource(QStringLiteral("New_Rules_of_Golf_2016_%1").arg(languageIndex),
        QStringLiteral("pdf"));
    if (!own.isEmpty() && QFileInfo(own).isFile())
        return own;
    return Bundle::pathForResource(QStringLiteral("New_Rules_of_Golf_2016_1"), QStringLiteral("pdf"));
}

void RulesPDFViewer::loadView()
{
    auto *root = new QWidget;
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new QToolBar(root);
    m_toolbar->setStyleSheet(QStringLiteral("QToolBar { background: rgb(30, 54, 81); border: none; }"
                                            "QToolButton { color: rgb(0, 122, 255); }"));
    layout->addWidget(m_toolbar);
    m_pdfView = new PdfView(root);
    // Stretch factor 1 gives the PDF view all the height the toolbar leaves.
    layout->addWidget(m_pdfView, 1);
    setView(root);
}

void RulesPDFViewer::viewDidLoad()
{
    // Clearing first keeps a single back action if viewDidLoad runs again.
    m_toolbar->clear();
    auto *back = m_toolbar->addAction(
        Image::tinted(Image::named(QStringLiteral("arrow_left_blue")), QColor(0, 122, 255)),
        Localization::text(QStringLiteral("253-ButtonBack")));
    // The object name lets the back action be found by name.
    back->setObjectName(QStringLiteral("back"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(back, &QAction::triggered, this, &RulesPDFViewer::quit);
    // The interface language index, as the rule book's stores are chosen.
    const int language = DatabaseFactory::sharedInstance().languageForModule(DatabaseFactory::kRulesModule);
    // The document opens with an empty title.
    showDocument(documentPath(language), QString());
}

void RulesPDFViewer::showDocument(const QString &path, const QString &title)
{
    setTitle(title);
    // No document at all shows why instead of an empty screen.
    m_pdfView->open(path);
}

void RulesPDFViewer::quit()
{
    dismissViewController(true);
}
